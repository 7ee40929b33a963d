// The companion programs the client starts and what each is handed.
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "help/core/xfHelpDocument.h"
#include "model/xfHelpLink.h"

#include "environment/ui/xfCompanionSettings.h"
#include "environment/ui/xfShellExecute.h"
#include "environment/xfComponentPaths.h"
#include "environment/xfDetachedStart.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfHelpAgentChannel.h"
#include "environment/xfHostInstanceSwitches.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "environment/xfXmlCmdLine.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfDesktopOpenPolicy.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfProductFolders.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfPathUtils.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfSystemCredentials.h"
#include "model/xfFormatModel.h"
#include "model/xfHelpLink.h"
#include "model/xfJobModelLink.h"
#include "model/xfModelMessage.h"
#include "host/xfQuovane400Message.h"
#include "queries/core/xfObjectURL.h"
#include "setup/core/CZQDRenuvo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Wraps a narrow constant such as a switch ("/O") or a settings key as a QString. It decodes
// Latin-1, one character per byte, so a UTF-8 literal with accented letters would come out
// garbled; such texts use QStringLiteral in this code.
QString S(const char* s)
{
    return QString::fromLatin1(s);
}

QString sslLetter(xf400EnvironmentControl& env)
{
    return env.IsSSL() ? QStringLiteral("Y") : QStringLiteral("N");
}

// Puts exactly one "/" between the parts when the folder has at most one at its end: "/opt/q" and
// "/opt/q/" with "A" both give "/opt/q/A". An empty folder gives the bare name, not "/A", which
// would point at the root.
QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Sends one request line to the help agent's socket; false when no agent
// listens there.
bool sendToAgentSocket(const QByteArray& line)
{
    const QByteArray path = QFile::encodeName(xfHelpAgentSocketPath());
    sockaddr_un address{};
    // The length must stay below the size of sun_path, not just equal it: the copy below takes no
    // terminator, and the zero-filled address supplies it only if a byte is left over. An empty
    // path means there is no socket to try.
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    // SOCK_CLOEXEC keeps this descriptor out of programs the client starts while the socket is
    // open; an inherited copy would hold the connection open after the close here.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    qsizetype sent = 0;
    // send may take only part of the line, so the loop continues from the bytes already accepted.
    // MSG_NOSIGNAL turns a peer that has gone away into an error return; without it SIGPIPE would
    // end the client by default.
    while (ok && sent < line.size()) {
        const ssize_t n = ::send(fd, line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        // A signal arriving before any byte was sent is no failure, so the same bytes are tried
        // again. Other errors end the loop with false.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            sent += n;
    }
    ::close(fd);
    // True means that the kernel accepted the whole line, not that the agent has read or acted on
    // it.
    return ok;
}

// The object name (XFO) of the attribute a help document was made from.
QString helpObjectName(const xfHelpLink& link)
{
    if (const auto* document = dynamic_cast<const xfHelpDocument*>(&link))
        return document->m_document.m_link.m_object;
    if (const auto* record = dynamic_cast<const xfHelpLinkRecord*>(&link))
        return record->m_link.m_object;
    return QString();
}

// With an empty line the send loop in sendToAgentSocket has nothing to do, so the answer is simply
// whether the connection succeeded.
bool helpAgentListens()
{
    // A connection with nothing written is no request: the agent reads an
    // empty line and drops it.
    return sendToAgentSocket(QByteArray());
}

// A command-line file with `prefix` holding `line`; empty when it could not
// be written. The file is private (0600 in the 0700 temporary folder).
QString writeCommandFile(const QString& prefix, xfXmlCmdLine& line)
{
    QString path;
    xfGetTempFileName(path, prefix);
    if (path.isEmpty())
        return {};
    // Only the result 1 counts as written. Otherwise whatever part reached the disk is removed,
    // since the arguments usually include the password, and the empty path tells
    // startWithCommandFile that there is nothing to start with.
    if (line.SaveToFile(path) != 1) {
        xfRemoveFile(path, false);
        return {};
    }
    return path;
}

// The component's program with "/F" and the command-line file.
int startWithCommandFile(xf400EnvironmentControl& env, const QString& program, const QString& file, int show,
                         int flags)
{
    // Lets callers pass the result of writeCommandFile straight in: a file that could not be
    // written ends as 0, the same answer as a program that did not start.
    if (file.isEmpty())
        return 0;
    const int started = env.StartProcess(program, {QStringLiteral("/F") + file}, show, flags);
    // Without a started program nobody will read the file, and it may hold the password, so it is
    // removed here. After a successful start it has to stay, because the program may open it at
    // any later moment.
    if (!started)
        xfRemoveFile(file, false);
    return started;
}

// Takes a pointer to member, so that the callers can name a field while the configuration is
// looked up afresh on each call.
QString sessionValue(QString xfSessionConfig::*member)
{
    return xfCurrentSessionConfig().*member;
}

// The client's own program in the installation folder, else the running
// program.
QString clientProgram(xf400EnvironmentControl& env)
{
    const QString installed = joinPath(env.GetInstallDirectory(), xfLocalProgramName(QStringLiteral("QUOVANE400.EXE")));
    if (QFileInfo(installed).isExecutable())
        return installed;
    return QCoreApplication::applicationFilePath();
}

// Whether the "AllowedPrograms" setting lists `program` (by its name or its
// full path; case counts, as it does for the file system).
bool programAllowed(const QString& program, const QString& resolved)
{
    // The default is an empty list, so with no setting no program is allowed. With "lpr;
    // /usr/bin/gedit" the entries are compared as "lpr" and "/usr/bin/gedit", because the spaces
    // around ";" are trimmed.
    const QString list = xfGetProfileString(S(xfCompanionSettings::kSection),
                                            S(xfCompanionSettings::kAllowedPrograms), QString());
    for (const QString& entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString e = entry.trimmed();
        if (e.isEmpty())
            continue;
        // The name as the host wrote it or the resolved path may match. An entry "/usr/bin/gedit"
        // therefore also allows the plain command "gedit" when the search path leads there. The
        // test on resolved keeps a program that was not found from being compared by an empty
        // path.
        if (e == program || (!resolved.isEmpty() && e == resolved))
            return true;
    }
    return false;
}

} // namespace

