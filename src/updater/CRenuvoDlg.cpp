/*
 * Shows the update window and carries out update runs from it. RunUpdate takes the application's
 * signed description from the host, UpdateComponents walks the components it names and fetches
 * those selected by xfDecideComponent, and RestartClient starts the client, after which the dialog
 * closes. Host, user, password, library and application come from the switches, so
 * ParseCommandLine has to come before a run. m_running keeps a second run or a close request out
 * meanwhile, and OnStop reaches the run through m_stopped and flags on the shared downloader.
 * Refusals gather in m_refused and shape the final status text.
 */
#include "updater/CRenuvoDlg.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfComponentPaths.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfTrace.h"
#include "foundation/xfDesktopOpenPolicy.h"
#include "foundation/xfFileHelpers.h"
#include "setup/core/CZQDTX16Control.h"
#include "updater/CButtonText.h"
#include "updater/core/xfPacketFile.h"
#include "updater/core/xfStartWithInput.h"
#include "updater/core/xfUpdateDecisions.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QUrl>

namespace {

// Dialog units of the window's template in pixels (8-point text).
QRect units(int x, int y, int w, int h)
{
    // Multiplying before dividing keeps the fraction until the end: the window's 220 by 136 units
    // become 330 by 221 pixels.
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

const QString kCompleted = QStringLiteral("Aggiornamento Completato Correttamente");
const QString kInterrupted = QStringLiteral("Aggiornamento Interrotto dall'Utente");

// The program's icon: the turning arrows of the window's picture.
QIcon programIcon(const QPixmap& logo)
{
    // Without the picture there is nothing to cut from, and the window gets a null icon.
    if (logo.isNull())
        return QIcon();
    // The square is given in the picture's own pixels, so a logo with another layout needs new
    // coordinates here.
    const QPixmap arrows = logo.copy(117, 8, 96, 96);
    QIcon icon;
    for (int side : {16, 32, 48})
        icon.addPixmap(arrows.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return icon;
}

bool isServerFile(const QString& name)
{
    // The comparison ignores case: "tx4ole16.ocx" yields ".OCX" and counts, while a name without
    // one of the two endings is never registered by UpdateComponents.
    const QString suffix = name.right(4).toUpper();
    return suffix == QLatin1String(".OCX") || suffix == QLatin1String(".DLL");
}

} // namespace

CRenuvoDlg::CRenuvoDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Renuvo"));
    setWindowTitle(QStringLiteral("Renuvo"));
    // The size is fixed because the child widgets sit at absolute positions and no layout would
    // move them.
    setFixedSize(units(0, 0, 220, 136).size());
    m_logo = QPixmap(QStringLiteral(":/updater/renuvo_logo.png"));
    m_icon = programIcon(m_logo);
    setWindowIcon(m_icon);

    // The About item goes where a Linux user finds a window's own items:
    // its context menu (the window manager owns the system menu).
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
    m_aboutAction = new QAction(QStringLiteral("Infor&mazioni su Renuvo..."), this);
    m_aboutAction->setObjectName(QStringLiteral("about"));
    m_aboutAction->setData(16);
    connect(m_aboutAction, &QAction::triggered, this, &CRenuvoDlg::OnAbout);
    addAction(m_aboutAction);

    m_maker = new QLabel(this);
    m_maker->setObjectName(QStringLiteral("maker"));
    m_maker->setGeometry(units(12, 4, 191, 63));
    m_maker->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release on it.
    m_maker->installEventFilter(this);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setGeometry(units(9, 83, 197, 12));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    m_status = new QLineEdit(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setGeometry(units(9, 96, 197, 12));
    m_status->setReadOnly(true);
    m_status->setText(QStringLiteral("Renuvo QuoVane400"));

    auto button = [this](const char* name, const QString& text, int x) {
        auto* b = new CButtonText(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setGeometry(units(x, 112, 51, 14));
        return b;
    };
    m_update = button("update", QStringLiteral("Update"), 9);
    m_stop = button("stop", QStringLiteral("Stop"), 82);
    m_exit = button("exit", QStringLiteral("Exit"), 155);
    m_stop->setEnabled(false);
    connect(m_update, &QPushButton::clicked, this, &CRenuvoDlg::OnUpdate);
    connect(m_stop, &QPushButton::clicked, this, &CRenuvoDlg::OnStop);
    // Exit shares reject() with Escape and the window's close button, so the three ways out do the
    // same work.
    connect(m_exit, &QPushButton::clicked, this, &CRenuvoDlg::reject);
    m_update->setFocus();

    // The downloader reports through this callback, which moves the bar and names the file being
    // copied.
    m_downloader.m_progress = [this] { OnProgress(); };
}

CRenuvoDlg::~CRenuvoDlg() = default;

// An empty application name leaves the install folder empty, and reject() then removes no version
// file.
void CRenuvoDlg::ParseCommandLine(const QString& commandLine)
{
    m_switches.Parse(commandLine);
    // The settings stay the product's: /A names the application's section
    // among them.
    m_installFolder = m_switches.application.isEmpty()
        ? QString()
        : xfUpdateInstallFolder(m_switches.application, m_switches.library);
}

QString CRenuvoDlg::StatusText() const
{
    return m_status->text();
}

void CRenuvoDlg::SetStatus(const QString& text)
{
    m_status->setText(text);
}

// Stop is enabled exactly when Update and Exit are not. The flag matters beyond the buttons:
// accept, reject, OnUpdate and keyPressEvent test it, because a key or a close request does not
// pass through a disabled button.
void CRenuvoDlg::SetRunning(bool running)
{
    m_running = running;
    m_update->setEnabled(!running);
    m_exit->setEnabled(!running);
    m_stop->setEnabled(running);
}

void CRenuvoDlg::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // The picture is stretched over the whole window; child widgets paint later and so appear on
    // top of it.
    if (!m_logo.isNull())
        p.drawPixmap(rect(), m_logo);
    QDialog::paintEvent(event);
}

bool CRenuvoDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_maker && event->type() == QEvent::MouseButtonRelease) {
        // The maker's page is a product setting.
        const QString page = xfGetProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("MakerWebPage"), QString());
        // Through the one desktop-open policy: a setting naming a program
        // opens nothing.
        const QUrl url = page.isEmpty() ? QUrl() : xfDesktopOpenUrl(page);
        // An empty setting leaves the URL invalid and nothing opens, yet the release is still
        // consumed below.
        if (url.isValid())
            QDesktopServices::openUrl(url);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CRenuvoDlg::OnAbout()
{
    // A second request brings the open box forward instead of stacking another one.
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    auto* box = new QDialog(this);
    box->setObjectName(QStringLiteral("aboutRenuvo"));
    box->setWindowTitle(QStringLiteral("Informazioni su Renuvo"));
    // open() at the end returns at once, so the box must live on the heap and free itself when it
    // closes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowIcon(m_icon);
    auto* icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(m_icon.pixmap(32, 32));
    auto* version = new QLabel(QStringLiteral("Renuvo Versione %1").arg(QStringLiteral(QV_VERSION_STRING)), box);
    version->setObjectName(QStringLiteral("version"));
    // The second line is the product's own (a setting), shown as text.
    auto* second = new QLabel(box);
    second->setObjectName(QStringLiteral("product"));
    second->setTextFormat(Qt::PlainText);
    second->setText(xfGetProfileString(QStringLiteral("QUOVANE400"), QStringLiteral("RenuvoAboutText"),
                                       QStringLiteral("Aggiornamento automatico di QuoVane400")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box);
    connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    auto* texts = new QVBoxLayout;
    texts->addWidget(version);
    texts->addWidget(second);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(row);
    layout->addWidget(buttons);
    m_about = box;
    box->open();
}

void CRenuvoDlg::keyPressEvent(QKeyEvent* event)
{
    // The buttons have auto-default switched off, so Return and the keypad's Enter are turned into
    // a start of the update here.
    if (!m_running && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Accepting this dialog means starting a run, not closing the window; RunUpdate closes it through
// the base class.
void CRenuvoDlg::accept()
{
    if (m_running)
        return;
    RunUpdate();
}

// A request to close during a run is ignored, so the window stays until RunUpdate has finished
// with it.
void CRenuvoDlg::reject()
{
    if (m_running)
        return;
    // The client checks its version again at its next start.
    if (!m_installFolder.isEmpty())
        QFile::remove(m_installFolder + QStringLiteral("/quovane400.ver"));
    QDialog::reject();
}

void CRenuvoDlg::OnUpdate()
{
    if (!m_running)
        RunUpdate();
}

// Two downloader flags are needed: m_stop is cleared again before transfers, whereas m_enabled
// stays false and ends the loop in UpdateComponents. m_running is left set, so a click on Update
// or Exit does nothing until RunUpdate reaches its own end.
void CRenuvoDlg::OnStop()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_downloader.m_enabled = false;
    m_downloader.m_stop = true;
    m_stopped = true;
    m_downloader.WaitForThread();
    m_update->setEnabled(true);
    m_exit->setEnabled(true);
    m_stop->setEnabled(false);
    QApplication::restoreOverrideCursor();
}

void CRenuvoDlg::OnProgress()
{
    if (m_downloader.State() != CRenuvoDownloader::Copied)
        SetStatus(QStringLiteral("Transfer to: %1").arg(m_downloader.m_localPath));
    // The bar counts reports, not bytes. With a range of 100 it climbs by ten from 0 to 90 and
    // then waits there; UpdateComponents fills the rest when the component is done.
    if (m_progress->value() < m_progress->maximum() * 9 / 10)
        m_progress->setValue(qMin(m_progress->maximum(), m_progress->value() + 10));
}

// Takes two files through one callback, the description and then its signature, and returns true
// once Fetch has accepted them. On false the caller must not use the description.
bool CRenuvoDlg::FetchDescription(const QString& remotePath, const QString& localPath,
                                  xfSignedDescription& description)
{
    m_downloader.m_host = m_switches.host;
    m_downloader.m_user = m_switches.user;
    m_downloader.m_password = m_switches.password;
    m_downloader.m_https = m_switches.https;
    m_downloader.m_stop = false;
    bool started = false;
    const xfComponentDownload download = [&](const QString& remote, const QString& local) -> qint64 {
        m_downloader.m_remotePath = remote;
        m_downloader.m_localPath = local;
        // The signature belongs to the description already copied: it is
        // fetched even when Stop came during that copy.
        const bool signature = started;
        if (signature)
            m_downloader.m_stop = false;
        if (!m_downloader.Start(true, signature))
            return 0;
        // Set as soon as a transfer has started, whatever its result, so that the next call is
        // recognised as the signature's.
        started = true;
        // The callback's answer is the size on disk, with 0 standing for a failed copy.
        return m_downloader.Result() == 1 ? QFileInfo(local).size() : 0;
    };
    QString error;
    if (description.Fetch(remotePath, localPath, xfComponentPublisherKey(), download, error))
        return true;
    xfTrace(QStringLiteral("Renuvo: %1 not taken: %2").arg(remotePath, error));
    // A failed download goes to the trace alone; the list in the status line is for files that
    // arrived or were described but were turned down.
    if (error != QLatin1String(xfComponentRefusal::kDownloadFailed))
        NoteRefusal(QFileInfo(remotePath).fileName(), error);
    return false;
}

// Downloads one component and leaves its acceptance to xfInstallVerifiedComponent, which measures
// it against the entry in `expected`. On false `error` holds the reason, and the caller decides
// whether to list it.
bool CRenuvoDlg::Fetch(const QString& remotePath, const QString& localPath, const xfSignedFile& expected,
                       const QString& version, QString& error)
{
    m_downloader.m_host = m_switches.host;
    m_downloader.m_user = m_switches.user;
    m_downloader.m_password = m_switches.password;
    m_downloader.m_https = m_switches.https;
    // Clears the stop request left by an earlier transfer; m_enabled is deliberately not touched,
    // since it carries a Stop across components.
    m_downloader.m_stop = false;
    const xfComponentDownload download = [&](const QString& remote, const QString& local) -> qint64 {
        m_downloader.m_remotePath = remote;
        m_downloader.m_localPath = local;
        if (!m_downloader.Start(true) || m_downloader.Result() != 1)
            return 0;
        return QFileInfo(local).size();
    };
    const bool ok = xfInstallVerifiedComponent(remotePath, localPath, expected, download, version, error);
    if (!ok)
        xfTrace(QStringLiteral("Renuvo: %1 not updated: %2").arg(remotePath, error));
    return ok;
}

void CRenuvoDlg::NoteRefusal(const QString& fileName, const QString& why)
{
    // Entries have the form "NAME (reason)" and RunUpdate joins them with "; ".
    m_refused << QStringLiteral("%1 (%2)").arg(fileName, xfUpdateRefusalText(why));
}

void CRenuvoDlg::RunUpdate()
{
    // Both results belong to one run, so a second Update does not show the refusals or the
    // interruption of the first.
    m_stopped = false;
    m_refused.clear();
    SetRunning(true);
    m_appletFolder = xfUpdateAppletFolder(m_switches.library);

    QString scratch;
    xfGetTempFileName(scratch, QStringLiteral("qvt"));
    // Without a scratch name the description path stays empty, which skips the fetch below and
    // goes on to the restart.
    const QString description = scratch.isEmpty() ? QString() : scratch + QStringLiteral(".pkt");
    // Any folder in the application switch is dropped: "apps/DEMO" asks for "DEMO.pkt" in the
    // applet folder.
    const QString remote =
        QStringLiteral("%1/%2.pkt").arg(m_appletFolder, QFileInfo(m_switches.application).fileName());
    QString clientFile;
    xfSignedDescription signedDescription;
    // An empty applet folder means that the library switch gave no usable folder, so nothing is
    // asked of the host and the name as typed is listed as refused.
    if (m_appletFolder.isEmpty())
        NoteRefusal(m_switches.library, QStringLiteral("non è un nome di libreria"));
    else if (!description.isEmpty() && !m_switches.application.isEmpty()
             && FetchDescription(remote, description, signedDescription)) {
        xfPacketFile packet(description);
        // Read while the description still exists on disk; the string outlives the removal below
        // and is needed for the restart.
        clientFile = packet.GetFileName();
        UpdateComponents(signedDescription);
    }
    // Must follow UpdateComponents, which opens the description again by its path. Removing a name
    // that was never written merely returns false.
    if (!scratch.isEmpty()) {
        QFile::remove(description);
        QFile::remove(description + QStringLiteral(".ver"));
        QFile::remove(scratch);
    }

    // An interruption takes precedence over refusals, so a stopped run reports the stop even when
    // files were turned down before it.
    if (m_stopped)
        SetStatus(kInterrupted);
    else if (!m_refused.isEmpty())
        SetStatus(QStringLiteral("Aggiornamento incompleto, rifiutati: %1").arg(m_refused.join(QStringLiteral("; "))));
    else
        SetStatus(kCompleted);
    m_progress->setValue(m_progress->maximum());
    SetRunning(false);
    // The client is started after a stopped or incomplete run too. The base class is named on
    // purpose, because this class's accept() would begin another update; if the start fails the
    // window stays open with the reason in its status line.
    if (RestartClient(clientFile))
        QDialog::accept();
}

bool CRenuvoDlg::UpdateComponents(const xfSignedDescription& description)
{
    xfPacketFile packet(description.Path());
    // m_enabled is tested before each component, so after a Stop no further component is begun.
    for (int i = 0; i < packet.GetComponentCount() && m_downloader.m_enabled; ++i) {
        const QString component = packet.GetComponent(i);
        const xfComponentDecision d = xfDecideComponent(packet, component, m_installFolder, m_appletFolder);
        xfTrace(QStringLiteral("Renuvo: %1 (%2): %3").arg(component, d.fileName, d.reason));
        if (d.examined) {
            // Without a positive size the range falls back to 0 to 100.
            m_progress->setRange(0, d.size > 0 ? int(d.size & 0xFFFF) : 100);
            m_progress->setValue(0);
        }
        if (d.refused)
            NoteRefusal(d.fileName, d.reason);
        if (d.fetch && !d.localPath.isEmpty()) {
            // The file is taken only as the signed description describes it
            // under this component's name.
            xfSignedFile expected;
            QString error;
            // The order counts: Entry fills `expected` before Fetch reads it, and when Entry fails
            // nothing is downloaded. A dated component passes an empty version, as its date is put
            // on the file afterwards.
            const bool placed = description.Entry(component, d.fileName, expected, error)
                && Fetch(d.remotePath, d.localPath, expected, d.dated ? QString() : d.remoteVersion, error);
            if (!placed && error != QLatin1String(xfComponentRefusal::kDownloadFailed))
                NoteRefusal(d.fileName, error);
            // The stamp goes on after the file is in place, since writing the file would set a new
            // time.
            if (placed && d.dated)
                xfSetFileStamp(d.localPath, d.creationDate);
            // Only a file that arrived verified is registered.
            if (placed && isServerFile(d.fileName))
                RegisterActiveXFile(d.localPath);
        }
        // Runs whether or not a file was fetched for this component, so a control that is present
        // but not registered is dealt with as well.
        if (d.textControl && d.examined) {
            CZQDTX16Control control;
            control.m_packageFolder = m_installFolder;
            control.m_packagePath = m_installFolder + QStringLiteral("/TX16RES.PKG");
            control.m_controlFolder = m_installFolder + QStringLiteral("/TX16");
            control.m_controlPath = control.m_controlFolder + QStringLiteral("/TX4OLE16.OCX");
            if (control.CheckSubsystemVersion())
                control.InstallControl(0);
            // Asked after InstallControl, so registration is done here just when the control is
            // still unregistered at that point.
            if (!CZQDTX16Control::IsRegistered())
                RegisterActiveXFile(control.m_controlPath);
        }
        // Brings the bar to its end for skipped and failed components too, as OnProgress stops
        // short of it.
        m_progress->setValue(m_progress->maximum());
    }
    return true;
}

// Builds and starts the client's command. False means that nothing was started and the status line
// says why, which keeps the dialog open.
bool CRenuvoDlg::RestartClient(const QString& descriptionFileName)
{
    // Without a description the client named by the gateway's old name is
    // started: it is the one this program updates.
    const QString fileName = descriptionFileName.isEmpty() ? QStringLiteral("QUOVANE400.EXE") : descriptionFileName;
    // The folder is read from the application's own settings section, or from the product's when
    // no application was given; m_installFolder is not used here.
    const QString install = xfGetProfileString(m_switches.application.isEmpty() ? QStringLiteral("QUOVANE400")
                                                                               : m_switches.application,
                                               QStringLiteral("DirectoryInstallazione"), QString());
    xfRestartSignOn signOn;
    signOn.host = m_switches.host;
    signOn.user = m_switches.user;
    signOn.https = m_switches.https != 0;
    // The command learns just that a password will follow; the password itself travels on standard
    // input and stays out of the sign-on data passed to the builder.
    signOn.passwordOnInput = !m_switches.password.isEmpty();
    const xfRestartCommand command = xfBuildRestartCommand(install, fileName, m_switches.restartArguments, signOn);
    if (!command.error.isEmpty()) {
        SetStatus(command.error);
        xfTrace(QStringLiteral("Renuvo: %1").arg(command.error));
        return false;
    }
    // The newline ends the password's line for the reader; without a password the input is empty.
    const QByteArray input = signOn.passwordOnInput ? m_switches.password.toUtf8() + '\n' : QByteArray();
    m_restarted = xfStartDetachedWithInput(command.program, command.arguments, input);
    // A negative result means that the program did not start.
    if (m_restarted < 0) {
        SetStatus(QStringLiteral("%1 cannot be started").arg(command.program));
        return false;
    }
    return true;
}
