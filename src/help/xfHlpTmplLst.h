#pragma once

#include "attachments/xfAttachmentsServices.h"
#include "bars/xfBaseDialog.h"

#include <QStringList>

class QListWidget;
class QListWidgetItem;

// The templates of a help class, each with the icon of its file type; a
// double click chooses one. Templates whose type the desktop does not know
// are not listed.
class xfHlpTmplLst : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdList = 7232 };

    explicit xfHlpTmplLst(QWidget* parent = nullptr);
    ~xfHlpTmplLst() override;

    int OnInitDialog() override;
    void FillList();
    // The desktop's name of the file type of an extension (".dot"); false
    // when it knows none.
    static bool GetFileTypeName(const QString& extension, QString& typeName);
    void OnDblClk(QListWidgetItem* item);

    // In: the template paths. Out: the position of the chosen one, -1 none.
    QStringList m_templates;
    int m_chosen = -1;

private:
    QListWidget* m_list;
};

// The template list of new documents (of the attachments too): the help's
// template list dialog, run through the help's services.
class xfHelpTemplateChooser : public xfTemplateChooser
{
public:
    int Choose(QWidget* parent, const QStringList& models) override;
};