// A nonzero mainApplication picks the installation folder and the library name "QUOVANE400"; zero
// picks the program folder and the gateway's library. Folder and library are chosen by the same
// flag and have to stay a pair. A failed start is only traced, as there is no result for the
// caller.
void xf400UIEnvironmentControl::StartUpdateProgram(int mainApplication)
{
    xfTrace(QStringLiteral("Renuvo"));
    const QString folder = mainApplication ? GetInstallDirectory() : GetProgramDirectory();
    const QString library = mainApplication ? QStringLiteral("QUOVANE400") : GetGatewayLibrary();
    const QString program = joinPath(folder, xfLocalProgramName(QStringLiteral("RENUVO.EXE")));
    // "/P" stays empty: the password follows on the standard input.
    const QStringList arguments = {
        QStringLiteral("/H") + GetHostAndPort(),
        QStringLiteral("/U") + GetUser(),
        QStringLiteral("/P"),
        QStringLiteral("/S") + sslLetter(*this),
        QStringLiteral("/A") + GetSettingsSection(),
        QStringLiteral("/L") + library,
        QStringLiteral("/C[") + m_commandLine + QLatin1Char(']'),
        QStringLiteral("/E"),
    };
    xfTrace(program);
    if (!xfStartDetachedWithInput(program, arguments, GetPassword().toUtf8() + '\n'))
        xfTrace(QStringLiteral("StartUpdateProgram: %1 did not start").arg(program));
}

void xf400UIEnvironmentControl::StartNotificationAgent()
{
    if (!m_UseNotificationAgent)
        return;
    QString agent;
    if (!GetComponentPath(23, agent, 1))
        return;
    const QString address = QStringLiteral("%1://%2/quovane400p/%3")
                                .arg(IsSSL() ? QStringLiteral("https") : QStringLiteral("http"), GetHostAndPort(),
                                     GetHostProgram());
    const QStringList arguments = {QStringLiteral("/H") + address, QStringLiteral("/U") + GetUser(),
                                   QStringLiteral("/P"), QStringLiteral("/A") + GetSettingsSection(),
                                   QStringLiteral("/M") + QCoreApplication::applicationFilePath()};
    // The empty "/P" in the arguments goes with this line on the standard input: arguments can be
    // read in the process list, the input cannot.
    xfStartDetachedWithInput(agent, arguments, GetPassword().toUtf8() + '\n');
}

// Makes sure that the agent runs, then hands it the request. An empty text stops after the first
// part, so it serves to bring the agent up. Otherwise the text names a command-line file, with or
// without "/F" in front, and this method takes over its cleanup if delivery fails.
void xf400UIEnvironmentControl::SendToHelpAgent(const QString& text)
{
    if (!helpAgentListens()) {
        QString agent;
        if (GetComponentPath(5, agent, 1) && StartProcess(agent, {}, 5, 0x20)) {
            // The agent opens its socket once it is up: wait for it, up to
            // two seconds.
            QElapsedTimer clock;
            clock.start();
            // Each round tries a real connection and sleeps 50 ms between tries, so the calling
            // thread is blocked for about two seconds at worst. Running out of time is not an
            // error here: the send below simply fails and the file is removed.
            while (!helpAgentListens() && clock.elapsed() < 2000)
                QThread::msleep(50);
        }
    }
    if (text.isEmpty())
        return;
    if (sendToAgentSocket(xfHelpAgentRequest(text)))
        return;
    // Nobody took the file: it holds the password, so it goes now.
    xfRemoveFile(text.startsWith(QLatin1String("/F")) ? text.mid(2) : text, false);
}

