/*
 * Carries out single operations on a gateway host: upload, download, removal, directory listing, a
 * remote command and a connection test. An operation first prepares the connection, which asks a
 * replaceable profile loader for the port and scheme and writes the outcome into the shared
 * environment. It then opens a session of its own, whose URL is read back from that environment,
 * so preparation has to come before opening. The session's HTTP status is copied to m_lastStatus
 * before the session is destroyed. A successful preparation is reused until the host or user
 * changes or SetConnection is called.
 */
#include "host/xfQuovane400TransferAgent.h"

#include "environment/xfUserProfile.h"
#include "host/xfUserProfileRequest.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"

#include <QDir>
#include <QFileInfo>

#include <libxml/tree.h>

namespace {

// Used when the caller passes port 0 and when the profile answer has no usable port.
constexpr int kDefaultPort = 4400;
// ACTION of the gateway's command program, which runs one CL command.

// The user-profile program's answer, loaded into the environment's
// user-profile record; the profile mode is the answer's action code.
bool loadProfileFromGateway(const QString& hostAndPort, const QString& user, int ssl, const QString& profileFile,
                            xfTransferAgentProfile& profile, int& status)
{
    long httpStatus = 0;
    const int fetched = xf400GetUserProfile(hostAndPort, user, profileFile, httpStatus, ssl);
    // Handed back before the failure test, so the caller can record the HTTP status of a failed
    // request too.
    status = int(httpStatus);
    if (fetched <= 0)
        return false; // a file left by an earlier request is no answer
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The record is created on first need and reused afterwards; it belongs to the environment, so
    // other users of the environment see the newly loaded values.
    if (!env->m_userProfile)
        env->m_userProfile = std::make_shared<xfUserProfile>();
    xfUserProfile& record = *env->m_userProfile;
    record.SetFilePath(profileFile);
    record.LoadXmlFile(0);
    profile.mode = record.Answer().m_actionCode;
    profile.port = record.XODHTP;
    profile.scheme = record.XODSSL;
    return true;
}

// Returns a reference to one function-local static, so replacing the loader affects all agents in
// the process, not just one.
xfTransferAgentProfileLoader& profileLoader()
{
    static xfTransferAgentProfileLoader loader = loadProfileFromGateway;
    return loader;
}

// found tells a missing attribute from one that is present but empty; both give an empty text.
// xmlGetProp returns an allocated copy, which is freed once the text has been converted.
QString attribute(xmlNodePtr node, const char* name, bool* found)
{
    xmlChar* raw = xmlGetProp(node, BAD_CAST name);
    *found = raw != nullptr;
    if (!raw)
        return QString();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(raw));
    xmlFree(raw);
    return text;
}

} // namespace

void xfSetTransferAgentProfileLoader(xfTransferAgentProfileLoader loader)
{
    profileLoader() = std::move(loader);
}

void xfResetTransferAgentProfileLoader()
{
    profileLoader() = loadProfileFromGateway;
}

// Keeps what follows the last slash, backslash or colon: in "/home/a/report.txt" the last cut is
// at 7, so mid(8) gives "report.txt". Without a separator the cut is -1 and the whole name stays.
// A null string means that no usable name is left, as with "/home/a/".
QString xfLocalNameOfHostObject(const QString& hostName)
{
    QString name = hostName;
    const qsizetype cut = qMax(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))),
                               name.lastIndexOf(QLatin1Char(':')));
    name = name.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return QString();
    return name;
}

void xfQuovane400TransferAgent::SetParameters(const QString& host, const QString& user, const QString& password,
                                               const QString& localFile, const QString& remoteFile,
                                               const QString& applicationName, int option, int port, int ssl)
{
    // PrepareConnection rewrites m_host with the port, so passing "sys1" again after it became
    // "sys1:4400" counts as a change and asks for the profile once more.
    if (host != m_host || user != m_user)
        m_prepared = 0;
    m_host = host.isNull() ? QString(QLatin1String("")) : host;
    m_user = user.isNull() ? QString(QLatin1String("")) : user;
    m_password = password.isNull() ? QString(QLatin1String("")) : password;
    m_localFile = localFile.isNull() ? QString(QLatin1String("")) : localFile;
    m_remoteFile = remoteFile.isNull() ? QString(QLatin1String("")) : remoteFile;
    m_applicationName = applicationName.isNull() ? QString(QLatin1String("")) : applicationName;
    m_option = option;
    m_port = port == 0 ? kDefaultPort : port;
    m_ssl = ssl;
}

