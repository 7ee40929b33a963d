/*
 * Loads the signed-on user's host menu through a file cache and carries out the two sign-on steps
 * that depend on the session configuration. loadFromSession is the central path: it asks for the
 * menu header, ReadMenuHeader stores the values, IsCacheCurrent turns them into a cache path and
 * compares times, downloadMenu refreshes the file if needed, and LoadMenuFile parses it into
 * nodes. The header values and m_menuFilePath are the state these steps share, so their order
 * matters. The sign-on functions at the end decide between a direct program start and the menu,
 * then set up the command list and the job name.
 */
#include "bars/core/xfMenuModel.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHostListCache.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfImgTextMap.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "platform/Seams.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

using DocPtr = std::unique_ptr<xmlDoc, xfXmlDocDeleter>;

// Accepts null and nodes that are not elements, so callers can test a node without looking first.
// The comparison is case-sensitive.
bool named(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The first top-level element named XFMDOC.
const xmlNode* menuRoot(xmlDocPtr doc)
{
    // Comments and processing instructions may stand beside the root element, so the top level is
    // walked instead of taking its first node.
    for (const xmlNode* n = doc ? doc->children : nullptr; n; n = n->next)
        if (named(n, "XFMDOC"))
            return n;
    return nullptr;
}

// The value of a header element: its first text child, else its content.
QString headerValue(const xmlNode* element)
{
    for (const xmlNode* n = element->children; n; n = n->next)
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
            return xfXmlGetTextW(n);
    // An element without text gives an empty string that is not null.
    const QString all = xfXmlNodeGetContentW(element);
    return all.isNull() ? QString(QLatin1String("")) : all;
}

// Two digits at `at` as a number; false when they are not digits.
bool twoDigits(const QString& text, qsizetype at, int& value)
{
    bool ok = false;
    // A single "7" converts to a number, which is why the length is tested as well.
    value = text.mid(at, 2).toInt(&ok);
    return ok && text.mid(at, 2).size() == 2;
}

QString menuFolder()
{
    const QString folder = xfGetEnvironment()->GetUserXmlDirectory() + QStringLiteral("/Menu");
    qv::platform::ensurePrivateFolder(folder);
    return folder;
}

// A menu document that arrived whole: well-formed XML with its XFMDOC.
bool isWholeMenuDocument(const QString& path)
{
    // downloadMenu passes this as the acceptance test for a fetched document.
    DocPtr doc(xfXmlParseFile(path));
    return doc && menuRoot(doc.get());
}

// Shared by the two starts that skip the menu: a configured initial program and a menu with a
// single start item.
void markDirectStart(xf400EnvironmentControl& env, xfSessionConfig& config)
{
    env.m_shellFlags[0] = 1; // the start is chosen: a "/C:" command is ignored
    env.m_shellFlags[2] = 1; // the client closes with the program's session
    env.m_shellFlags[1] = 0; // no workspace
    config.QVCPRMPT = 0;
    config.QVSHRCTP = 0;
}

} // namespace

void xfGetLocalMenuPath(QString& path)
{
    path = menuFolder() + QStringLiteral("/menu.xml");
}

bool xfGetFileModifiedTime(const QString& path, qint64& time)
{
    QFile file(path);
    // A file that cannot be opened counts as having no time, so IsCacheCurrent treats it as
    // missing.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    time = QFileInfo(file).lastModified().toSecsSinceEpoch();
    return true;
}

xfMenuModel::xfMenuModel() = default;

xfMenuModel::~xfMenuModel()
{
    DeleteAllNodes();
}

void xfMenuModel::DeleteAllNodes()
{
    // The pointer leads into the tree and would dangle once the nodes are gone. RemoveHead hands
    // out ownership, and dropping its result deletes the node with its subtree.
    m_defaultNode = nullptr;
    while (!m_rootNodes.IsEmpty())
        m_rootNodes.RemoveHead();
}