// Answers 0 only when no agent listens, and does not start one for that; from then on the answer
// is 1, even with no active job or when the file could not be written. With a null field the path
// stays empty and SendToHelpAgent has nothing to deliver.
int xf400UIEnvironmentControl::ShowFieldHelp(xfBaseModel* field)
{
    if (!helpAgentListens())
        return 0;
    auto* job = m_activeSessionJob;
    if (!job)
        return 1;
    QString path;
    if (field) {
        xfXmlCmdLine line;
        QString agent;
        if (field->GetKind() == xfBaseModel::FieldModel && GetComponentPath(5, agent, 1)) {
            const xfBaseModel* format = field->GetOwnerModel();
            // The display file's identity is asked of the root model, or of the owning format when
            // there is no root. With neither, the name, library and text stay at their defaults
            // instead of a null pointer being followed.
            const xfBaseModel* root = field->GetRootModel() ? field->GetRootModel() : format;
            const xfDisplayFileIdentity file = root ? root->GetDisplayFileIdentity() : xfDisplayFileIdentity();
            const QString formatName = format ? format->GetModelName() : QString();
            // The first 6001 document; a later one whose attribute names an
            // object (no "*" in its XFO) replaces a generic one.
            const xfHelpLink* chosen = nullptr;
            for (const auto& doc : field->GetHelpDocuments()) {
                if (doc->GetIdentifier() != 6001)
                    continue;
                // With objects "*ANY", "CUST" and "ORD" in that order, "*ANY" is taken first,
                // "CUST" replaces it, and "ORD" changes nothing because the chosen name no longer
                // contains "*". If all are generic, the first one stays.
                if (!chosen)
                    chosen = doc.get();
                else if (helpObjectName(*chosen).contains(QLatin1Char('*'))
                         && !helpObjectName(*doc).contains(QLatin1Char('*')))
                    chosen = doc.get();
            }
            // The key is copied out while the document is at hand; chosen only points into the
            // field's list and owns nothing. No document gives an empty key, and KEYUN is then
            // left out below.
            const QString key = chosen ? chosen->GetKey() : QString();
            line.AddArgumentA("HOST", GetHostAndPort());
            line.AddArgumentA("USR", GetUser());
            line.AddArgumentA("PWD", GetPassword());
            line.AddArgumentA("DSPFN", file.name);
            line.AddArgumentA("DSPFL", file.library);
            line.AddArgumentA("FMTN", formatName);
            // The field name goes with its format name directly in front, without a separator:
            // format "FMT1" and field "CUSNO" give "FMT1CUSNO".
            line.AddArgumentA("FLDN", formatName + field->GetModelName());
            line.AddArgumentA("APP", sessionValue(&xfSessionConfig::QVAPPN));
            line.AddArgumentA("SES", sessionValue(&xfSessionConfig::QVSESI));
            if (IsSSL())
                line.AddArgument(QStringLiteral("SSL"), QStringLiteral("Y"));
            if (!key.isEmpty())
                line.AddArgumentA("KEYUN", key);
            line.AddArgument(QStringLiteral("DSPFT"), file.text);
            line.AddArgumentA("LANGID", sessionValue(&xfSessionConfig::QVLANGID));
        }
        path = writeCommandFile(QStringLiteral("@HP"), line);
    }
    SendToHelpAgent(path);
    return 1;
}

// Answers 0 when component 3 has no path and 1 once a start was attempted; the outcome of the
// start itself is not passed on. No password is handed over here, unlike in SendFileByMail, which
// runs the same component with "/KTRUE" and the host's address.
int xf400UIEnvironmentControl::StartMailAgent(const QString& file, const QString* description)
{
    QString agent;
    if (!GetComponentPath(3, agent, 1))
        return 0;
    StartProcess(agent,
                 {QStringLiteral("/U") + GetUser(), QStringLiteral("/F") + file,
                  QStringLiteral("/D") + (description ? *description : QStringLiteral(" ")), QStringLiteral("/KFALSE"),
                  QStringLiteral("/S") + sslLetter(*this)},
                 0, 0x20);
    return 1;
}

