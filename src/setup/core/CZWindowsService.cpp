/*
 * Maps services onto Unix sockets: a service name becomes a socket path, an existing socket means
 * installed, and one that accepts a connection means running. The setup service's path and account
 * come from machine settings; other names get a file beside its socket. One class is the service's
 * own process, with a run loop that lasts until its atomic flag is cleared and callbacks that log.
 * The other is a client's view, which remembers whether the socket was found and probes it for a
 * state.
 */
#include "setup/core/CZWindowsService.h"

#include "foundation/CQuovaneRegistry.h"
#include "platform/ProductRoots.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// The instance constructed last. A destructor clears it only while it still points to that object,
// so destroying an older one does not hide the newer.
CZWindowsService* g_instance = nullptr;

QString machineSetting(const char* name)
{
    CQuovaneRegistry registry;
    QString value;
    registry.QueryValue(QLatin1String(name), value);
    return value.trimmed();
}

bool isSetupServiceName(const QString& name)
{
    return name.compare(QLatin1String(xfSetupServiceName), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String(xfSetupServicePipeName), Qt::CaseInsensitive) == 0;
}

bool isSocket(const QString& path)
{
    struct stat st {};
    // lstat does not follow links, so a link to a socket does not count as one.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// True when a stream or sequenced-packet socket at `path` accepts a
// connection now (nothing is sent).
bool accepts(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address {};
    if (native.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The connection is closed at once, so a running service sees a client that comes and goes
    // without a request.
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString xfSetupServiceSocketPath()
{
    const QString configured = machineSetting(xfSetupServiceSocketSetting);
    return configured.isEmpty() ? QString::fromLatin1(xfSetupServiceDefaultSocket) : configured;
}

QString xfSetupServiceUser()
{
    return machineSetting(xfSetupServiceUserSetting);
}

QString xfServiceSocketPath(const QString& serviceName)
{
    const QString setup = xfSetupServiceSocketPath();
    if (isSetupServiceName(serviceName))
        return setup;
    QString safe;
    // Everything but ASCII letters, digits, "-" and "_" becomes "_", so the name cannot hold a "/"
    // and stays in the folder: with the default path, "My Tool.1" gives
    // "/run/quovane400/My_Tool_1". Different names can meet in one path, as "a b" and "a.b" do.
    for (const QChar c : serviceName)
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_')
            ? c
            : QLatin1Char('_');
    if (safe.isEmpty())
        return QString();
    return QFileInfo(setup).absolutePath() + QLatin1Char('/') + safe;
}

bool xfIsUserAdmin()
{
    if (::geteuid() == 0)
        return true;
    const QByteArray prefix = QFile::encodeName(qv::platform::programFilesRoot());
    return ::access(prefix.constData(), W_OK) == 0;
}

// --- the service -------------------------------------------------------------------------

CZWindowsService::CZWindowsService(const QString& name) : m_name(name.left(255))
{
    g_instance = this;
}

CZWindowsService::~CZWindowsService()
{
    if (g_instance == this)
        g_instance = nullptr;
}

CZWindowsService* CZWindowsService::Instance()
{
    return g_instance;
}

bool CZWindowsService::IsInstalled() const
{
    const QString path = GetSocketPath();
    return !path.isEmpty() && isSocket(path);
}

void CZWindowsService::Run()
{
    DebugMessage(QStringLiteral("Entering CZWindowsService::Run()"));
    while (m_running.load()) {
        DebugMessage(QStringLiteral("Sleeping..."));
        // Fifty steps of 100 ms make the 5000 ms; the flag is read between steps, so a stop takes
        // effect within about 100 ms.
        for (int i = 0; i < 50 && m_running.load(); ++i)
            QThread::msleep(100);
    }
    DebugMessage(QStringLiteral("Leaving CZWindowsService::Run()"));
}

int CZWindowsService::OnInit()
{
    DebugMessage(QStringLiteral("CZWindowsService::OnInit()"));
    return 1;
}

void CZWindowsService::OnStop()
{
    DebugMessage(QStringLiteral("CZWindowsService::OnStop()"));
}

void CZWindowsService::OnInterrogate()
{
    DebugMessage(QStringLiteral("CZWindowsService::OnInterrogate()"));
}

void CZWindowsService::OnPause()
{
    DebugMessage(QStringLiteral("CZWindowsService::OnPause()"));
}

void CZWindowsService::OnContinue()
{
    DebugMessage(QStringLiteral("CZWindowsService::OnContinue()"));
}

void CZWindowsService::OnShutdown()
{
    DebugMessage(QStringLiteral("CZWindowsService::OnShutdown()"));
}

int CZWindowsService::OnUserControl(quint32 code)
{
    DebugMessage(QString::asprintf("CZWindowsService::OnUserControl(%8.8XH)", code));
    return 0;
}

void CZWindowsService::DebugMessage(const QString& text)
{
    if (!m_logSwitch)
        return;
    // Only the low 16 bits of the thread id are shown, so two threads can share a tag. The text is
    // appended after formatting, so a "%" in it stays as it is.
    const auto thread = quintptr(QThread::currentThreadId()) & 0xffff;
    m_log.Log(1, QString::asprintf("[0x%04x]: ", unsigned(thread)) + text);
}

// --- control ---------------------------------------------------------------------------------

CZWindowsServiceControl::CZWindowsServiceControl(quint32) {}

CZWindowsServiceControl::~CZWindowsServiceControl() = default;

bool CZWindowsServiceControl::OpenService(const QString& name, quint32)
{
    // A socket once found stays "open" for the same name without another look; a new name forces a
    // fresh test.
    if (name != m_name)
        m_open = false;
    m_name = name;
    if (!m_open) {
        const QString path = xfServiceSocketPath(name);
        m_open = !path.isEmpty() && isSocket(path);
    }
    return m_open;
}

int CZWindowsServiceControl::QueryStatus()
{
    m_lastQuery = QDateTime::currentSecsSinceEpoch();
    if (!OpenService(m_name)) {
        m_stateText = StateText(m_state);
        return m_state;
    }
    // Only the probe decides here: a socket file whose service has gone is still installed, but
    // gives 1.
    m_state = accepts(xfServiceSocketPath(m_name)) ? 4 : 1;
    m_stateText = StateText(m_state);
    return m_state;
}

QString CZWindowsServiceControl::StateText(int state)
{
    // The numbers are those of the Windows service states. QueryStatus sets only 1 and 4; the
    // initial 0 gets the default text.
    switch (state) {
    case 1: return QStringLiteral("Stopped");
    case 2: return QStringLiteral("Start pending");
    case 3: return QStringLiteral("Stop pending");
    case 4: return QStringLiteral("Running");
    case 5: return QStringLiteral("Continue pending");
    case 6: return QStringLiteral("Pause pending");
    case 7: return QStringLiteral("Paused");
    default: return QStringLiteral("<Unknown>");
    }
}
