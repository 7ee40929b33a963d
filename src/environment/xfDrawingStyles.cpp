/*
 * Keeps the named styles in memory and fills them by laying XML values over a newly built style,
 * so a value applied later replaces an earlier one. The classic route, GetStyle to AddStyle, reads
 * local files only. The host route, DownloadHostStyles, runs four steps that bring a file into the
 * styles folder and then parse the local copy. Both routes store into m_styles, where
 * GetIntegratedStyle picks by name without building anything. The host folder listing is fetched
 * once and shared by the download steps.
 */
#include "environment/xfDrawingStyles.h"
#include "foundation/xfHostInputLimits.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHostListCache.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfHostListXml.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfServerEnvs.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfIFSEntry.h"
#include "host/xfQuovane400Session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace xfHostListXml;

namespace {

const QString kDefaultName = QStringLiteral("DEFAULT");
// The style name of the host default, whose file is "default.xml", not "IP.xml".
const QString kHostDefaultName = QStringLiteral("IP");

QString joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The value elements of an element, in document order, as decimal numbers.
void applyValues(const xmlNode* parent, xfDrawingStyle& style, bool hostFormat)
{
    // Text nodes between the elements are skipped, and an empty element leaves the member as it
    // was. The result of ApplyValue is ignored, so an unknown element name does not stop the rest.
    for (const xmlNode* e = parent->children; e; e = e->next) {
        if (e->type != XML_ELEMENT_NODE)
            continue;
        const QString text = Content(e).trimmed();
        if (text.isEmpty())
            continue;
        style.ApplyValue(Name(e), xfTextToLong(text), hostFormat);
    }
}

// Applies every XFSTYLE of an XFSTYLES file, each followed by Derive.
void applyStylesFile(const QString& path, xfDrawingStyle& style)
{
    // libraryFile answers an empty path for a name it rejects. That and an absent file are normal
    // cases which leave the style unchanged.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    DocPtr doc(xfXmlParseFile(path));
    const xmlNode* root = Root(doc);
    if (!IsElement(root, "XFSTYLES"))
        return;
    for (const xmlNode* s = root->children; s; s = s->next) {
        if (!IsElement(s, "XFSTYLE"))
            continue;
        applyValues(s, style, false);
        // Runs after each XFSTYLE, so the derived members follow the values just read before the
        // next element is applied.
        style.Derive();
    }
}

// The file of a style's library folder; empty when the style's name is not
// a library name (host text never shapes a path raw).
QString libraryFile(const xfDrawingStyle& style, const QString& fileName)
{
    if (!xfIsValidIbmiName(style.m_name))
        return {};
    const QString folder = xfFormatHostListFolder(style.m_name);
    return folder.isEmpty() ? QString() : joinPath(folder, fileName);
}

QString activeInformationSystem()
{
    // The name is empty without an active session job. GetIntegratedStyle then skips the plain
    // system candidate.
    xf400EnvironmentControl* env = xfGetEnvironment();
    return env->m_activeSessionJob ? env->GetInformationSystem() : QString();
}

} // namespace

bool xfDrawingStyles::IsStyleNamePart(const QString& part)
{
    // A leading digit is swapped for "X" before the name check: "01" is tested as "X1". The
    // emptiness test must come first, since at(0) needs a character.
    return !part.isEmpty() && !part.contains(QLatin1Char('.'))
           && (xfIsValidIbmiName(part)
               || (part.at(0) >= QLatin1Char('0') && part.at(0) <= QLatin1Char('9')
                   && xfIsValidIbmiName(QLatin1Char('X') + part.mid(1))));
}

xfDrawingStyle* xfDrawingStyles::FindStyle(const QString& name) const
{
    // The pointer stays good while m_styles grows, because the vector moves the unique_ptrs and
    // not the styles.
    for (const auto& s : m_styles)
        if (s->m_name == name)
            return s.get();
    return nullptr;
}

xfDrawingStyle* xfDrawingStyles::GetStyle(const QString& name)
{
    const QString key = name.isEmpty() ? kDefaultName : name;
    if (xfDrawingStyle* s = FindStyle(key))
        return s;
    // The key is not empty here, so AddStyle stores a style even when no style file exists, and
    // the second search finds it.
    AddStyle(key);
    return FindStyle(key);
}

xfDrawingStyle* xfDrawingStyles::GetIntegratedStyle()
{
    const QString user = xfGetEnvironment()->GetUser();
    const QString system = activeInformationSystem();
    // From most to least specific: user "ANNA" on system "1" tries "ANNA_1", "ANNA", "1", "IP",
    // "DEFAULT". The last is found only if it was built earlier.
    const QString candidates[] = {user + QLatin1Char('_') + system, user, system, kHostDefaultName, kDefaultName};
    for (const QString& c : candidates)
        if (!c.isEmpty())
            if (xfDrawingStyle* s = FindStyle(c))
                return s;
    return nullptr;
}