void xf400UIEnvironmentControl::SendFileByMail(const QString& file)
{
    // The host names the file: the user sees which one before the mail
    // program gets it.
    if (xfMessageBox(QStringLiteral("Inviare per posta elettronica il file indicato dall'host?\n%1").arg(file),
                     xfMbYesNo | xfMbIconQuestion)
        != xfIdYes)
        return;
    QString agent;
    if (!GetComponentPath(3, agent, 1))
        return;
    xfStartDetachedWithInput(agent,
                             {QStringLiteral("/U") + GetUser(), QStringLiteral("/P"),
                              QStringLiteral("/H") + GetHostAndPort(), QStringLiteral("/A") + GetSettingsSection(),
                              QStringLiteral("/C") + GetHostProgram(), QStringLiteral("/F") + file,
                              QStringLiteral("/KTRUE"), QStringLiteral("/S") + sslLetter(*this)},
                             GetPassword().toUtf8() + '\n');
}

// Starts component 6 and hands the running process to the caller through editor, which is set only
// together with the result 1; on failure it keeps its former value. The caller must hold on to the
// object while the editor is in use, since destroying a QProcess kills the process it still runs.
int xf400UIEnvironmentControl::StartEditorBroker(const xfObjectURL& object, bool remove,
                                                 std::unique_ptr<QProcess>& editor)
{
    QString broker;
    if (!GetComponentPath(6, broker, 1)) {
        xfMessageBox(xfLoadResourceString(57368), xfMbOk);
        return 0;
    }
    QStringList arguments{S("/O") + object.m_link,
                          S("/H") + object.m_hostAndPort,
                          S("/U") + object.m_user,
                          S("/P"),
                          S("/L") + object.m_library,
                          S("/G") + object.m_program,
                          S("/C") + object.m_cacheFolder};
    if (remove)
        arguments << S("/R");
    // The caller watches the editor, so the process stays attached; the
    // password goes on its input, never into its arguments.
    auto process = std::make_unique<QProcess>();
    process->setProgram(broker);
    process->setArguments(arguments);
    // The broker's output goes to the client's own output and error streams, so nobody has to read
    // it from the QProcess.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    // Blocks the caller for up to ten seconds. Waiting here lets a program that cannot be run be
    // reported at once, and the password is written only to a process that exists.
    if (!process->waitForStarted(10000)) {
        xfTrace(QStringLiteral("StartEditorBroker: %1 did not start: %2").arg(broker, process->errorString()));
        xfMessageBox(xfLoadResourceString(57368), xfMbOk);
        return 0;
    }
    process->write(object.m_password.toUtf8() + '\n');
    // Closes the input after the pending password line has been written, so that the broker sees
    // the end of its input and does not wait for more.
    process->closeWriteChannel();
    editor = std::move(process);
    return 1;
}

// The address, user and password come from the object and not from the current session; only the
// installation folder, the application and the SSL letter are taken from the environment. The
// password is in the command-line file, which startWithCommandFile removes if the broker does not
// start.
int xf400UIEnvironmentControl::StartObjectBroker(const xfObjectURL& object)
{
    QString broker;
    if (!GetComponentPath(1, broker, 1))
        return 0;
    xfXmlCmdLine line;
    line.AddArgument(QStringLiteral("OBJ"), object.m_link);
    line.AddArgumentA("HOST", object.m_hostAndPort);
    line.AddArgumentA("USR", object.m_user);
    line.AddArgumentA("PWD", object.m_password);
    line.AddArgumentA("LIBRARY", object.m_library);
    line.AddArgument(QStringLiteral("CGI"), object.m_program);
    line.AddArgument(QStringLiteral("CACHE"), object.m_cacheFolder);
    line.AddArgument(QStringLiteral("INST"), GetInstallDirectory());
    line.AddArgumentA("APP", GetCurrentApplication());
    line.AddArgumentA("SSL", sslLetter(*this));
    // With the TIF flag a ".GIF" object is cached, and its markers named, as
    // ".TIF": the broker names them as the client that waits for them does.
    line.AddArgumentA("TIF", object.m_tifFlag ? S("Y") : S("N"));
    // The broker is one-shot and has no window to wait for; a start that
    // failed answers 0, so that nobody waits for its ready marker.
    return startWithCommandFile(*this, broker, writeCommandFile(QStringLiteral("@HP"), line), 0, 0x20);
}

