#pragma once

#include "environment/xfSessionConfig.h"
#include "host/xfQVHCLList.h"
#include "model/xfBaseModel.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>

class xfBaseModel;
class xfFormatModel;
class xfQVHDC;

// The help of one object of a display file as a tree: a root item for the
// object, one item per help class of the library and under each class the
// documents linked to the object. A double click on a document shows it in
// the help agent. The help properties dialog sets the members and fills it.
class xfHelpTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    // What the tree shows the help of.
    enum Kind { KindField = 0, KindFormat = 1, KindFunctionKey = 2, KindMenuFunction = 3, KindOption = 4 };
    // The images: a class or the root closed and open, a document standard
    // and customised, a removed one of each.
    enum Image {
        ImageClosed = 0, ImageOpen = 1, ImageStandard = 2, ImageCustomised = 3,
        ImageRemovedStandard = 4, ImageRemovedCustomised = 5
    };
    // A link of this sequence or more is a customised document.
    static constexpr int kFirstCustomSequence = 5000;

    explicit xfHelpTreeView(QWidget* parent = nullptr);
    ~xfHelpTreeView() override;

    // Empties the tree and builds it again from the model (nothing without
    // a model).
    void Refresh();
    // One class under `root` and its documents.
    void AddClassItem(QTreeWidgetItem* root, xfQVHCL& helpClass);
    // A class or the root opened (its image moves up by one) or closed.
    void OnItemExpanding(QTreeWidgetItem* item, bool expanding);
    // The first selected item shown in the help agent when it is a document
    // not removed.
    void OnDblClk();
    // The document's command line handed to the help agent.
    bool ShowDocument(const xfQVHDC& document);

    // The image a document takes (removed, customised).
    static int DocumentImage(const xfQVHDC& document);
    static int ImageOf(const QTreeWidgetItem* item);
    void SetImage(QTreeWidgetItem* item, int image);
    // The record an item carries: a document's, a class's; null otherwise.
    static xfQVHDC* DocumentOf(const QTreeWidgetItem* item);
    static xfQVHCL* ClassOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* RootItem() const { return m_rootItem; }
    // The six images of the look in use.
    const QList<QIcon>& Images() const { return m_images; }

    int m_kind = KindFormat;
    xfBaseModel* m_model = nullptr;            // borrowed
    xfFormatModel* m_secondFormat = nullptr;   // borrowed
    QString m_library;                         // plain
    QString m_displayFile;
    QString m_field;
    QString m_format;
    QString m_functionKey;
    QString m_option;
    QString m_menuFunction;
    xfSessionConfig m_config;
    xfQVHCLList m_classes;

private:
    void CreateImageList();
    // The record format of the model: the model itself, a field's format.
    xfFormatModel* modelFormat() const;

    QTreeWidgetItem* m_rootItem = nullptr;
    QList<QIcon> m_images;
};

// Whether a model has help documents of its own.
bool xfHasHelpDocuments(const xfBaseModel* model);
// The display file a record format belongs to: its root's (the format's
// own when the root names none); empty without a format.
xfDisplayFileIdentity xfHelpDisplayFileOf(const xfFormatModel* format);