int xfDrawingStyles::AddStyle(const QString& name)
{
    if (name.isEmpty() || FindStyle(name))
        return 1;
    auto style = std::make_unique<xfDrawingStyle>();
    // The name must be set before the library files are applied, since libraryFile takes the
    // folder from it.
    style->m_name = name;
    ApplyUserStyles(*style);
    ApplyLibraryStyles(*style);
    ApplyUserLibraryStyles(*style);
    m_styles.push_back(std::move(style));
    return 1;
}

void xfDrawingStyles::ApplyUserStyles(xfDrawingStyle& style)
{
    applyStylesFile(joinPath(xfGetEnvironment()->GetUserXmlDirectory(), QStringLiteral("userstyles.xml")), style);
}

void xfDrawingStyles::ApplyLibraryStyles(xfDrawingStyle& style)
{
    applyStylesFile(libraryFile(style, QStringLiteral("styles.xml")), style);
}

void xfDrawingStyles::ApplyUserLibraryStyles(xfDrawingStyle& style)
{
    applyStylesFile(libraryFile(style, QStringLiteral("userlibstyles.xml")), style);
}

bool xfDrawingStyles::LoadHostStyleFile(const QString& path, xfDrawingStyle& style)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Parsed before the style is touched, so a file that fails to parse leaves an existing style
    // intact.
    DocPtr doc(xfXmlParseFile(path));
    if (!doc)
        return false;
    // Nothing resets the style first: a reload lays the user styles and then the host values over
    // what it already holds. A parsed file with another root still returns true, with only the
    // user styles applied.
    ApplyUserStyles(style);
    const xmlNode* root = Root(doc);
    if (IsElement(root, "XFGSTYLE"))
        applyValues(root, style, true);
    return true;
}

QStringList xfDrawingStyles::SystemCodes() const
{
    QStringList codes;
    const xf400EnvironmentControl* env = xfGetEnvironment();
    if (env->m_serverList && env->m_serverList->GetSize() > 0) {
        for (qsizetype i = 0; i < env->m_serverList->GetSize(); ++i)
            codes << env->m_serverList->GetAt(i)->m_code;
        return codes;
    }
    // With no settings stored this yields "1" to "9", each number being its own default.
    for (int n = 1; n <= 9; ++n)
        codes << xfGetProfileString(QString::fromLatin1(xfSettings::kSectionUser),
                                    QString::fromLatin1(xfSettings::kCompanyNumberFmt).arg(n), QString::number(n));
    return codes;
}

void xfDrawingStyles::DownloadStyleFile(const QString& folder, const QString& fileName, xfQuovane400Session& session)
{
    const QString localPath = joinPath(folder, fileName);
    const QString hostPath = kHostFolder + QLatin1Char('/') + fileName;
    if (!m_listingFetched) {
        // Set before the attempt, so a failed listing is not retried by the following files. The
        // listing then stays empty, nothing is downloaded, and local copies still load.
        m_listingFetched = true;
        QString temp;
        xfGetTempFileName(temp, QStringLiteral("@XF"));
        if (!temp.isEmpty()) {
            if (session.GetDirectoryFile(kHostFolder, temp) > 0)
                session.LoadTemplateFileList(temp, m_listing);
            xfRemoveFile(temp, false);
        }
    }
    // A file absent from the listing costs no further host call.
    for (const QString& entry : std::as_const(m_listing)) {
        if (entry != hostPath)
            continue;
        xfIFSFileStatus status;
        if (!session.GetIFSObjectInfo(hostPath, status))
            continue;
        // The test is for equality, not for age: a local copy newer than the host's is fetched
        // again too.
        const QFileInfo local(localPath);
        // Times are compared as modification times, to the second.
        if (local.isFile() && local.lastModified().toSecsSinceEpoch() == status.m_mtime)
            continue;
        const xfHostDownloadLimitScope limit;
        const int got = xfFetchHostList(localPath, [&](const QString& target) {
            return session.GetIFSObject(hostPath, target, 1, 0, 0);
        });
        limit.ReportIfExceeded(hostPath);
        if (got <= 0) {
            xfTrace(QStringLiteral("xfDrawingStyles::DownloadStyleFile %1 not downloaded").arg(hostPath));
            continue;
        }
        QFile file(localPath);
        // ReadWrite opens without truncating, which keeps the downloaded content, and setFileTime
        // needs an open file.
        if (file.open(QIODevice::ReadWrite)) {
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            const QDateTime modified = QDateTime::fromSecsSinceEpoch(status.m_mtime);
            // This stamp is what lets the next call find equal times and skip the download.
            file.setFileTime(modified, QFileDevice::FileModificationTime);
            file.setFileTime(status.m_atime > 0 ? QDateTime::fromSecsSinceEpoch(status.m_atime) : modified,
                             QFileDevice::FileAccessTime);
        }
    }
}