void xf400UIEnvironmentControl::StartDisplayLoader()
{
    QString loader;
    if (!GetComponentPath(4, loader, 1))
        return;
    xfXmlCmdLine line;
    line.AddArgument(QStringLiteral("HOST"), GetHostAndPort());
    line.AddArgument(QStringLiteral("USER"), GetUser());
    line.AddArgument(QStringLiteral("PWD"), GetPassword());
    // The argument names differ between programs. Here APP carries the settings section and
    // APPNAME the session's QVAPPN; in StartFileManager APPNAME carries the settings section, and
    // in ShowFieldHelp APP carries QVAPPN. Copying a line from one method to another would hand
    // over the wrong value.
    line.AddArgument(QStringLiteral("APP"), GetSettingsSection());
    line.AddArgument(QStringLiteral("WRKDIR"), GetUserXmlDirectory());
    line.AddArgument(QStringLiteral("SSL"), sslLetter(*this));
    line.AddArgument(QStringLiteral("APPNAME"), sessionValue(&xfSessionConfig::QVAPPN));
    line.AddArgument(QStringLiteral("SESSID"), sessionValue(&xfSessionConfig::QVSESI));
    startWithCommandFile(*this, loader, writeCommandFile(QStringLiteral("@QV"), line), 10, 0x80);
}

void xf400UIEnvironmentControl::StartFileManager()
{
    QString manager;
    // The session's switch is tested first, so the component is not even looked up when the file
    // manager is disabled.
    if (!xfCurrentSessionConfig().QVENUFM || !GetComponentPath(31, manager, 1))
        return;
    xfXmlCmdLine line;
    line.AddArgument(QStringLiteral("HOST"), GetHostAndPort());
    line.AddArgument(QStringLiteral("USER"), GetUser());
    line.AddArgument(QStringLiteral("PWD"), GetPassword());
    line.AddArgument(QStringLiteral("SSL"), sslLetter(*this));
    line.AddArgument(QStringLiteral("APPNAME"), GetSettingsSection());
    line.AddArgument(QStringLiteral("QVAPPN"), sessionValue(&xfSessionConfig::QVAPPN));
    line.AddArgument(QStringLiteral("QVSESI"), sessionValue(&xfSessionConfig::QVSESI));
    startWithCommandFile(*this, manager, writeCommandFile(QStringLiteral("QVF"), line), 0, 0x20);
}

// Chooses by extension among the desktop's program, two special viewers and the general object
// viewer, component 8. The answer 1 means that a way to open the file was chosen, not that a
// window appeared; 0 comes back only when component 8 is needed and has no path.
int xf400UIEnvironmentControl::OpenReceivedFile(const xfObjectURL& link)
{
    const QString file = link.m_resolvedAddress;
    // Lower case makes the comparisons below independent of how the host wrote the name: "A.P7M"
    // gives ".p7m" and so viewer 26.
    const QString extension = xfGetFileExtension(file).toLower();
    if (xfIsPictureOrTextExtension(extension)) {
        xfShellExecute(nullptr, QString(), file, QString(), QString(), 1);
        return 1;
    }
    int viewer = 0;
    if (extension == QLatin1String(".p7m") || extension == QLatin1String(".tsr"))
        viewer = 26;
    else if (extension == QLatin1String(".qvm") || extension == QLatin1String(".eml"))
        viewer = 30;
    if (viewer) {
        QString program;
        // If the special viewer has no path, the file goes to the desktop instead, so a missing
        // component does not end in 0. The general object viewer below has no such fallback.
        if (GetComponentPath(viewer, program, 1))
            StartProcess(program, {file}, 5, 0x20);
        else
            xfShellExecute(nullptr, QString(), file, QString(), QString(), 1);
        return 1;
    }
    QString objectViewer;
    if (!GetComponentPath(8, objectViewer, 1))
        return 0;
    xfXmlCmdLine line;
    line.AddArgumentA("FILE", file);
    line.AddArgumentA("HOST", link.m_hostAndPort);
    line.AddArgumentA("USR", link.m_user);
    line.AddArgumentA("PWD", link.m_password);
    startWithCommandFile(*this, objectViewer, writeCommandFile(QStringLiteral("@XF"), line), 5, 0x20);
    return 1;
}