// Well-formed XML without an XFMDOC still returns 1 and leaves the header members as they were.
int xfMenuModel::ReadMenuHeader(xfQuovane400Session& session)
{
    const QByteArray body = session.GetBody();
    DocPtr doc(xfXmlParseMemory(body.constData(), body.size()));
    if (!doc)
        return 0;
    const xmlNode* root = menuRoot(doc.get());
    if (!root)
        return 1;
    for (const xmlNode* n = root->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        const QString value = headerValue(n);
        // A value that does not arrive keeps what an earlier header set. For USEMNUTREE just a
        // text beginning with a capital N turns the tree off; an empty one turns it on.
        if (named(n, "MNULIB"))
            m_menuLibrary = value;
        else if (named(n, "MNUNAME"))
            m_menuName = value;
        else if (named(n, "COMPID"))
            m_companyId = value;
        else if (named(n, "MNUFDATE"))
            m_fileDate = value;
        else if (named(n, "MNUFTIME"))
            m_fileTime = value;
        else if (named(n, "USEMNUTREE"))
            m_useTree = !value.startsWith(QLatin1Char('N'));
    }
    return 1;
}

// Besides comparing, this sets m_menuFilePath, which downloadMenu and LoadMenuFile use afterwards.
// A 0 can therefore mean two things: path set but file stale, or path cleared because a name was
// refused.
int xfMenuModel::IsCacheCurrent(qint64& hostTime, qint64& fileTime)
{
    hostTime = 0;
    fileTime = QDateTime::currentSecsSinceEpoch();
    // Host text never shapes a local path raw: library and menu name must
    // be IBM i names (the name in any case), else nothing is cached.
    const QString library = m_menuLibrary.trimmed();
    if (!library.isEmpty() && !xfIsValidIbmiName(library.toUpper())) {
        xfTrace(QStringLiteral("menu library refused as a folder name: %1").arg(library));
        // With an empty path both the download and the load do nothing.
        m_menuFilePath.clear();
        return 0;
    }
    QString folder = menuFolder();
    if (!library.isEmpty()) {
        folder += QLatin1Char('/') + library;
        qv::platform::ensurePrivateFolder(folder);
    }
    if (m_menuName.isEmpty())
        return 0;
    if (!xfIsValidIbmiName(m_menuName.trimmed().toUpper())) {
        xfTrace(QStringLiteral("menu name refused as a file name: %1").arg(m_menuName));
        m_menuFilePath.clear();
        return 0;
    }
    // In lower case, "MAIN" and "Main" share one cache file.
    m_menuName = m_menuName.trimmed().toLower();
    m_menuFilePath = QStringLiteral("%1/%2.xml").arg(folder, m_menuName);
    xfGetEnvironment()->m_currentMenuFile = m_menuFilePath;

    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The path is already set here, so a menu without a time stamp is still downloaded; hostTime 0
    // keeps it from being stamped.
    if (m_fileDate.isEmpty() || m_fileTime.isEmpty())
        return 0;
    // Year and month are read from the front, day and second from the end: "240315" with "093005"
    // is 15 March 2024, 09:30:05.
    if (!twoDigits(m_fileDate, 0, year) || !twoDigits(m_fileDate, 2, month)
        || !twoDigits(m_fileDate, m_fileDate.size() - 2, day) || !twoDigits(m_fileTime, 0, hour)
        || !twoDigits(m_fileTime, 2, minute) || !twoDigits(m_fileTime, m_fileTime.size() - 2, second))
        return 0;
    // Values above the range fall back to 1, so month 13 becomes January. Month 0 or 31 February
    // is still refused by isValid below.
    if (month > 12)
        month = 1;
    if (day > 31)
        day = 1;
    const QDateTime host(QDate(2000 + year, month, day), QTime(hour, minute, second), Qt::LocalTime);
    if (!host.isValid())
        return 0;
    // Set before the file is looked at, so that a first download can be stamped too.
    hostTime = host.toSecsSinceEpoch();
    qint64 modified = 0;
    if (!xfGetFileModifiedTime(m_menuFilePath, modified))
        return 0;
    fileTime = modified;
    // Equality, not "at least as new": a host menu put back with an older date is fetched as well.
    return fileTime == hostTime ? 1 : 0;
}