void xfDrawingStyles::loadNamedHostStyle(xfQuovane400Session& session, const QString& name, const QString& fileName)
{
    const QString folder = xfGetEnvironment()->GetStylesDirectory();
    xfGetEnvironment()->EnsureDirectory(folder);
    // Loading goes on whatever the download did, so an earlier local copy still serves.
    DownloadStyleFile(folder, fileName, session);
    xfDrawingStyle* existing = FindStyle(name);
    if (existing) {
        // An existing style whose file fails to load keeps its values.
        LoadHostStyleFile(joinPath(folder, fileName), *existing);
        return;
    }
    auto style = std::make_unique<xfDrawingStyle>();
    style->m_name = name;
    // Dropping a style that did not load lets GetIntegratedStyle fall through to a less specific
    // one.
    if (LoadHostStyleFile(joinPath(folder, fileName), *style))
        m_styles.push_back(std::move(style));
}

void xfDrawingStyles::LoadHostDefaultStyle(xfQuovane400Session& session)
{
    const QString folder = xfGetEnvironment()->GetStylesDirectory();
    xfGetEnvironment()->EnsureDirectory(folder);
    DownloadStyleFile(folder, QStringLiteral("default.xml"), session);
    xfDrawingStyle* style = FindStyle(kHostDefaultName);
    std::unique_ptr<xfDrawingStyle> created;
    if (!style) {
        created = std::make_unique<xfDrawingStyle>();
        style = created.get();
    }
    style->m_name = kHostDefaultName;
    // On failure LoadHostStyleFile returns before applying the user styles, so a new default gets
    // them here. Unlike the other host styles it is kept even without a file.
    if (!LoadHostStyleFile(joinPath(folder, QStringLiteral("default.xml")), *style) && created)
        ApplyUserStyles(*style);
    if (created)
        m_styles.push_back(std::move(created));
}

void xfDrawingStyles::LoadSystemStyles(xfQuovane400Session& session)
{
    for (const QString& code : SystemCodes())
        if (IsStyleNamePart(code))
            loadNamedHostStyle(session, code, code + QStringLiteral(".xml"));
}

void xfDrawingStyles::LoadUserStyle(xfQuovane400Session& session)
{
    const QString user = xfGetEnvironment()->GetUser();
    if (xfIsValidIbmiName(user))
        loadNamedHostStyle(session, user, user + QStringLiteral(".xml"));
}

void xfDrawingStyles::LoadUserSystemStyles(xfQuovane400Session& session)
{
    const QString user = xfGetEnvironment()->GetUser();
    if (!xfIsValidIbmiName(user))
        return;
    for (const QString& code : SystemCodes()) {
        if (!IsStyleNamePart(code))
            continue;
        // Must match the first candidate that GetIntegratedStyle builds.
        const QString name = QStringLiteral("%1_%2").arg(user, code);
        loadNamedHostStyle(session, name, name + QStringLiteral(".xml"));
    }
}

void xfDrawingStyles::DownloadHostStyles(xfQuovane400Session& session)
{
    // Each step fills its own style, so precedence comes from GetIntegratedStyle and not from this
    // order.
    LoadHostDefaultStyle(session);
    LoadSystemStyles(session);
    LoadUserStyle(session);
    LoadUserSystemStyles(session);
}

void xfDrawingStyles::DownloadHostStyles()
{
    std::unique_ptr<xfQuovane400Session> session = xfOpenEnvironmentSession();
    // Without a session the local copies are not loaded either.
    if (!session)
        return;
    DownloadHostStyles(*session);
}

void xfDrawingStyles::CheckLargeIcons()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    std::unique_ptr<xfQuovane400Session> session = xfOpenEnvironmentSession();
    if (!session)
        return;
    xfIFSFileStatus status;
    // When the object is not found, the flag and the setting keep their previous values.
    if (session->GetIFSObjectInfo(QStringLiteral("/quovane400/res/about32.zdf"), status)) {
        env->m_largeIconFlag = 1;
        xfWriteProfileBool(QString::fromLatin1(xfSettings::kSectionUser),
                           QStringLiteral("UseVistaIcons-%1").arg(env->GetHostAndPort()), true);
    }
}