// Sorts the command in a fixed order: the client itself, an address, the client under another
// name, then any other program. The last kind must pass the "AllowedPrograms" list before the user
// is even asked, so a "Yes" cannot replace a missing entry.
void xf400UIEnvironmentControl::RunProgram(const QString& command)
{
    // Used for the comparisons only. The command keeps its own case, because file names, arguments
    // and address paths depend on it.
    const QString upper = command.toUpper();
    if (upper.startsWith(QLatin1String("QUOVANE400.EXE"))) {
        // The name has 14 characters and mid(15) also skips the blank after it: "QUOVANE400.EXE /A
        // TEST" passes on "/A TEST". The bare name gives an empty text, so the new instance gets
        // no switches from the host.
        StartClientInstance(command.mid(15));
        return;
    }
    for (const char* prefix : {"HTTP://", "WWW.", "HTTPS://", "MAILTO:"})
        if (upper.startsWith(QLatin1String(prefix))) {
            // The address as the desktop would get it (a mail address
            // without attachments), shown before anything opens.
            const QUrl target = xfDesktopOpenUrl(command);
            if (!target.isValid())
                return;
            if (xfMessageBox(QStringLiteral("Aprire l'indirizzo richiesto dall'host?\n%1")
                                 .arg(target.toDisplayString()),
                             xfMbYesNo | xfMbIconQuestion)
                != xfIdYes)
                return;
            xfShellExecute(nullptr, QString(), target.toString(QUrl::FullyEncoded), QString(), QString(), 1);
            return;
        }
    // The program and its arguments as the command line gives them; no
    // shell ever sees them, so ";" or "$(x)" stay text.
    QStringList arguments = QProcess::splitCommand(command);
    // A command that is empty or only blanks splits into nothing, and takeFirst needs at least one
    // element. Quotes group words: prog "a b" c gives the program prog with the two arguments "a
    // b" and "c".
    if (arguments.isEmpty())
        return;
    const QString program = arguments.takeFirst();
    // A program named without folder is found on the search path.
    const QString resolved = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    // This client under another name takes only the switches a host may
    // give it, as "QUOVANE400.EXE" does.
    const QString canonical = QFileInfo(resolved).canonicalFilePath();
    if (!canonical.isEmpty()
        && (canonical == QFileInfo(clientProgram(*this)).canonicalFilePath()
            || canonical == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())) {
        StartClientInstance(arguments.join(QLatin1Char(' ')));
        return;
    }
    // Both spellings are passed, so the administrator can list the name or the full path. This
    // comes after the client test, so the client itself needs no entry in the list.
    if (!programAllowed(program, resolved)) {
        // Our own text: the setting's name tells the administrator what to
        // change.
        xfMessageBox(QStringLiteral("Il programma %1 non è tra quelli consentiti (impostazione \"%2\").")
                         .arg(program, S(xfCompanionSettings::kAllowedPrograms)),
                     xfMbOk | xfMbIconWarning);
        return;
    }
    if (xfMessageBox(QStringLiteral("Eseguire il comando?\n%1").arg(command), xfMbYesNo | xfMbIconQuestion) != xfIdYes)
        return;
    // An allowed program may still not be installed: resolved is then empty, and the user gets the
    // same message as for a failed start.
    if (resolved.isEmpty() || !StartProcess(resolved, arguments, 5, 0x20))
        xfMessageBox(xfFormatMessageText(xfLoadResourceString(57465), {command}), xfMbOk | xfMbIconError);
}

// Answers whether a start could succeed without starting or downloading anything. For component
// programs a listening agent, a registered program or an executable file on disk is enough; a
// value outside the cases listed gives false.
bool xf400UIEnvironmentControl::CanStartProgram(StartableProgram program)
{
    const auto executable = [](const QString& path) { return !path.isEmpty() && QFileInfo(path).isExecutable(); };
    // A component's registered program, else its file (ours in the
    // installed private programs folder first); nothing is fetched to answer.
    const auto component = [&](int code) {
        const xfComponentInfo* info = xfFindComponent(code);
        if (!info)
            return false;
        // A registration whose program is gone or not executable does not settle the answer; the
        // search goes on with the component's file.
        QString registered;
        if (info->registrationName
            && xfGetApplicationExecutablePath(QString::fromLatin1(info->registrationName), registered)
            && executable(registered))
            return true;
        // A local file without a gateway counterpart is looked for in the client's own folders.
        // One that has a gateway file is looked for only where fetched copies are kept, so it
        // counts as startable only after it was fetched once.
        if (info->localFile && !info->gatewayFile)
            return executable(
                xfOwnComponentFile(GetInstallDirectory(), GetProgramDirectory(), QString::fromLatin1(info->localFile)));
        return info->localFile && executable(xfFetchedComponentFile(QString::fromLatin1(info->localFile)));
    };
    switch (program) {
    case HelpAgentProgram: return helpAgentListens() || component(5);
    case DisplayLoaderProgram: return component(4);
    case DocumentBrokerProgram: return component(6);
    // StartFileManager's own conditions: the session configuration's switch
    // and the program.
    case FileManagerProgram: return xfCurrentSessionConfig().QVENUFM != 0 && component(31);
    // An install the user cannot replace (a package's) is updated by its
    // package manager, never by the live update.
    case UpdateProgram:
        return xfInstallFolderUpdatable(GetInstallDirectory())
            && executable(joinPath(GetProgramDirectory(), xfLocalProgramName(QStringLiteral("RENUVO.EXE"))));
    }
    return false;
}

