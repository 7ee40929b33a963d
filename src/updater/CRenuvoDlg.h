#pragma once

#include "environment/xfComponentPaths.h"
#include "updater/CRenuvoDownloader.h"
#include "updater/core/xfUpdateSwitches.h"

#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QPointer>

class CButtonText;
class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;

// The live-update program's window: Update fetches the package
// description of the application and every component newer on the gateway,
// each verified before it is put in place; Stop ends the run after the
// file being copied; at the end the client is started again and the window
// closes. Exit leaves without updating and makes the client check its
// version again at its next start.
class CRenuvoDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CRenuvoDlg(QWidget* parent = nullptr);
    ~CRenuvoDlg() override;

    // Reads the command line into the dialog's switches and computes the
    // install folder ("DirectoryInstallazione" of the application, with the
    // library below it unless that is QUOVANE400).
    void ParseCommandLine(const QString& commandLine);
    // The password when it came on standard input rather than in /P.
    void SetPassword(const QString& password) { m_switches.password = password; }

    const xfUpdateSwitches& Switches() const { return m_switches; }
    const QString& InstallFolder() const { return m_installFolder; }
    QString StatusText() const;
    // The files this run refused, each "<file> (<why>)".
    const QStringList& Refused() const { return m_refused; }
    // The process id of the restarted client (-1: none was started).
    qint64 RestartedClient() const { return m_restarted; }

    // The update run (the Update button).
    void OnUpdate();
    // Stops the run after the file being copied.
    void OnStop();
    // The About box ("Informazioni su Renuvo...", the window's context
    // menu: the window manager owns the system menu here); it stays open,
    // window-modal, until its OK.
    void OnAbout();
    QDialog* AboutBox() const { return m_about; }
    // The window's context menu item that opens it.
    QAction* AboutAction() const { return m_aboutAction; }

    void accept() override; // Enter: runs the update, then ends
    void reject() override; // Exit, Esc, the close box

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunUpdate();
    bool UpdateComponents(const xfSignedDescription& description);
    // Fetches the package description and its signature; true when it
    // verified with the publisher key.
    bool FetchDescription(const QString& remotePath, const QString& localPath, xfSignedDescription& description);
    // Fetches one file into `localPath` when it is the one `expected`
    // describes; `error` says why not.
    bool Fetch(const QString& remotePath, const QString& localPath, const xfSignedFile& expected,
               const QString& version, QString& error);
    void NoteRefusal(const QString& fileName, const QString& why);
    void OnProgress();
    void SetStatus(const QString& text);
    void SetRunning(bool running);
    bool RestartClient(const QString& descriptionFileName);

    xfUpdateSwitches m_switches;
    QString m_installFolder;
    QString m_appletFolder;
    CRenuvoDownloader m_downloader;
    QPixmap m_logo;
    QIcon m_icon;
    QAction* m_aboutAction = nullptr;
    QPointer<QDialog> m_about;
    CButtonText* m_update = nullptr;
    CButtonText* m_stop = nullptr;
    CButtonText* m_exit = nullptr;
    QProgressBar* m_progress = nullptr;
    QLineEdit* m_status = nullptr;
    QLabel* m_maker = nullptr;
    bool m_running = false;
    bool m_stopped = false;
    qint64 m_restarted = -1;
    QStringList m_refused; // "<file> (<why>)" of this run
};
