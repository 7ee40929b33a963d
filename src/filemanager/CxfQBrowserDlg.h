#pragma once

#include "filemanager/CxfQFileManagerEventHandler.h"
#include "filemanager/core/CZQDFileManager.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class CZQDEvent;
class CxfQListCtrl;
class CxfQPathCombo;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class xfPopupMenu;

// The base of every file browser: one folder of a file-manager back end as
// a list with icons, a combo with the folder and its history, a frame, two
// status texts (counts and total size) and, in chooser mode, a file-name
// edit. It is a child widget that its owner places; its controls are laid
// out by pixel arithmetic inside the owner's margins. It is also the event
// handler of its own list control.
class CxfQBrowserDlg : public QWidget, public CxfQFileManagerEventHandler
{
    Q_OBJECT
public:
    enum { IDD = 10131 };
    // Menu commands of the browsers.
    enum Command {
        CmdChangeDirectory = 33784,
        CmdOpen = 33785,
        CmdEdit = 33786,
        CmdDownload = 33787,
        CmdDelete = 33788,
        CmdNewDirectory = 33789,
        CmdRefresh = 33790,
        CmdOpenWith = 33791,
        CmdNewFile = 33792,
        CmdUpload = 33793,
    };

    CxfQBrowserDlg(int templateId, QWidget* parent, int chooserMode);
    ~CxfQBrowserDlg() override;

    // Makes the controls as a child of `parent`; 1.
    virtual int Create(int templateId, QWidget* parent);
    virtual int OnInitDialog();

    // Images and rows.
    virtual void CreateImageLists();
    virtual void CreateFileList();
    virtual int GetIconIndex(const QString& path, int isFolder);
    virtual void FillFileList(CxfQFileManagerList* listing);
    // Waits for `event` while the interface stays alive: the browser is
    // disabled meanwhile (and enabled again as it was), a wait cursor shows
    // and events are handled every 50 ms. Null waits for nothing.
    virtual void WaitWithMessages(CZQDEvent* event);
    virtual void Refresh();
    virtual void ChangeDirectory(const QString& path, int remember);
    virtual QString GetCurrentPath() const;
    virtual void MakeDirectory(const QString& name);
    virtual void rmdir(const QString& path);
    virtual void copy(const QString& path);
    virtual void cut(const QString& path);
    virtual void paste(const QString& path);
    virtual void remove(const QString& path);
    // The selected entries; with `expand` folders bring everything below
    // them (an owning list of copies).
    virtual std::unique_ptr<CxfQFileManagerList> GetSelection(int expand);
    // 0 when the user keeps the browser (files in edit, transfers running).
    virtual int CanClose();
    virtual void ShowStatusBar(int show);
    virtual void ShowFrame(int show);
    virtual QString GetFileName() const;
    virtual void SetChooserMode(int on) { m_chooserMode = on ? 1 : 0; }
    virtual int GetChooserMode() const { return m_chooserMode; }

    // Configuration by the owner.
    void SetEventHandler(CxfQFileManagerEventHandler* handler) { m_outerHandler = handler; }
    CxfQFileManagerEventHandler* GetEventHandler() const { return m_outerHandler; }
    void SetRootPath(const QString& path);
    void SetHomePath(const QString& path);
    void SetShowDirectories(int on);
    void SetShowFiles(int on);
    void EnableDrag(int on);
    void SetPermissions(int browse, int read, int write, int fourth, int del);
    void SetListView(int view);
    void SetListing(CxfQFileManagerList* list) { m_listing = list; }
    CxfQFileManagerList* GetListing() const { return m_listing; }
    void SetSelectionList(std::unique_ptr<CxfQFileManagerList> list) { m_selection = std::move(list); }
    CxfQFileManagerList* GetSelectionList() const { return m_selection.get(); }
    void SetShowDrives(int on);
    CZQDFileManager* GetManager() const { return m_manager.get(); }

    // Permission tests: inside the home path everything is allowed;
    // outside it the flags decide.
    int MayBrowse() const { return MayDo(m_mayBrowse); }
    int MayRead() const { return MayDo(m_mayRead); }
    int MayWrite() const { return MayDo(m_mayWrite); }
    int MayDelete() const { return MayDo(m_mayDelete); }

    // The combo reported a choice: its text becomes the current folder.
    void OnPathChosen();
    // Desktop files dropped on the browser.
    void OnDropFiles(const QStringList& paths);

    // The two status texts for the counts and the total size.
    static QString CountsText(int files, int dirs);
    static QString TotalSizeText(quint64 bytes);
    // The icon key of an entry: its extension; the whole path for an
    // executable or ".desktop" file; fixed keys without an extension.
    static QString IconKey(const QString& path, int isFolder);
    static const QString kFolderKey;
    static const QString kFileKey;

    // Event handler operations.
    int Connect(QString host, QString user, QString password, int connectionOption, int port,
                const QString& connectionName) override;
    void Disconnect() override {}
    void Upload(std::unique_ptr<CxfQFileManagerList>, const QString&) override {}
    void Download(std::unique_ptr<CxfQFileManagerList>, const QString&) override {}
    void OnColumnClick(int column) override;
    void OnRefresh() override;
    void OnItemSelected(CxfQFileManagerListItem* entry) override;
    void CollectSelectedPaths(QStringList& paths) override;

