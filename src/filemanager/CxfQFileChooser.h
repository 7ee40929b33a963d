#pragma once

#include "bars/xfBaseDialog.h"
#include "filemanager/CxfQFileManagerEventHandler.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class CZQDFileManager;
class CxfQBrowserDlg;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog in which the user picks a file or folder for a path
// field: a browser of the file manager above a "Percorso" label, a path
// edit and a "Seleziona" button. A click on an entry of a selectable kind
// puts its full path into the edit; "Seleziona" confirms whatever the edit
// holds. The local and the IFS chooser differ only in their browser.
class CxfQFileChooser : public xfBaseDialog, public CxfQFileManagerEventHandler
{
    Q_OBJECT
public:
    enum { IDD = 10151 };
    enum Control { IdSelect = 1, IdPath = 11026, IdPathLabel = 11036 };

    ~CxfQFileChooser() override;

    virtual void SetChooserShowFiles(int flag);
    virtual void SetFilesSelectable(int flag) { m_filesSelectable = flag; }
    virtual int GetFilesSelectable() const { return m_filesSelectable; }
    virtual void SetChooserShowDirectories(int flag);
    virtual void SetFoldersSelectable(int flag) { m_foldersSelectable = flag; }
    virtual int GetFoldersSelectable() const { return m_foldersSelectable; }
    virtual void SetChooserListView(int view) { m_listView = view; }
    virtual void SetChooserPermissions(int browse, int read, int write, int fourth, int del);
    // Asks a fresh manager of the chooser's kind, without a root path.
    virtual int IsChooserPathValid(const QString& path);
    virtual int IsChooserPathRoot(const QString& path);

    void SetChooserRootPath(const QString& path);
    // The browser starts in `path` when the chooser's kind accepts it;
    // otherwise in its own home path.
    void SetInitialFolder(const QString& path);
    // Runs the dialog modally; 1 when it ended with "Seleziona".
    int RunModal();
    // The first confirmed path, or empty.
    QString GetSelection() const;

    int OnInitDialog() override;
    // "Seleziona": the edit's path joins the selection; an empty selection
    // keeps the dialog open.
    void accept() override;

    // Tests run the dialog instead of exec(); the runner answers the
    // dialog's result code.
    using ModalRunner = std::function<int(CxfQFileChooser& chooser)>;
    static void SetModalRunner(ModalRunner runner);

    CxfQBrowserDlg* Browser() const { return m_browser; }
    QLineEdit* PathEdit() const { return m_pathEdit; }

    // Only the selection of an entry counts; every other notice is ignored.
    int Connect(QString, QString, QString, int, int, const QString&) override { return 1; }
    void Disconnect() override {}
    void Upload(std::unique_ptr<CxfQFileManagerList>, const QString&) override {}
    void Download(std::unique_ptr<CxfQFileManagerList>, const QString&) override {}
    void OnItemActivated(CxfQFileManagerListItem*) override {}
    void OnContextMenu(std::unique_ptr<CxfQFileManagerList>) override {}
    void OnDeleteKey(std::unique_ptr<CxfQFileManagerList>) override {}
    void OnColumnClick(int) override {}
    void OnRefresh() override {}
    void OnFileDropped(const QString&) override {}
    void OnItemSelected(CxfQFileManagerListItem* entry) override;
    void CollectSelectedPaths(QStringList&) override {}

protected:
    // `browser` becomes the chooser's, made without its frame and status
    // texts and reporting here.
    CxfQFileChooser(QWidget* parent, CxfQBrowserDlg* browser);
    // A manager of the chooser's kind with no root path.
    virtual std::unique_ptr<CZQDFileManager> NewManager() const = 0;
    // After the browser's window exists: lists its start folder.
    virtual void StartBrowser() = 0;
    void resizeEvent(QResizeEvent* event) override;

    CxfQBrowserDlg* m_browser = nullptr;

private:
    void Layout();

    int m_filesSelectable = 1;
    int m_foldersSelectable = 0;
    int m_listView = 3;
    std::array<int, 5> m_permissions{1, 1, 0, 0, 0};
    QStringList m_selection;
    QLabel* m_pathLabel = nullptr;
    QLineEdit* m_pathEdit = nullptr;
    QPushButton* m_selectButton = nullptr;
};

// The chooser over the PC's folders.
class CxfQLocalFileChooser : public CxfQFileChooser
{
    Q_OBJECT
public:
    explicit CxfQLocalFileChooser(QWidget* parent = nullptr);

protected:
    std::unique_ptr<CZQDFileManager> NewManager() const override;
    void StartBrowser() override;
};

// The chooser over the IFS, connected with the path field's own host (with
// its port), user, password and connection option. The password stays in
// memory.
class CxfQRemoteFileChooser : public CxfQFileChooser
{
    Q_OBJECT
public:
    CxfQRemoteFileChooser(QWidget* parent, const QString& host, const QString& user, const QString& password,
                          int connectionOption);

protected:
    std::unique_ptr<CZQDFileManager> NewManager() const override;
    void StartBrowser() override;

private:
    QString m_host;
    QString m_user;
    QString m_password;
    int m_connectionOption = 0;
};
