#pragma once

#include "filemanager/CxfQBrowserDlg.h"

#include <functional>

class QFileSystemWatcher;
class QTimer;

// The browser over the PC's folders: it opens files through private
// read-only copies, opens them for editing with the desktop's program,
// makes folders and empty files and deletes entries.
class CxfQLocalBrowserDlg : public CxfQBrowserDlg
{
    Q_OBJECT
public:
    CxfQLocalBrowserDlg(QWidget* parent, int chooserMode);
    ~CxfQLocalBrowserDlg() override;

    int OnInitDialog() override;
    // Lists the folder and watches it: a change made outside the browser
    // (a download, another program) lists it again.
    void Refresh() override;

    void OpenReadOnly(const QString& path) override;
    void OpenWith(const QString& path) override;
    virtual void OpenForEdit(const QString& path);

    void OnFileDropped(const QString& path) override;
    void OnCommand(int command) override;

    void EditSelectedFile();
    void NewFile();

protected:
    QList<MenuCommand> MenuCommands() const override;

private:
    // A private read-only copy of `path` in the client's temporary folder
    // (with the path's extension); empty when the copy failed.
    QString MakeReadOnlyCopy(const QString& path);
    // Opens a read-only copy of `path` with `open`; a failure is told.
    void OpenCopy(const QString& path, const std::function<bool(const QString&)>& open);

    QFileSystemWatcher* m_watcher = nullptr;
    // Changes come in bursts: one listing after the last of them.
    QTimer* m_changed = nullptr;
};