void xfQuovane400TransferAgent::SetConnection(const QString& host, const QString& user, const QString& password,
                                               const QString& applicationName, int port)
{
    m_host = host;
    m_user = user;
    m_password = password;
    m_applicationName = applicationName;
    m_port = port == 0 ? kDefaultPort : port;
    // Cleared even when the values are the same, so the next operation asks for the profile again.
    m_prepared = 0;
}

// Leaves m_prepared alone, so several files can be transferred in turn over one prepared
// connection.
void xfQuovane400TransferAgent::SetFiles(const QString& localFile, const QString& remoteFile, int option)
{
    m_localFile = localFile;
    m_remoteFile = remoteFile;
    m_option = option;
}

void xfQuovane400TransferAgent::PrepareConnection()
{
    if (m_prepared)
        return;
    // A port inside the host text wins over m_port for the profile request: "sys1:5000" is used as
    // it is, while "sys1" with port 4400 becomes "sys1:4400". hostPart is "sys1" in both cases.
    const QString hostPart = m_host.section(QLatin1Char(':'), 0, 0);
    const QString hostAndPort = m_host.contains(QLatin1Char(':'))
                                    ? m_host
                                    : QStringLiteral("%1:%2").arg(hostPart).arg(m_port);
    xf400EnvironmentControl* env = xfGetEnvironment();
    env->SetHost(hostAndPort);
    env->SetUser(m_user);
    env->SetApplicationName(m_applicationName);
    m_lastStatus = 0;
    const QString profileFile = QDir(env->GetTempDirectory()).filePath(QStringLiteral("usrprf.xml"));

    xfTransferAgentProfile profile;
    const auto& loader = profileLoader();
    if (!hostPart.isEmpty() && !m_user.isEmpty() && loader) {
        int status = 0;
        // Clearing the mode keeps a profile that was only partly filled in from passing the test
        // for 1 below.
        if (!loader(hostAndPort, m_user, m_ssl, profileFile, profile, status))
            profile.mode = 0;
        m_lastStatus = status;
    }
    if (profile.mode != 1)
        return; // stays unprepared; the next operation asks again

    bool ok = false;
    // The answer's port replaces the one used for the request: "sys1:5000" with an answer of 4410
    // ends as "sys1:4410". Text that is no number, or 0, gives the default port.
    const int port = profile.port.trimmed().toInt(&ok);
    m_port = ok && port != 0 ? port : kDefaultPort;
    m_host = QStringLiteral("%1:%2").arg(hostPart).arg(m_port);
    // An answer may switch the connection to HTTPS, never back to HTTP.
    if (profile.scheme == QLatin1String("S"))
        m_ssl = 1;
    // The environment still holds the address used for the profile request; it needs the final
    // values because OpenSession takes its base URL from there.
    env->SetSSL(m_ssl);
    env->SetHost(m_host);
    env->SetPort(m_port);
    env->SetPassword(m_password);
    m_prepared = 1;
}

std::unique_ptr<xfQuovane400Session> xfQuovane400TransferAgent::NewSession() const
{
    return std::make_unique<xfQuovane400Session>(QString::fromLatin1(xfDefaultSessionAgent), 0);
}

// The caller owns the session. Null means that Connect failed, and the status has then already
// been kept, since the session is gone after the return.
std::unique_ptr<xfQuovane400Session> xfQuovane400TransferAgent::OpenSession()
{
    auto session = NewSession();
    session->SetURL(xfGetEnvironment()->GetBaseUrl());
    session->m_user = m_user;
    session->m_password = m_password;
    session->SetSSL(m_ssl);
    if (!session->Connect(0)) {
        KeepStatus(*session);
        return nullptr;
    }
    return session;
}

void xfQuovane400TransferAgent::KeepStatus(const xfQuovane400Session& session)
{
    m_lastStatus = int(session.GetStatus());
}

int xfQuovane400TransferAgent::Upload()
{
    PrepareConnection();
    // Keeps the trailing slash: "/home/a/x.txt" gives "/home/a/". A name without a slash gives an
    // empty folder, because -1 + 1 is 0.
    const QString remoteFolder = m_remoteFile.left(m_remoteFile.lastIndexOf(QLatin1Char('/')) + 1);
    auto session = OpenSession();
    if (!session)
        return 0;
    // PutFileInIFS translates its path block with the session's code page table, so the page is
    // selected before the upload.
    session->SelectCodePage(8);
    // The steps stop at the first failure, so the status kept below belongs to the last step that
    // ran. The final 0 sends the file bytes untranslated.
    const bool ok = session->SendIdle() > 0 && session->CheckIFSPath(remoteFolder) != 0
                    && session->PutFileInIFS(m_localFile, m_remoteFile, 0) == 1;
    KeepStatus(*session);
    return ok ? 1 : 0;
}

