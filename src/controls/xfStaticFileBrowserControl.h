#pragma once

#include "controls/xfStaticControl.h"

#include <QString>

#include <memory>

class CxfQBrowserDlg;
class CxfQEditFileChooser;
class xfPopupMenu;

// The name a local file is sent to the host under: letters, digits and
// . % ( ) & < > ? + _ - as they are, accented Latin letters as their base
// letters (Æ as AE, ß as B), anything else "_".
QString xfSanitizeFileName(const QString& name);

// A file browse field (control type 58): its value is a file path, chosen
// in one of the file manager's widgets laid over the field: a path edit
// with a "..." button (a chooser) for the PC or the host's IFS, or a file
// list of a folder (a browser). The field's control options choose the
// widget and how it looks. On submit the chosen path goes into the field;
// in upload mode (K:U) a chosen local file is first sent to the user's
// temporary folder on the host, and the field takes the host path.
class xfStaticFileBrowserControl : public xfStaticControl
{
    Q_OBJECT
public:
    // The bits of the field's option word this control reads.
    enum Option : quint32 {
        OptRemote = 0x2, OptUpload = 0x4, OptPick = 0x8, OptChooser = 0x20, OptFrame = 0x40, OptInfoLines = 0x80,
        OptDetails = 0x100, OptList = 0x200, OptSmallIcons = 0x400, OptIcons = 0x800, OptFiles = 0x1000,
        OptFolders = 0x2000, OptLocal = 0x1, OptFileFlag = 0x10000, OptDirectoryFlag = 0x20000,
        OptPermL = 0x40000, OptPermR = 0x80000, OptPermW = 0x100000, OptPermX = 0x200000, OptPermD = 0x400000,
    };

    xfStaticFileBrowserControl();
    ~xfStaticFileBrowserControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    int UpdateView() override;
    int CreateBrowser();
    void Configure();
    int DoDataExchange(int save) override;
    void ShowViewport() override;
    int ShowContextMenu(int x, int y) override;
    // With an empty value the field's menu; with a filled one its shared
    // entries without the link and design ones, then "Incolla" and the
    // four file commands.
    void BuildContextMenu(xfPopupMenu& menu) override;
    ContextMenuParts GetContextMenuParts() const override;
    bool OffersCommand(int id) const override;
    // Runs a file command of the menu (open, edit, open with, download)
    // on the field's path; false for other commands.
    bool RunFileCommand(int command);

    CxfQEditFileChooser* GetChooser() const { return m_chooser.get(); }
    CxfQBrowserDlg* GetBrowser() const { return m_browser.get(); }
    // The widget laid over the field, or none.
    QWidget* GetWidget() const;
    int IsCreated() const { return m_created; }
    int IsRemote() const { return m_remote; }
    int IsChooserMode() const { return m_chooserMode; }
    int IsUpload() const { return m_upload; }
    const QString& GetValue() const { return m_value; }
    // The host folder an upload goes to: "/qvprivate/u/USER/temp/NAME";
    // empty when the user is no IBM i name or the name is empty.
    static QString UploadPath(const QString& user, const QString& localPath);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString optionText() const;
    quint32 options() const;
    // Sends the local file to the host; the host path, or empty after the
    // user was told why not.
    QString upload(const QString& localPath);

    int m_created = 0;
    int m_remote = 0;
    int m_chooserMode = 1;
    int m_upload = 0;
    QString m_host;
    QString m_user;
    QString m_password;
    int m_connectionOption = 0;
    std::unique_ptr<CxfQEditFileChooser> m_chooser;
    std::unique_ptr<CxfQBrowserDlg> m_browser;
    QString m_value;
};
