#pragma once

#include "filemanager/core/CZQDFileManager.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class CxfQBrowserDlg;
class CxfQEditFileChooser;
class CxfQFileChooser;
class CxfQLocalBrowserDlg;
class CxfQRemoteBrowserDlg;
class QLineEdit;
class xfPopupMenu;

// The browse button of a path field: it opens a chooser dialog configured
// with what the field asked for and writes the path chosen back into the
// field.
class CxfQEditFileChooserButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CxfQEditFileChooserButton(CxfQEditFileChooser* chooser);
    ~CxfQEditFileChooserButton() override;

    // The click: a chooser dialog, and the path chosen to the field.
    virtual void OnClicked();

    QString m_chosenPath;
    int m_filesSelectable = 1;
    int m_foldersSelectable = 0;
    int m_showFiles = 1;
    int m_showDirectories = 1;
    QString m_rootPath;
    QString m_initialFolder;
    // Browse, read, write, fourth, delete.
    std::array<int, 5> m_permissions{1, 1, 0, 0, 0};
    int m_listView = 3;

protected:
    // Configures `dialog` as the button says, runs it and hands a confirmed
    // path to the field.
    void RunChooser(CxfQFileChooser& dialog);
    // The PC's chooser dialog.
    void RunLocalChooser();

    CxfQEditFileChooser* m_chooser;
};

// The browse button of an IFS path field: its chooser dialog connects with
// the field's host, user and password; with the choose-browser flag it
// first asks whether to browse the PC or the IFS.
class CxfQRemoteEditFileChooserButton : public CxfQEditFileChooserButton
{
    Q_OBJECT
public:
    CxfQRemoteEditFileChooserButton(CxfQEditFileChooser* chooser, const QString& host, const QString& user,
                                    const QString& password, int connectionOption);
    ~CxfQRemoteEditFileChooserButton() override;

    void OnClicked() override;
    // The menu of the two browsers, built apart from showing it.
    std::unique_ptr<xfPopupMenu> BuildBrowserMenu();

    QString m_host;
    QString m_user;
    QString m_password;
    int m_connectionOption = 0;
    int m_chooseBrowser = 0;

    enum Command { CmdLocalBrowser = 1, CmdRemoteBrowser = 2 };
};

// A path field with a browse button: an edit with the path, a "..." button
// at its right that opens a chooser dialog, and a right-click menu that
// opens, edits or downloads the file. It is a child of the format's
// surface; Enter and F1 to F24 go on to the surface.
class CxfQEditFileChooser : public QWidget
{
    Q_OBJECT
public:
    enum { IDD = 10147 };
    // Commands of the right-click menu.
    enum Command { CmdOpen = 33785, CmdEdit = 33786, CmdDownload = 33787, CmdOpenWith = 33791 };

    ~CxfQEditFileChooser() override;

    // Makes the edit and the button as a child of `parent`; 1.
    virtual int Create(int templateId, QWidget* parent);

    virtual void SetPath(const QString& path);
    virtual void SetFilesSelectable(int flag);
    virtual void SetFoldersSelectable(int flag);
    virtual void SetChooserShowFiles(int flag);
    virtual void SetChooserShowDirectories(int flag);
    virtual void SetChooserListView(int view);
    virtual void SetChooserPermissions(int browse, int read, int write, int fourth, int del);
    virtual void SetReadOnly(int flag);
    virtual int IsReadOnly() const { return m_readOnly; }
    virtual QString GetPath() const;
    // The right-click menu for `path`; 1 when the path is one to offer it
    // for (even when the menu shows nothing, for a folder).
    virtual int ShowPathMenu(const QString& path);
    virtual void DownloadPath() {}
    virtual void OpenPath() = 0;
    virtual void OpenPathWith() = 0;
    virtual void EditPath() = 0;

    // Forwarded to the button once it exists.
    virtual void SetChooserFlag(int) {}
    void SetChooserPathA(const QString& path);
    void SetChooserPathB(const QString& path);

    // The menu for `path`, built apart from showing it; null when the path
    // is empty, "/", a folder, or there is no button.
    std::unique_ptr<xfPopupMenu> BuildPathMenu(const QString& path);
    // Runs a command of the right-click menu.
    void OnCommand(int command);

    // The part of `path` up to its last "/" ("/" for a path right under
    // the root); empty without one.
    static QString FolderOf(const QString& path);
    // A file is a path whose base name has an extension.
    static bool HasExtension(const QString& path);

    QLineEdit* Edit() const { return m_edit; }
    CxfQEditFileChooserButton* Button() const { return m_button; }

    // What the field asked for (the button holds the same).
    int m_filesSelectable = 1;
    int m_foldersSelectable = 0;
    int m_readOnly = 0;
    int m_showFiles = 1;
    int m_showDirectories = 1;

protected:
    explicit CxfQEditFileChooser(QWidget* parent);
    // The button of the chooser's kind becomes the chooser's.
    void SetButton(CxfQEditFileChooserButton* button);
    virtual bool IsRemote() const { return false; }

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* m_edit = nullptr;
    CxfQEditFileChooserButton* m_button = nullptr;

private:
    void Layout();
};

// A path field for the PC's files; its hidden local browser opens and
// edits them.
class CxfQLocalEditFileChooser : public CxfQEditFileChooser
{
    Q_OBJECT
public:
    explicit CxfQLocalEditFileChooser(QWidget* parent);
    ~CxfQLocalEditFileChooser() override;

    void OpenPath() override;
    void OpenPathWith() override;
    // The desktop's editor for the file, not watched.
    void EditPath() override;
    // The button's start folder becomes the folder of `path`; the field
    // keeps its text.
    virtual void SetInitialFolderFromPath(const QString& path);

    CxfQLocalBrowserDlg* Engine() const { return m_browser.get(); }

private:
    std::unique_ptr<CxfQLocalBrowserDlg> m_browser;
};

// A path field for IFS files, with the connection of the field (the host
// with its port, user, password, connection option). Its hidden IFS
// browser, connected once, opens, edits (saved back when the editor ends)
// and downloads them. The password is held in memory only.
class CxfQRemoteEditFileChooser : public CxfQEditFileChooser
{
    Q_OBJECT
public:
    CxfQRemoteEditFileChooser(QWidget* parent, const QString& host, const QString& user, const QString& password,
                              int connectionOption);
    ~CxfQRemoteEditFileChooser() override;

    void SetChooserFlag(int flag) override;
    void OpenPath() override;
    void OpenPathWith() override;
    // The copy is watched every 250 ms until its editor ends (by its
    // modification time while the field lives, for an editor that handed
    // it on); then it is offered for saving back.
    void EditPath() override;
    // A folder chosen by the user receives the file under its own name.
    void DownloadPath() override;
    CxfQRemoteBrowserDlg* Engine() const { return m_browser.get(); }
    // The editors watched now.
    QList<xfEditorHandle> WatchedEditors() const;

    // The notice shown while a file is in edit.
    static const QString kEditNotice;

protected:
    bool IsRemote() const override { return true; }

private:
    std::unique_ptr<CxfQRemoteBrowserDlg> m_browser;
};
