/*
 * Installs a host program fix from a modal dialog. OnInstall lets one run through at a time and
 * calls install(), which derives the library name from the file name, uploads the package and
 * sends the host a series of CL commands through one transfer agent. All of it runs on the
 * user-interface thread, so log() and pumpFor() process events themselves to keep the window
 * painted. The outcome stays in m_path, m_loaderCommand and m_done, which xfRunPtfInstaller reads
 * once the dialog has closed.
 */
#include "setup/xfPtfInstallerDialog.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400TransferAgent.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Doubles apostrophes for a quoted CL string: dell'ordine becomes dell''ordine. Left single, the
// apostrophe would end the string early.
QString quoted(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return text;
}

// Waits while still handling events, where a plain sleep would freeze the window. The clock is
// read between rounds, so the wait can overrun `ms` by one round.
void pumpFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

} // namespace

xfPtfInstallerDialog::xfPtfInstallerDialog(QWidget* parent)
    : xfBaseDialog(IDD, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(xfLoadResourceString(58193, QStringLiteral("Percorso file PTF")), this);
    label->setObjectName(QStringLiteral("ctl%1").arg(IdPathLabel));
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setObjectName(QStringLiteral("ctl%1").arg(IdPath));
    label->setBuddy(m_pathEdit);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("ctl%1").arg(IdBrowse));
    // Buttons in a dialog are auto-default: with the focus here, Enter would open the file chooser
    // instead of pressing the install button.
    browse->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(m_pathEdit, 1);
    row->addWidget(browse);
    layout->addWidget(label);
    layout->addLayout(row);
    m_progress = new QPlainTextEdit(this);
    m_progress->setObjectName(QStringLiteral("ctl%1").arg(IdProgress));
    m_progress->setReadOnly(true);
    m_progress->setMinimumSize(420, 160);
    layout->addWidget(m_progress, 1);
    auto* buttons = new QDialogButtonBox(this);
    // ActionRole keeps the button box from emitting accepted(), so a click does not close the
    // dialog; install() calls accept() itself on success.
    m_install = buttons->addButton(xfLoadResourceString(59038, QStringLiteral("Installa")), QDialogButtonBox::ActionRole);
    m_install->setObjectName(QStringLiteral("ctl%1").arg(IdInstall));
    m_install->setDefault(true);
    QPushButton* exit = buttons->addButton(xfLoadResourceString(58048, QStringLiteral("&Esci / Annulla")), QDialogButtonBox::RejectRole);
    exit->setObjectName(QStringLiteral("ctl%1").arg(IdExit));
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, &xfPtfInstallerDialog::OnBrowse);
    connect(m_install, &QPushButton::clicked, this, &xfPtfInstallerDialog::OnInstall);
    connect(buttons, &QDialogButtonBox::rejected, this, &xfPtfInstallerDialog::reject);
    m_title.SetText(QStringLiteral("Installazione PTF"));
    m_titleId = 59035;
}

xfPtfInstallerDialog::~xfPtfInstallerDialog() = default;

int xfPtfInstallerDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    // The base captions button 2 "Annulla"; here it is "Esci".
    SetControlText(IdExit, 58048, QStringLiteral("&Esci / Annulla"));
    m_pathEdit->setText(m_path);
    m_progress->setPlainText(m_log);
    m_pathEdit->setFocus();
    return 1;
}

void xfPtfInstallerDialog::OnBrowse()
{
    // Text typed by hand decides the folder the chooser opens in, and it survives a cancel, which
    // returns an empty name.
    m_path = m_pathEdit->text();
    // A native file chooser may change the process's working directory, so it is put back
    // afterwards.
    const QString current = QDir::currentPath();
    const QString chosen = QFileDialog::getOpenFileName(this, xfLoadResourceString(59040, QStringLiteral("Seleziona File PTF")),
                                                        QFileInfo(m_path).absolutePath(),
                                                        QStringLiteral("QV PTF Files (*.qvptf)"), nullptr,
                                                        QFileDialog::ReadOnly);
    if (!chosen.isEmpty()) {
        m_path = chosen;
        m_pathEdit->setText(m_path);
    }
    QDir::setCurrent(current);
}

// The result goes unquoted at the head of the extraction command, hence the name check; a value
// that fails it falls back to the default instead of stopping the install.
QString xfPtfInstallerDialog::ExtractionProgram()
{
    const QString program = xfGetProfileString(QString::fromLatin1(xfSettings::kSectionApplications),
                                               QStringLiteral("PtfExtractProgram"), QStringLiteral("QVPTFEXT"))
                                .trimmed();
    // The setting names a program of the command; nothing else may ride on it.
    return xfIsValidIbmiName(program) ? program.toUpper() : QStringLiteral("QVPTFEXT");
}

bool xfPtfInstallerDialog::ParsePackageName(const QString& path, QString& library, QString& description)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // 16 is the shortest full name: 10 for the library, 1 for the dot, 5 for the suffix, as in
    // QVFIX00001.qvptf.
    if (info.suffix().compare(QLatin1String("qvptf"), Qt::CaseInsensitive) != 0 || name.size() < 16
        || name.size() - info.suffix().size() - 1 < 10)
        return false;
    library = name.left(10).toUpper();
    // Skips the library and one separator, then drops the 6 characters of ".qvptf". "QVFIX00001
    // Fix.qvptf" has 20 characters, so mid(11, 3) gives "Fix".
    description = name.size() > 16 ? name.mid(11, name.size() - 6 - 11) : QString();
    // The library is created and deleted on the host: an IBM i name, and
    // never one of IBM's own libraries.
    if (!xfIsValidIbmiName(library) || library.contains(QLatin1Char('.')))
        return false;
    // The name is already upper-cased, so "qsys" is caught like "QSYS".
    if (library.startsWith(QLatin1Char('Q')) && !library.startsWith(QLatin1String("QV")))
        return false;
    return true;
}