// Existing nodes stay. Loading the same menu twice without DeleteAllNodes leaves two roots, and
// FindDefaultNode then finds nothing.
int xfMenuModel::LoadMenuFile(const QString& path)
{
    if (path.isEmpty())
        return 0;
    DocPtr doc(xfXmlParseFile(path));
    if (!doc)
        return 0;
    if (const xmlNode* root = menuRoot(doc.get()))
        for (const xmlNode* n = root->children; n; n = n->next)
            if (named(n, "XFMNODE"))
                m_rootNodes.Add(std::make_unique<xfMenuNode>())->ReadNodeTree(n);
    return 1;
}

int xfMenuModel::LoadLocalMenu(bool pathOnly)
{
    // The path is set in both cases; a caller can read it with GetMenuFilePath.
    xfGetLocalMenuPath(m_menuFilePath);
    if (pathOnly)
        return -1;
    return LoadMenuFile(m_menuFilePath);
}

void xfMenuModel::downloadMenu(xfQuovane400Session& session, const QString& company, const xfSessionConfig& config,
                               qint64 hostTime)
{
    if (m_menuFilePath.isEmpty())
        return;
    // The request writes to the target it is handed, not directly to the cache path, and
    // isWholeMenuDocument judges the result.
    const int fetched = xfFetchHostList(
        m_menuFilePath,
        [&](const QString& target) { return session.GetUserMenu(config, company, target, m_useTree ? 1 : 0); },
        isWholeMenuDocument);
    // Only a document that replaced the cache carries the host's time; a
    // failed download leaves the old file as not current.
    if (fetched > 0 && hostTime > 0)
        xfSetFileTime(m_menuFilePath, hostTime);
}

int xfMenuModel::loadFromSession(xfQuovane400Session& session, const QString& company,
                                 const xfSessionConfig& config, bool takeCompany, bool force)
{
    if (session.GetMenuInfo(config, company) > 0 && ReadMenuHeader(session)) {
        if (takeCompany && !m_companyId.isEmpty())
            xfGetEnvironment()->SaveInformationSystem(m_companyId, 1);
        qint64 hostTime = 0;
        qint64 fileTime = 0;
        // IsCacheCurrent has to stand first: it builds the path and the host time that the
        // download needs, and with `force` in front it would be skipped.
        if (!IsCacheCurrent(hostTime, fileTime) || force)
            downloadMenu(session, company, config, hostTime);
    }
    // Reached also after a failed request or download, so the file of an earlier run can still
    // supply the menu.
    return LoadMenuFile(m_menuFilePath);
}

// Differs from LoadUserMenuDefault in one point: the company of the header is saved as the
// information system.
int xfMenuModel::LoadUserMenuFromHost(xfQuovane400Session& session, const xfSessionConfig& config)
{
    return loadFromSession(session, QString(), config, true, false);
}

int xfMenuModel::LoadUserMenuDefault(xfQuovane400Session& session, const xfSessionConfig& config)
{
    return loadFromSession(session, QString(), config, false, false);
}

int xfMenuModel::LoadFromHost(const QString& company, const xfSessionConfig& config, bool force)
{
    std::unique_ptr<xfQuovane400Session> session = xfOpenEnvironmentSession();
    // Without a connection the path of the last load is used, which gives 0 if there was none.
    if (!session)
        return LoadMenuFile(m_menuFilePath);
    const int result = loadFromSession(*session, company, config, false, force);
    session->Close();
    return result;
}

xfMenuNode* xfMenuModel::FindDefaultNode()
{
    // Both results are reset, so the search can be repeated after a reload. The returned node
    // belongs to the tree and is valid until DeleteAllNodes.
    m_defaultNode = nullptr;
    m_moreThanOneDefault = false;
    if (m_rootNodes.GetSize() == 1)
        VisitDefaultNode(m_rootNodes.GetAt(0));
    return m_defaultNode;
}