// Fills folder and program and answers 1 when the report editor is found: first by its
// registration, then by a search for its file. If both fail, the host's installation page is
// opened and the answer is 0, so a caller must not use the two strings then.
int xfFindReportEditor(QString& folder, QString& program)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString version = env->m_serverEnvironment ? env->m_serverEnvironment->m_gatewayVersion : QString();
    // A gateway version below 5.00 selects the older editor. The application name, the file name
    // and the installation page all follow this one flag, so they always belong to the same
    // generation.
    const bool older = xfCompareVersions(version, QStringLiteral("5.00")) < 0;
    const QString application = older ? QStringLiteral("DODAVIREVUZO") : QStringLiteral("DADAZEDI50");
    const QString file = older ? QStringLiteral("JVQREPORTEDITOR.EXE") : QStringLiteral("DADAZEDI50.EXE");
    const QString page = older ? QStringLiteral("/Quovane400/jvq/reporteditorR0450/install.htm")
                               : QStringLiteral("/Quovane400/jvq/reporteditor/install.htm");
    if (xfGetApplicationInstallDirectory(application, folder) && xfGetApplicationExecutablePath(application, program)
        && !program.isEmpty())
        return 1;
    QString found;
    if (xfFindProductFile(file, found) && !found.isEmpty()) {
        program = found;
        folder = xfGetFileFolder(found);
        return 1;
    }
    xfShellExecute(nullptr, QString(), QStringLiteral("http://") + env->GetHostAndPort() + page, QString(), QString(),
                   1);
    return 0;
}

// Reports its failures itself in message boxes and answers 1 on every path, so the result does not
// tell whether the program runs.
int xf400UIEnvironmentControl::StartSnaprep(const QString& answerFile, const QString& definitionFile,
                                            const QString& displayFile, const QString& printerFileLibrary,
                                            const QString& windowHandle)
{
    QString folder;
    QString program;
    if (!xfFindReportEditor(folder, program)) {
        xfMessageBox(QStringLiteral("Unable to find Snaprep installed on your system..."), xfMbOk | xfMbIconError);
        return 1;
    }
    const xfSessionConfig& config = xfCurrentSessionConfig();
    xfXmlCmdLine line;
    line.AddArgument(QStringLiteral("DSPFNAME"), displayFile);
    line.AddArgument(QStringLiteral("USER"), GetUser());
    line.AddArgument(QStringLiteral("PWD"), GetPassword());
    line.AddArgument(QStringLiteral("APPNAME"), GetSettingsSection());
    line.AddArgument(QStringLiteral("QVGRPID"), config.QVGRPID);
    line.AddArgument(QStringLiteral("LANGID"), config.QVLANGID);
    line.AddArgument(QStringLiteral("HOST"), GetHostPortString());
    line.AddArgument(QStringLiteral("PRTFILIB"), printerFileLibrary);
    line.AddArgument(QStringLiteral("HOSTRSP"), answerFile);
    line.AddArgument(QStringLiteral("DSPF"), definitionFile);
    line.AddArgument(QStringLiteral("WNDH"), windowHandle);
    line.AddArgument(QStringLiteral("COMPANY"), GetInformationSystem());
    line.AddArgument(QStringLiteral("DESIGNER"), config.QVDESIGN ? QStringLiteral("Y") : QStringLiteral("N"));
    // This one file serves either way of starting below, the setup manager's or the direct one, so
    // it must not be removed between them.
    const QString file = writeCommandFile(QStringLiteral("@QV"), line);
    // A newer report program on the host is installed first: the setup
    // manager then starts it with the command-line file itself.
    if (!file.isEmpty()) {
        CZQDRenuvo update(QStringLiteral("DADAZEDI50"), QStringLiteral("/F") + file);
        update.m_host = GetHost();
        update.m_user = GetUser();
        update.m_password = GetPassword();
        update.m_secure = IsSSL() ? 1 : 0;
        update.m_backgroundMode = 1;
        update.m_connected = 1;
        // The setup manager runs only if an update was found. If there is none, or the manager
        // does not run, control falls through and the installed program is started with the same
        // file.
        if (update.CheckForUpdates() && update.RunSetupManager(0))
            return 1;
    }
    // Also covers a command-line file that could not be written: the empty path skipped the update
    // above and makes this start answer 0.
    if (!startWithCommandFile(*this, program, file, 0, 0x20))
        xfMessageBox(QStringLiteral("Create Process Failed (Snaprep)"), xfMbOk | xfMbIconError);
    return 1;
}