    // Shared operations of the concrete browsers.
    void OnItemActivated(CxfQFileManagerListItem* entry) override;
    void OnDeleteKey(std::unique_ptr<CxfQFileManagerList> selection) override;
    void OnContextMenu(std::unique_ptr<CxfQFileManagerList> selection) override;
    virtual void OpenReadOnly(const QString& path) = 0;
    virtual void OpenWith(const QString& path) = 0;
    void OpenSelectedDirectory();
    void OpenSelectedFile();
    void OpenSelectedFileWith();
    void DeleteSelection();
    void NewDirectory();

    // The context menu for the stored selection, built apart from showing
    // it; null for the parent entry. Each action's data is its command.
    std::unique_ptr<xfPopupMenu> BuildContextMenu();
    // Runs a menu command.
    virtual void OnCommand(int command);
    // Tests choose the menu's command instead of a user; an empty tracker
    // shows the menu at the cursor.
    using MenuTracker = std::function<int(QMenu& menu)>;
    static void SetMenuTracker(MenuTracker tracker);
    // Shows `menu` at the cursor (or asks the tracker) and answers the
    // chosen action's command, 0 when none was chosen. The path choosers'
    // menus go the same way.
    static int TrackMenu(QMenu& menu);

    // Controls, for the owner's layout and for tests.
    CxfQListCtrl* FileList() const { return m_fileList; }
    CxfQPathCombo* PathCombo() const { return m_pathCombo; }
    QLabel* LeftStatus() const { return m_leftStatus; }
    QLabel* RightStatus() const { return m_rightStatus; }
    QLineEdit* FileNameEdit() const { return m_fileNameEdit; }
    QGroupBox* Frame() const { return m_frame; }
    const QList<QIcon>& Images() const { return m_images; }
    const QHash<QString, int>& IconMap() const { return m_iconMap; }
    const QStringList& TemporaryCopies() const { return m_temporaryCopies; }

    // Layout inside the margins; nothing before initialisation.
    void Layout();

    // Owner's members.
    quint16 m_marginX = 4;
    quint16 m_marginY = 4;
    // Enter and F1 to F24 go on to the window that holds the browser.
    int m_embedded = 0;

protected:
    // A row of the context menu: when it shows and what allows it.
    enum Shown { ShownOneFolder, ShownOneFile, ShownSelection, ShownAlways };
    enum Permission { PermNone, PermBrowse, PermRead, PermWrite, PermDelete };
    struct MenuCommand
    {
        int command;
        int stringId;
        Shown shown;
        Permission permission;
    };
    // The browser's menu table in menu order ("Aggiorna" is added last).
    virtual QList<MenuCommand> MenuCommands() const = 0;
    // A drag from another browser list was released here.
    void ListDropToContainer(int remote);
    // The first entry of the selection list when it is a file; without a
    // selection list the user is told that no file is selected.
    CxfQFileManagerListItem* FirstSelectedFile();

    void SetManager(std::unique_ptr<CZQDFileManager> manager) { m_manager = std::move(manager); }
    // After a manager call that a threaded manager only queues: waits until
    // it ran; 0 when the manager refused it. A synchronous manager: 1.
    virtual int AwaitManager() { return 1; }
    // The listing or tree of the last manager call: `answered` itself for
    // a synchronous manager.
    virtual CxfQFileManagerList* ManagerResult(CxfQFileManagerList* answered) { return answered; }
    int ShowMessage(const QString& text, int kind);
    int ShowMessage(int stringId, int kind);
    // The message text `id` (its default when the table lacks it).
    static QString Text(int id);
    // A fresh private path in the client's temporary folder for a copy of
    // the file `fileName`: a new temporary name less its ".tmp", with the
    // file's own extension (none for a file without one), never the name of
    // an earlier copy. Nothing is made there; empty on failure.
    static QString NewCopyName(const QString& fileName);

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<CZQDFileManager> m_manager;
    CxfQFileManagerList* m_listing = nullptr;
    std::unique_ptr<CxfQFileManagerList> m_selection;
    QGroupBox* m_frame = nullptr;
    QPushButton* m_extraButton = nullptr;
    CxfQPathCombo* m_pathCombo = nullptr;
    CxfQListCtrl* m_fileList = nullptr;
    QLabel* m_leftStatus = nullptr;
    QLabel* m_rightStatus = nullptr;
    QLineEdit* m_fileNameEdit = nullptr;
    int m_showStatus = 1;
    int m_showFrame = 1;
    int m_startDisabled = 0;
    int m_mayBrowse = 1;
    int m_mayRead = 1;
    int m_mayWrite = 1;
    int m_mayFourth = 0;
    int m_mayDelete = 1;
    QHash<QString, int> m_iconMap;
    QList<QIcon> m_images;
    QStringList m_temporaryCopies;
    CxfQFileManagerEventHandler* m_outerHandler = nullptr;
    int m_oldWindows = 0;
    int m_chooserMode = 0;
    int m_initialised = 0;
    int m_showDrives = 1;

private:
    int MayDo(int flag) const;
    int NextControlId();
    bool Allowed(Permission permission) const;
};