void xfMenuModel::VisitDefaultNode(xfMenuNode* node)
{
    if (!node || m_moreThanOneDefault)
        return;
    // Depth first, without looking below a start item. With two "D" nodes the first is stored, the
    // second clears it again and raises the flag, which ends the loops on all levels.
    if (node->m_kind == QLatin1String("D")) {
        if (!m_defaultNode) {
            m_defaultNode = node;
        } else {
            m_defaultNode = nullptr;
            m_moreThanOneDefault = true;
        }
        return;
    }
    for (int i = 0; i < node->m_children.GetSize() && !m_moreThanOneDefault; ++i)
        VisitDefaultNode(node->m_children.GetAt(i));
}

// ---------------------------------------------------------------------------
// Sign-on steps

int xfLoadUserMenuFromConfig(xfQuovane400Session& session)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    xfSessionConfig& config = xfCurrentSessionConfig();
    // The configuration itself is changed, since the comparisons below are exact and `program`
    // refers to this member.
    config.QVINPR = config.QVINPR.toUpper();
    const QString& program = config.QVINPR;
    // A direct start needs "*SIGNOFF" as the menu and an initial program that does not stand for
    // the menu itself.
    if (config.QVMNUN == QLatin1String("*SIGNOFF") && program != QLatin1String("*NONE")
        && program != QLatin1String(xfMenuModel::kInitialMenuProgram)) {
        markDirectStart(env, config);
        // Library "MYLIB" and program "START" give CALL PGM(MYLIB/START); without a library it is
        // CALL PGM(START). An empty program leaves the start command unchanged.
        if (program == QLatin1String("*SHORTCUT") && !config.QVCMDF.isEmpty())
            env.m_startCommand = config.QVCMDF;
        else if (!program.isEmpty() && !config.QVINPL.isEmpty())
            env.m_startCommand = QStringLiteral("CALL PGM(%1/%2)").arg(config.QVINPL, program);
        else if (!program.isEmpty())
            env.m_startCommand = QStringLiteral("CALL PGM(%1)").arg(program);
        return 1;
    }
    xfTrace(QStringLiteral("xfLoadUserMenu"));
    xfMenuModel model;
    int loaded = 0;
    if (config.QVINFSN)
        loaded = model.LoadUserMenuFromHost(session, config);
    // The second attempt cannot double the tree: a first result of 0 means that no node was added.
    if (!config.QVINFSN || loaded == 0)
        model.LoadUserMenuDefault(session, config);
    if (model.FindDefaultNode()) {
        markDirectStart(env, config);
        if (config.QVSCMDChar != 'Y')
            env.m_commandLoadingSwitch = 1; // the command bars are hidden
    }
    xfTrace(QStringLiteral("xfLoadUserMenu - End"));
    return 1;
}

int xfLoadDictionaryFromConfig(xfQuovane400Session& session)
{
    xfTrace(QStringLiteral("xfLoadDictionary"));
    xf400EnvironmentControl& env = *xfGetEnvironment();
    const xfSessionConfig& config = xfCurrentSessionConfig();
    // The command list is skipped by the cache while the bars are hidden.
    xfLoadHostDictionaries(session);
    // The command list of the configured library is the current one.
    xfGetCommandMap().m_name = config.QVADLIB;
    QString sessionId = config.QVSESI;
    // "ABC*" sets the job name ABC. "*ALL" and a lone "*" leave the job name alone, and the test
    // after the chop also catches "*ALL*".
    if (!sessionId.isEmpty() && sessionId != QLatin1String("*ALL")) {
        if (sessionId.endsWith(QLatin1Char('*')))
            sessionId.chop(1);
        if (!sessionId.isEmpty() && sessionId != QLatin1String("*ALL"))
            env.SetJobName(sessionId);
    }
    xfTrace(QStringLiteral("xfLoadDictionary - End"));
    return 1;
}