int xfQuovane400TransferAgent::Download()
{
    PrepareConnection();
    QString local = m_localFile;
    // A folder as the local file takes the object's own name, cut to its
    // base name so that the host cannot steer the path.
    if (local.endsWith(QLatin1Char('/')) || QFileInfo(local).isDir()) {
        const QString name = xfLocalNameOfHostObject(m_remoteFile);
        if (name.isEmpty()) {
            xfTrace(QStringLiteral("Download refused: no local name for %1").arg(m_remoteFile));
            return 0;
        }
        local = QDir(local).filePath(name);
    }
    // Tested on the final path, after a folder has been completed with the object's name, so a
    // link inside that folder is refused too.
    if (local.isEmpty() || QFileInfo(local).isSymLink()) {
        xfTrace(QStringLiteral("Download refused: %1").arg(local));
        return 0;
    }
    const QString folder = QFileInfo(local).absolutePath();
    QDir().mkpath(folder);
    auto session = OpenSession();
    if (!session)
        return 0;
    // The three zeros ask for no translation, leave the object on the host and request it
    // unzipped.
    const int result = session->GetIFSObject(m_remoteFile, local, 0, 0, 0);
    KeepStatus(*session);
    return result == 1 ? 1 : 0;
}

bool xfQuovane400TransferAgent::RemoveRemoteObject()
{
    PrepareConnection();
    auto session = OpenSession();
    if (!session)
        return false;
    const int result = session->RemoveIFSObject(m_remoteFile);
    KeepStatus(*session);
    return result != 0;
}

bool xfQuovane400TransferAgent::ExecuteRemoteCommand(const QString& command)
{
    PrepareConnection();
    // Stops here without an accepted profile, so the command is not sent to the host.
    if (!m_prepared)
        return false;
    auto session = OpenSession();
    if (!session)
        return false;
    const bool ok = session->ExecuteRemote(command) == xfActionProceed;
    KeepStatus(*session);
    return ok;
}

bool xfQuovane400TransferAgent::ListRemoteDirectory(const QString& path, xfIFSEntryArray& entries)
{
    PrepareConnection();
    // The path sits inside a quoted CL literal: every apostrophe doubled.
    QString quoted = path;
    // A path such as /home/o'neil becomes /home/o''neil, which CL reads as one apostrophe inside
    // the literal.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString command = QStringLiteral("CALL QVGDIRLST PARM('%1')").arg(quoted);
    auto session = OpenSession();
    if (!session)
        return false;
    const bool sent = session->ExecuteCommand(command, QString()) != 0;
    KeepStatus(*session);
    if (!sent)
        return false;
    xfQuovane400Response response;
    const QByteArray body = session->GetBody();
    if (response.DecodeHostResponseBuffer(body.constData(), body.size()) != xfActionProceed
        || !response.m_dataElement)
        return false;
    // The first element below the data element is the list, and its child elements are the
    // entries. Text nodes such as whitespace between tags are skipped in both loops. The nodes are
    // reached through response, which has to stay alive until the loops end.
    xmlNodePtr list = nullptr;
    for (xmlNodePtr n = response.m_dataElement->children; n && !list; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            list = n;
    for (xmlNodePtr n = list ? list->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        auto entry = std::make_shared<xfIFSEntry>();
        bool found = false;
        QString text = attribute(n, "Name", &found);
        if (found)
            entry->m_name = text;
        text = attribute(n, "Type", &found);
        // at(0) needs at least one character, so an empty Type leaves the entry's type as it was
        // constructed.
        if (found && !text.isEmpty())
            entry->m_type = text.at(0);
        text = attribute(n, "Size", &found);
        if (found)
            entry->m_size = text.trimmed().toLongLong();
        text = attribute(n, "LastModified", &found);
        if (found)
            entry->m_lastModified = text.trimmed().toLongLong();
        text = attribute(n, "User", &found);
        if (found)
            entry->m_user = text;
        // Entries are added to what the caller's array already holds; it is not cleared here. An
        // answer without entries still returns true.
        entries.append(entry);
    }
    return true;
}

int xfQuovane400TransferAgent::TestConnection(const QString& host, const QString& user, const QString& password)
{
    if (host.isEmpty() || user.isEmpty())
        return 0;
    // Overwrites the agent's own settings: the file names become empty and the option 0, so
    // SetFiles is needed before a later transfer. Port and SSL keep their current values.
    SetParameters(host, user, password, QString(), QString(), QStringLiteral("QUOVANE400"), 0, m_port, m_ssl);
    PrepareConnection();
    auto session = OpenSession();
    if (!session)
        return 0;
    const int ok = session->SendIdle() > 0 ? 1 : 0;
    KeepStatus(*session);
    return ok;
}
