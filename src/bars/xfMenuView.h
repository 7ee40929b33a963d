#pragma once

#include "bars/core/xfMenuModel.h"

#include <QTreeWidget>

#include <functional>

class QTreeWidgetItem;
class xfBaseModel;
class xfMenuNode;
class xfWorkspaceWindow;

// What the menu tree asks of the on-line help: the help properties of a
// node with a shortcut, for its help holder, library and shortcut. Without
// one installed nothing opens.
class xfMenuHelpServices
{
public:
    virtual ~xfMenuHelpServices() = default;
    virtual void ShowHelpProperties(QWidget* parent, xfBaseModel* helpHolder, const QString& library,
                                    const QString& shortcut);
};

// The installed help services (never null); installing null restores the
// quiet ones.
xfMenuHelpServices& xfGetMenuHelpServices();
void xfSetMenuHelpServices(xfMenuHelpServices* services);

// The user's host menu as a tree: folders and commands with their images,
// filled from a model of its own. A command item is run by handing its node
// to the callback the main frame installs.
class xfMenuView : public QTreeWidget
{
    Q_OBJECT
public:
    // Node images: folders 0, commands 2, with help documents 8 and 10;
    // one higher while expanded.
    enum { ImageFolder = 0, ImageCommand = 2, ImageHelpFolder = 8, ImageHelpCommand = 10 };
    using RunCallback = std::function<void(xfMenuNode*, void*)>;

    explicit xfMenuView(QWidget* parent = nullptr);
    ~xfMenuView() override;

    // The first fill: the environment's current menu file, else the local
    // menu.
    void FillFromEnvironment();
    // Empties the tree, resets the search and forgets its matches, appends
    // the menu file the tree shows (callers empty the model first) and
    // shows it again.
    void ReloadMenu();
    // The menu file the tree shows: the one of its first fill until the
    // frame points it at another (the host menu after a reload).
    const QString& GetMenuFile() const { return m_menuFile; }
    void SetMenuFile(const QString& path) { m_menuFile = path; }
    // 1 when the selected item was handed to the callback.
    int RunSelectedItem();
    void AddMenuNode(QTreeWidgetItem* parent, xfMenuNode* node);
    // Expands the collapsed ancestors of `item`, stopping at the first
    // expanded one.
    void ExpandParents(QTreeWidgetItem* item);

    void SetRunCallback(RunCallback callback, void* userData)
    {
        m_run = std::move(callback);
        m_userData = userData;
    }
    void SetWorkspaceWindow(xfWorkspaceWindow* window) { m_workspace = window; }
    xfMenuModel& GetMenuModel() { return m_model; }

    static xfMenuNode* NodeOf(const QTreeWidgetItem* item);
    static QTreeWidgetItem* ItemOf(const xfMenuNode* node);
    static int ImageOf(const QTreeWidgetItem* item);
    // The item with the drop highlight (the search's current match).
    QTreeWidgetItem* DropHighlight() const { return m_dropHighlight; }
    void SetDropHighlight(QTreeWidgetItem* item);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void AddRootNodes();
    void SetImage(QTreeWidgetItem* item, int image);
    bool RunItem(QTreeWidgetItem* item);

    xfMenuModel m_model;
    QString m_menuFile;
    RunCallback m_run;
    void* m_userData = nullptr;
    xfWorkspaceWindow* m_workspace = nullptr;
    QTreeWidgetItem* m_dropHighlight = nullptr;
};