// Runs in a fixed order: check the host's switches, build the arguments, ask the user, write the
// password file, start. Asking before writing means that a "No" leaves no password on the disk.
int xf400UIEnvironmentControl::StartClientInstance(const QString& hostText)
{
    const xfHostInstanceSwitches chosen = xfReadHostInstanceSwitches(hostText);
    // A single switch that is not allowed rejects the whole request; the remaining ones are not
    // used on their own.
    if (!chosen.refused.isEmpty()) {
        ShowOutputMessage(QStringLiteral("Richiesta dell'host di avviare un'altra sessione rifiutata: \"%1\" non è "
                                         "ammesso (solo /A, /S e /C).")
                              .arg(chosen.refused));
        return 0;
    }
    const QString program = clientProgram(*this);
    // User, address and the SSL switch come from the running session, not from the host's text, so
    // the new instance signs on to the same host as the same user.
    QStringList arguments{QStringLiteral("/U") + GetUser(), QStringLiteral("/H") + GetHostAndPort()};
    if (IsSSL())
        arguments << QStringLiteral("/PY");
    arguments << chosen.switches;
    if (!ConfirmHostAction(QStringLiteral("Avviare un'altra sessione di Quovane400?\n%1")
                               .arg(arguments.join(QLatin1Char(' ')))))
        return 0;
    // The password goes in a private file that the new instance reads and
    // deletes, never in its arguments.
    QString passwordFile;
    if (!GetPassword().isEmpty()) {
        xfGetTempFileName(passwordFile, QStringLiteral("@QP"));
        QFile file(passwordFile);
        // The conditions run from left to right, and that order matters: the file is limited to
        // its owner while still empty, and only then is the password written. The flush brings out
        // write errors, such as a full disk, while they can still be handled.
        if (passwordFile.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(GetPassword().toUtf8() + '\n') <= 0 || !file.flush()) {
            file.close();
            if (!passwordFile.isEmpty())
                xfRemoveFile(passwordFile, false);
            // The cleared path is what makes the start below go ahead without the password switch,
            // instead of naming a file that no longer exists.
            passwordFile.clear();
        }
    }
    if (!passwordFile.isEmpty())
        arguments << QStringLiteral("--password-file") << passwordFile;
    // The new client starts on a host's word: it must never send the
    // gateway's system password. The mark is in the environment only while
    // the process starts, which copies it.
    qputenv(xfStartedByHostVariable, "1");
    const int started = StartProcess(program, arguments, 5, 0x20);
    // Has to follow the start directly, before the result is looked at; otherwise programs started
    // later would inherit the mark too.
    qunsetenv(xfStartedByHostVariable);
    if (!started) {
        // No instance will read and delete the file now, so it is removed here.
        if (!passwordFile.isEmpty())
            xfRemoveFile(passwordFile, false);
        xfMessageBox(xfFormatMessageText(xfLoadResourceString(57465), {program}), xfMbOk | xfMbIconError);
        return 0;
    }
    return 1;
}

// Asks only while an action of the host is being carried out. What the user started directly
// passes with true and no question, so callers such as StartClientInstance can use it in both
// situations.
bool xf400UIEnvironmentControl::ConfirmHostAction(const QString& what)
{
    if (!InHostAction())
        return true;
    return xfMessageBox(what, xfMbYesNo | xfMbIconQuestion) == xfIdYes;
}

void xf400UIEnvironmentControl::ShowOutputMessage(const QString& text)
{
    xfTrace(text);
    // Both objects live on this stack frame, and the message carries only the address of the
    // text's object as a number. They are valid only until UpdateAllObservers returns, so an
    // observer must copy what it needs and not keep the pointer.
    xfQuovane400Message shown(0, 30, text);
    xfErrorMessage message(1, reinterpret_cast<std::uintptr_t>(&shown));
    UpdateAllObservers(nullptr, &message);
}

// Leaves the choice of program to the desktop and passes on its result, unlike OpenReceivedFile,
// which picks a viewer by extension.
int xf400UIEnvironmentControl::OpenWithShell(const QString& file)
{
    return xfShellExecute(nullptr, QString(), file, QString(), QString(), 1);
}

// Answers 0 when no viewer is configured, the same value as a start that failed. The link is
// passed as one argument, so blanks in it do not split it.
int xfStartDocumentViewer(const QString& link)
{
    const QString viewer = xfGetProfileString(S(xfCompanionSettings::kSection),
                                              S(xfCompanionSettings::kDocumentViewer), QString());
    if (viewer.isEmpty())
        return 0;
    return xfGetEnvironment()->StartProcess(viewer, {link});
}