// Appends the text as given, so callers supply the "\r\n". The repaint and event round are needed
// because install() blocks the event loop between steps.
void xfPtfInstallerDialog::log(const QString& line)
{
    m_log += line;
    m_progress->setPlainText(m_log);
    m_progress->moveCursor(QTextCursor::End);
    m_progress->repaint();
    QCoreApplication::processEvents();
}

void xfPtfInstallerDialog::OnInstall()
{
    if (m_done)
        return;
    // Disabled before the work starts: log() and pumpFor() process events, and a second click
    // would otherwise start a nested install. It is enabled again only after a failure, for
    // another try.
    m_install->setEnabled(false);
    install();
    if (!m_done)
        m_install->setEnabled(true);
}

void xfPtfInstallerDialog::install()
{
    // Stays empty on every early return below, so a failed run hands back no loader command.
    m_loaderCommand.clear();
    m_path = m_pathEdit->text();
    QString library, description;
    if (!ParsePackageName(m_path, library, description)) {
        log(QStringLiteral("Illegal file name\r\n"));
        // Say what name is wanted: the fix library comes from the name.
        log(QStringLiteral("Il nome del file deve iniziare con la libreria della fix (10 caratteri, un nome IBM i "
                           "che non inizia con Q, salvo QV), seguita facoltativamente da uno spazio e dalla "
                           "descrizione, con estensione .qvptf (es. QVFIX00001.qvptf).\r\n"));
        return;
    }
    m_fileName = QFileInfo(m_path).fileName();
    m_extension = QFileInfo(m_path).suffix();
    const QDateTime now = QDateTime::currentDateTime();
    // Seconds and milliseconds in hexadecimal give each upload its own name: 1700000000 s and 255
    // ms make QVTA6553f100ff.zip.
    const QString hostFile = QStringLiteral("/quovane400/temp/QVTA%1%2.zip")
                                 .arg(QString::number(now.toSecsSinceEpoch(), 16),
                                      QString::number(now.time().msec(), 16));

    xf400EnvironmentControl& env = *xfGetEnvironment();
    xfQuovane400TransferAgent agent;
    agent.SetParameters(env.GetHostAndPort(), env.GetUser(), env.GetPassword(), m_path, hostFile,
                        QStringLiteral("QUOVANE400"), 0, env.GetPort(), env.IsSSL());
    agent.PrepareConnection();
    log(QStringLiteral("Transferring File %1\r\n").arg(m_path));
    if (!agent.Upload()) {
        log(QStringLiteral("Failed transfer PTF file\r\n"));
        return;
    }
    const QString program = ExtractionProgram();
    // The save file in QGPL takes the library's name; RSTOBJ and DLTF below rely on that.
    const QString extract = program + QStringLiteral(" LIB(QGPL) SAVF(%1) FILE('%2') ACTION(X)").arg(library, quoted(hostFile));
    log(extract + QStringLiteral("\r\n"));
    if (!agent.ExecuteRemoteCommand(extract)) {
        log(QStringLiteral("Failed PTF extraction (%1)\r\n").arg(program));
        return;
    }
    // Only now, with the package unpacked, is the old library dropped; a failed upload or
    // extraction returns before touching it. The result is not checked, since on a first install
    // there is nothing to delete.
    const QString dltlib = QStringLiteral("DLTLIB LIB(%1)").arg(library);
    log(dltlib + QStringLiteral("\r\n"));
    agent.ExecuteRemoteCommand(dltlib);
    // Both arguments go into a single arg() call, so a "%1" inside the description is not taken
    // for a placeholder.
    const QString crtlib = QStringLiteral("CRTLIB LIB(%1) TYPE(*PROD) TEXT('%2')").arg(library, quoted(description));
    log(crtlib + QStringLiteral("\r\n"));
    agent.ExecuteRemoteCommand(crtlib);
    // RSTLIB(*SAVLIB) restores into the library the objects were saved from, so the package's file
    // name has to match that library.
    const QString rstobj = QStringLiteral("RSTOBJ OBJ(*ALL) SAVLIB(%1) DEV(*SAVF) SAVF(QGPL/%2) MBROPT(*ALL) "
                                          "ALWOBJDIF(*ALL) RSTLIB(*SAVLIB)")
                               .arg(library, library);
    log(rstobj + QStringLiteral("\r\n"));
    if (!agent.ExecuteRemoteCommand(rstobj)) {
        log(QStringLiteral("Failed RSTOBJ\r\n"));
        return;
    }
    log(QStringLiteral("Deleting temporary working Files\r\n"));
    agent.ExecuteRemoteCommand(QStringLiteral("DLTF FILE(QGPL/%1)").arg(library));
    agent.RemoveRemoteObject();
    log(QStringLiteral("Operation successfully completed\r\n"));
    // Leaves the closing line readable for a second before accept() closes the window.
    pumpFor(1000);
    // Only built here; running it is left to the caller of xfRunPtfInstaller.
    m_loaderCommand = QStringLiteral("CALL QVPTFLOAD PARM('%1')").arg(library);
    m_done = 1;
    accept();
}

bool xfRunPtfInstaller(QWidget* parent, QString& package, QString& command)
{
    xfPtfInstallerDialog dialog(parent);
    const bool ok = dialog.exec() == QDialog::Accepted;
    package = dialog.m_path;
    // Both outputs are written even after a cancel, so callers go by the return value.
    command = dialog.m_loaderCommand;
    return ok && dialog.m_done;
}
