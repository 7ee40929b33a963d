// Object links: their kinds, their cache files and markers, and their
// resolution against the gateway simulator over loopback, the object
// broker's road included.
#include "common/SimHarness.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfXmlCmdLine.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfXmlHelpers.h"
#include "queries/core/xfObjectURL.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <sys/stat.h>

using namespace qv::test;

namespace {

// SetUp hands both to the environment. The password is later searched for as plain bytes in the
// broker's command line, so it has to be a text that would not turn up there by chance.
const QString kUser = QStringLiteral("TESTER");
const QString kPassword = QStringLiteral("Pa55-w0rd!");

// Hidden and system entries are listed as well, which on Unix takes in dot files and links whose
// target is missing. An empty answer therefore means that not even a temporary file was left. The
// order by name lets a whole list be compared at once.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

// Whole seconds, because the tests set the host's times in seconds; a fraction kept by the file
// system would otherwise break an exact comparison.
qint64 mtimeOf(const QString& path)
{
    return QFileInfo(path).lastModified().toSecsSinceEpoch();
}

// Only the permission bits are kept, so the results compare with octal values such as 0600. A path
// that cannot be examined gives -1, which no expected mode can equal.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A link object on a cache folder of its own, without a gateway.
struct OfflineLink
{
    OfflineLink()
    {
        link.m_cacheFolder = freshFolder(QStringLiteral("cache"));
        // The fields are set by hand instead of being read from an environment. The address is a
        // loopback port on which these tests start no server.
        link.m_hostAndPort = QStringLiteral("127.0.0.1:9");
    }
    xfObjectURL link;
};

} // namespace

TEST(ObjectURLKinds, OneTable)
{
    // Neighbouring rows mark the borders between kinds. "/" alone is 0 but "/a" is 1, and the same
    // leading slash gives 5 under /QUOVANE400/IMAGES, in either letter case. "C:\x" is 3 while
    // "C:x", without the backslash, is 0. A bare "LOGO.GIF" is 0 as well: an extension alone
    // decides nothing.
    const struct
    {
        const char* link;
        int kind;
    } cases[] = {
        {"", 0},
        {"www.x", 1},
        {"ftp://x", 2},
        {"file:x", 3},
        {"ifs://x", 11},
        {"mailto:x", 9},
        {"MAILTO://x", 9},
        {"http://x", 1},
        {"HTTPS://x", 1},
        {"notes://x", 4},
        {"exec://x", 6},
        {"exei://x", 7},
        {"exeb://x", 8},
        {"sqli://x", 10},
        {"/", 0},
        {"/a", 1},
        {"\\a", 1},
        {"C:\\x", 3},
        {"C:x", 0},
        {"\\\\srv", 3},
        {"/QUOVANE400/IMAGES/LOGO", 5},
        {"/quovane400/images/logo.gif", 5},
        {"LOGO.GIF", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xfObjectURL::GetURLType(QString::fromLatin1(c.link)), c.kind) << c.link;

    xfObjectURL link;
    QString reference;
    int kind = -1;
    link.GetURLBitmap(QStringLiteral("exec://CALL X"), reference, kind);
    EXPECT_EQ(reference, QStringLiteral("#BMP(2025)"));
    EXPECT_EQ(kind, 6);
    link.GetURLBitmap(QStringLiteral("notes://db"), reference, kind);
    EXPECT_EQ(reference, QStringLiteral("#BMP(2029)"));
}

TEST(ObjectURLResolution, PagesAndQueriesPassAsTheyAre)
{
    // An address ending in .HTM is answered with 3 and a query with 0, yet both hand the address
    // back unchanged as the path, its letter case included. Neither may leave a file in the cache.
    OfflineLink o;
    QString path;
    int kind = 0;
    EXPECT_EQ(o.link.ResolveURL(QStringLiteral("http://example.invalid/doc/index.HTM"), path, kind), 3);
    EXPECT_EQ(path, QStringLiteral("http://example.invalid/doc/index.HTM"));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(o.link.m_resolvedAddress, path);
    // A second object starts without the address the first one resolved. It shares the first one's
    // cache folder, so the single check for emptiness at the end covers both calls.
    xfObjectURL other;
    other.m_cacheFolder = o.link.m_cacheFolder;
    EXPECT_EQ(other.ResolveURL(QStringLiteral("http://example.invalid/cgi?x=1"), path, kind), 0);
    EXPECT_EQ(path, QStringLiteral("http://example.invalid/cgi?x=1"));
    EXPECT_TRUE(entriesOf(o.link.m_cacheFolder).isEmpty());
}

TEST(ObjectURLResolution, CacheNamesAndMarkers)
{
    OfflineLink o;
    QString a;
    QString b;
    // Only the last segment of an address goes into the cache name. Two different places that both
    // end in LOGO.GIF thus share one cache file, and code that reads the cache cannot tell from
    // the name which of them filled it.
    ASSERT_TRUE(o.link.GetCachePath(QStringLiteral("http://host:80/one/LOGO.GIF"), a));
    ASSERT_TRUE(o.link.GetCachePath(QStringLiteral("/QUOVANE400/IMAGES/LOGO.GIF"), b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, o.link.m_cacheFolder + QStringLiteral("/LOGO.GIF"));
    EXPECT_EQ(modeOf(o.link.m_cacheFolder), 0700);

    // With the flag set the extension becomes .TIF while the rest keeps its case, so pic.gif gives
    // pic.TIF. Marker names are put in capitals too and take their suffix after the full name,
    // giving PIC.TIF.req.
    o.link.m_tifFlag = 1;
    QString tif;
    ASSERT_TRUE(o.link.GetCachePath(QStringLiteral("/QUOVANE400/IMAGES/pic.gif"), tif));
    EXPECT_EQ(tif, o.link.m_cacheFolder + QStringLiteral("/pic.TIF"));
    QString marker;
    o.link.BuildMarkerFileName(tif, QStringLiteral(".req"), marker);
    EXPECT_EQ(marker, o.link.m_cacheFolder + QStringLiteral("/PIC.TIF.req"));
    // The marker builder swaps the extension itself. Given the plain pic.gif it still answers
    // PIC.TIF.rdy, so callers arrive at the same marker whether or not they start from a converted
    // cache name.
    o.link.BuildMarkerFileName(o.link.m_cacheFolder + QStringLiteral("/pic.gif"), QStringLiteral(".rdy"), marker);
    EXPECT_EQ(marker, o.link.m_cacheFolder + QStringLiteral("/PIC.TIF.rdy"));

    // Names that are no plain file name are refused, and nothing is written.
    for (const char* bad : {"/a/..", "http://h/a/.", "/a/b/", "C:\\x\\..", "..", "/"}) {
        // The text put in beforehand proves that a refusal clears the path, so a caller that
        // overlooks the false result is not left with an earlier name.
        QString path = QStringLiteral("x");
        EXPECT_FALSE(o.link.GetCachePath(QString::fromLatin1(bad), path)) << bad;
        EXPECT_TRUE(path.isEmpty());
    }
    // A link in the cache is never written through.
    const QString outside = freshFolder(QStringLiteral("outside")) + QStringLiteral("/victim.gif");
    // The link's target is not created here, so a test for existence that follows links would
    // report nothing there. The refusal has to come from looking at the link itself.
    ASSERT_TRUE(QFile::link(outside, o.link.m_cacheFolder + QStringLiteral("/EVIL.PNG")));
    QString evil;
    EXPECT_FALSE(o.link.GetCachePath(QStringLiteral("/x/EVIL.PNG"), evil));
}

TEST(ObjectURLResolution, AReadyMarkerIsConsumed)
{
    OfflineLink o;
    QString cache;
    ASSERT_TRUE(o.link.GetCachePath(QStringLiteral("/QUOVANE400/IMAGES/LOGO.GIF"), cache));
    // The cached file is in place before the request is filed. The answer 2 further down therefore
    // shows that a pending request outweighs a copy already in the cache.
    ASSERT_TRUE(writeFile(cache, "GIF89a"));
    QString request;
    QString ready;
    o.link.BuildMarkerFileName(cache, QStringLiteral(".req"), request);
    o.link.BuildMarkerFileName(cache, QStringLiteral(".rdy"), ready);

    // With only the request marker the object is still pending.
    ASSERT_TRUE(o.link.CreateRequestFile(cache));
    QString local;
    EXPECT_EQ(o.link.CheckCache(cache, local), 2);
    // The marker is empty: its presence is what counts. Finding it turns the answer from 2 to 3,
    // sets m_fresh and removes both markers, so the same notice is not taken twice.
    ASSERT_TRUE(writeFile(ready, QByteArray()));
    EXPECT_EQ(o.link.CheckCache(cache, local), 3);
    EXPECT_EQ(local, cache);
    EXPECT_EQ(o.link.m_fresh, 1);
    EXPECT_FALSE(QFileInfo::exists(request));
    EXPECT_FALSE(QFileInfo::exists(ready));
    // The skip-cache flag reports nothing.
    o.link.m_skipCache = 1;
    EXPECT_EQ(o.link.CheckCache(cache, local), 0);
    EXPECT_EQ(o.link.m_fresh, 0);
}

TEST(ObjectURLResolution, ALinkNamedDotDotWritesNothing)
{
    OfflineLink o;
    o.link.m_program.clear();
    QString path;
    int kind = 0;
    // Joined to the cache folder, a last segment of ".." would name the folder's parent. The same
    // ending is tried behind several prefixes, since each may take its own way through the
    // resolution. What is ruled out is the answer 3; the folder is listed after each link so that
    // a failure names its cause.
    for (const char* link : {"/QUOVANE400/IMAGES/..", "/a/..", "http://127.0.0.1:9/a/..", "ftp://h/..",
                             "file:///tmp/.."}) {
        EXPECT_NE(o.link.ResolveURL(QString::fromLatin1(link), path, kind), 3) << link;
        EXPECT_TRUE(entriesOf(o.link.m_cacheFolder).isEmpty()) << link;
    }
}

TEST(ObjectURLResolution, LocalFilesAsRfc8089Says)
{
    OfflineLink o;
    // This flag keeps GetObjectURL from asking the gateway for a name, so the answers below rest
    // on the local file system.
    o.link.m_noObjectUrl = 1;
    o.link.m_synchronisedImage = 1;
    const QString folder = freshFolder(QStringLiteral("docs"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/MANUALE.PDF"), "%PDF"));
    QString path;
    int kind = 0;
    EXPECT_EQ(o.link.ResolveURL(QStringLiteral("file://") + folder + QStringLiteral("/MANUALE"), path, kind), 3);
    EXPECT_EQ(path, folder + QStringLiteral("/MANUALE.PDF"));
    EXPECT_EQ(kind, 3);
    // Drive letters and network paths keep their kind and find no file.
    for (const char* link : {"C:\\DOCS\\MANUALE.PDF", "\\\\srv\\share\\MANUALE.PDF", "file:C:\\MANUALE.PDF",
                             "file://srv/share/MANUALE.PDF"}) {
        path = QStringLiteral("x");
        EXPECT_EQ(o.link.ResolveURL(QString::fromLatin1(link), path, kind), 0) << link;
        EXPECT_EQ(kind, 3) << link;
    }
}

// --- against the simulator ------------------------------------------------------

namespace {

// Runs each test against a simulator process of its own, with its own data folder and request log.
// Objects placed under "objects" before the start are copied to the "ifs" tree at the first
// request. A test that wants to change the host's copy must therefore send some request first and
// edit the file under "ifs" afterwards.
class ObjectURLSimTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // This mode is set through a free function and outlives the fixture object, so TearDown
        // puts it back to 0 for the tests that follow in the same process.
        xfSetXmlUtf8Mode(1);
        m_data = simtest::makeDataFolder();
        writeFile(m_data + QStringLiteral("/objects/QVPUBLIC/SYNCIMAGES/LOGO.GIF"), "GIF89a-sync");
        writeFile(m_data + QStringLiteral("/objects/QUOVANE400/IMAGES/LOGO.GIF"), "GIF89a-logo");
        writeFile(m_data + QStringLiteral("/objects/QUOVANE400/OBJECTS/MANUALE.PDF"), "%PDF-manual");
        m_log = m_data + QStringLiteral("/requests.log");
        QString error;
        // The port is known only once the simulator runs, so the environment is pointed at it
        // afterwards. A failed start is fatal here, and the test body is then not run.
        ASSERT_TRUE(m_sim.start({QStringLiteral("--data"), m_data, QStringLiteral("--log"), m_log}, &error))
            << error.toStdString();
        m_env->SetHost(QStringLiteral("127.0.0.1"));
        m_env->SetPort(m_sim.port());
        m_env->SetUser(kUser);
        m_env->SetPassword(kPassword);
    }
    void TearDown() override
    {
        xfSetXmlUtf8Mode(0);
        EnvironmentTest::TearDown();
    }

    // The parts are simply joined, so the host path must begin with a slash: "/home/demo/a"
    // becomes "<data>/ifs/home/demo/a".
    QString ifsFile(const QString& hostPath) const { return m_data + QStringLiteral("/ifs") + hostPath; }

    // The object broker's command-line file for `link`, as the environment
    // writes it (its TIF flag too); empty when it could not be written.
    QString writeBrokerCommandFile(const xfObjectURL& link) const
    {
        QString commandFile;
        xfGetTempFileName(commandFile, QStringLiteral("@HP"));
        xfXmlCmdLine line;
        line.AddArgument(QStringLiteral("OBJ"), link.m_link);
        line.AddArgumentA("HOST", link.m_hostAndPort);
        line.AddArgumentA("USR", link.m_user);
        line.AddArgumentA("PWD", link.m_password);
        line.AddArgumentA("LIBRARY", link.m_library);
        line.AddArgument(QStringLiteral("CGI"), link.m_program);
        line.AddArgument(QStringLiteral("CACHE"), link.m_cacheFolder);
        line.AddArgument(QStringLiteral("INST"), m_env->GetInstallDirectory());
        line.AddArgumentA("APP", m_env->GetCurrentApplication());
        // Fixed at "N" because the simulator is reached over plain http.
        line.AddArgumentA("SSL", QStringLiteral("N"));
        line.AddArgumentA("TIF", link.m_tifFlag ? QStringLiteral("Y") : QStringLiteral("N"));
        // Both the temporary name and the saving must have succeeded. Callers have to check for an
        // empty result before starting the broker with it.
        return !commandFile.isEmpty() && line.SaveToFile(commandFile) == 1 ? commandFile : QString();
    }

    // The log grows for as long as the test runs, so this is a total and not the number since the
    // last call. Where earlier steps may have sent the same action, take a count first and compare
    // the difference.
    int count(const QString& action) const { return simtest::countRequests(m_log, action); }

    // The log lines of requests for `path`.
    static QList<QJsonObject> requestsFor(const QString& log, const QString& path)
    {
        QList<QJsonObject> out;
        for (const QJsonObject& line : simtest::readRequestLog(log))
            if (line.value(QStringLiteral("path")).toString() == path)
                out << line;
        return out;
    }

    QString m_data;
    QString m_log;
    simtest::SimProcess m_sim;
};

} // namespace

TEST_F(ObjectURLSimTest, SynchronisedObjectsFollowTheHostTimes)
{
    const QString object = QStringLiteral("/QVPUBLIC/SYNCIMAGES/LOGO.GIF");
    // Each call builds a new link object, so the cache folder is all that carries over from one
    // resolution to the next. With m_httpFirst at 0 the object travels through the GETIFSOINFO and
    // GETIFSOBJ actions that are counted below.
    const auto resolve = [&](QString& path) {
        xfObjectURL link(object, QStringLiteral("QVDEMO"));
        link.m_httpFirst = 0;
        link.m_synchronisedImage = 1;
        int kind = 0;
        const int state = link.ResolveURL(object, path, kind);
        EXPECT_EQ(kind, 1);
        return std::make_pair(state, link.m_fromGateway);
    };
    // The host's copy is older than anything the client writes.
    const QDateTime hostTime = QDateTime::fromSecsSinceEpoch(1700000000);
    {
        // The IFS tree is seeded at the first request.
        QString none;
        // Asking for an object that does not exist seeds the tree without putting LOGO.GIF into
        // the client's cache, so the first real resolution still has to fetch it.
        xfObjectURL probe(QStringLiteral("/QVPUBLIC/SYNCIMAGES/NONE.GIF"), QString());
        probe.m_httpFirst = 0;
        probe.m_synchronisedImage = 1;
        int kind = 0;
        probe.ResolveURL(probe.m_link, none, kind);
        QFile ifs(ifsFile(object));
        // Changing the time needs an open file, and ReadWrite opens it without cutting off its
        // content as WriteOnly would.
        ASSERT_TRUE(ifs.open(QIODevice::ReadWrite));
        ASSERT_TRUE(ifs.setFileTime(hostTime, QFileDevice::FileModificationTime));
    }
    // Taken after the probe, so that whatever the probe asked for does not count in the
    // differences below.
    const int fetchesBefore = count(QStringLiteral("GETIFSOBJ"));

    QString path;
    auto [state, fromGateway] = resolve(path);
    ASSERT_EQ(state, 3);
    EXPECT_EQ(fromGateway, 1);
    EXPECT_EQ(readFile(path), QByteArray("GIF89a-sync"));
    // The cached copy carries the host's time and not that of the download. The next resolution
    // compares these times, so a copy stamped with the local clock would upset the comparison.
    EXPECT_EQ(mtimeOf(path), hostTime.toSecsSinceEpoch());
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(count(QStringLiteral("GETIFSOBJ")), fetchesBefore + 1);

    // The same times: only the times are asked for.
    const int infos = count(QStringLiteral("GETIFSOINFO"));
    std::tie(state, fromGateway) = resolve(path);
    EXPECT_EQ(state, 3);
    // The flag stays 1 although no content was sent this time: a cached copy confirmed by the
    // gateway counts as coming from it.
    EXPECT_EQ(fromGateway, 1);
    EXPECT_EQ(count(QStringLiteral("GETIFSOINFO")), infos + 1);
    EXPECT_EQ(count(QStringLiteral("GETIFSOBJ")), fetchesBefore + 1);

    // A newer host copy is fetched again, with its own times.
    ASSERT_TRUE(writeFile(ifsFile(object), "GIF89a-newer"));
    {
        QFile ifs(ifsFile(object));
        ASSERT_TRUE(ifs.open(QIODevice::ReadWrite));
        ASSERT_TRUE(ifs.setFileTime(hostTime.addSecs(3600), QFileDevice::FileModificationTime));
    }
    std::tie(state, fromGateway) = resolve(path);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(count(QStringLiteral("GETIFSOBJ")), fetchesBefore + 2);
    EXPECT_EQ(readFile(path), QByteArray("GIF89a-newer"));
    EXPECT_EQ(mtimeOf(path), hostTime.toSecsSinceEpoch() + 3600);

    // A newer host copy that cannot be fetched leaves the cached one in use.
    ASSERT_TRUE(writeFile(ifsFile(object), "GIF89a-newest"));
    ASSERT_TRUE(m_sim.setFault("action=GETIFSOBJ&status=500&count=1"));
    std::tie(state, fromGateway) = resolve(path);
    EXPECT_EQ(state, 3);
    // The state is 3 as after a good fetch, so this flag is what tells a caller that the gateway
    // did not supply the copy. The count still rises by one, since the attempt was made.
    EXPECT_EQ(fromGateway, 0);
    EXPECT_EQ(readFile(path), QByteArray("GIF89a-newer"));
    EXPECT_EQ(count(QStringLiteral("GETIFSOBJ")), fetchesBefore + 3);
    // The old file stands alone in the folder: the failed fetch left neither a partial download
    // nor a marker beside it.
    EXPECT_EQ(entriesOf(QFileInfo(path).absolutePath()), QStringList{QStringLiteral("LOGO.GIF")});
}

TEST_F(ObjectURLSimTest, CredentialsGoToTheGatewayAlone)
{
    // Another server on loopback, with a log of its own.
    const QString otherData = simtest::makeDataFolder();
    // The path is the same as on the gateway but the bytes differ, so the content shows which
    // server answered.
    writeFile(otherData + QStringLiteral("/objects/QUOVANE400/IMAGES/LOGO.GIF"), "GIF89a-other");
    const QString otherLog = otherData + QStringLiteral("/requests.log");
    simtest::SimProcess other;
    QString error;
    ASSERT_TRUE(other.start({QStringLiteral("--data"), otherData, QStringLiteral("--log"), otherLog}, &error))
        << error.toStdString();
    const QString otherLogo = QStringLiteral("http://127.0.0.1:%1/QUOVANE400/IMAGES/LOGO.GIF").arg(other.port());
    // The IFS trees are seeded at their first requests.
    simtest::HttpRequest seed;
    seed.url = QStringLiteral("http://127.0.0.1:%1/QUOVANE400/IMAGES/NONE").arg(m_sim.port());
    simtest::http(seed);
    // This must follow the seeding request. The simulator answers a request for MOVED.GIF with a
    // 302 to the address held in the ".moved" file.
    ASSERT_TRUE(writeFile(ifsFile(QStringLiteral("/QUOVANE400/IMAGES/MOVED.GIF.moved")), otherLogo.toUtf8()));

    const auto resolve = [](const QString& address, QString& path) {
        xfObjectURL link(address, QString());
        link.m_synchronisedImage = 1;
        int kind = 0;
        return link.ResolveURL(address, path, kind);
    };
    QString path;
    const QString gatewayLogo = QStringLiteral("http://127.0.0.1:%1/QUOVANE400/IMAGES/LOGO.GIF").arg(m_sim.port());
    ASSERT_EQ(resolve(gatewayLogo, path), 3);
    EXPECT_EQ(readFile(path), QByteArray("GIF89a-logo"));
    QList<QJsonObject> asked = requestsFor(m_log, QStringLiteral("/QUOVANE400/IMAGES/LOGO.GIF"));
    // Exactly one request, and it already carries the user: the client does not try without
    // credentials first.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].value(QStringLiteral("user")).toString(), kUser);

    // Both pictures have the cache name LOGO.GIF, and the gateway's copy is already there. Getting
    // the other server's bytes shows that the cached file was not handed out for a different
    // address.
    ASSERT_EQ(resolve(otherLogo, path), 3);
    EXPECT_EQ(readFile(path), QByteArray("GIF89a-other"));
    asked = requestsFor(otherLog, QStringLiteral("/QUOVANE400/IMAGES/LOGO.GIF"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].value(QStringLiteral("user")).toString().isEmpty());

    // The gateway sends the client on to the other server: the credentials
    // stay behind.
    const QString moved = QStringLiteral("http://127.0.0.1:%1/QUOVANE400/IMAGES/MOVED.GIF").arg(m_sim.port());
    ASSERT_EQ(resolve(moved, path), 3);
    EXPECT_EQ(readFile(path), QByteArray("GIF89a-other"));
    asked = requestsFor(m_log, QStringLiteral("/QUOVANE400/IMAGES/MOVED.GIF"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].value(QStringLiteral("status")).toInt(), 302);
    EXPECT_EQ(asked[0].value(QStringLiteral("user")).toString(), kUser);
    // The other server's second entry is the redirected request. The first came from the direct
    // call above, hence the size of 2 and the index 1.
    asked = requestsFor(otherLog, QStringLiteral("/QUOVANE400/IMAGES/LOGO.GIF"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].value(QStringLiteral("user")).toString().isEmpty());

    // A missing picture leaves nothing behind in the cache.
    const QString cache = m_env->GetObjectsCacheDirectory();
    const QStringList before = entriesOf(cache);
    EXPECT_NE(resolve(QStringLiteral("http://127.0.0.1:%1/QUOVANE400/IMAGES/GONE.GIF").arg(m_sim.port()), path), 3);
    EXPECT_EQ(entriesOf(cache), before);
}

TEST_F(ObjectURLSimTest, TheReservedImageIsAPlaceholder)
{
    const QString object = QStringLiteral("/QUOVANE400/IMAGES/noimg.gif");
    xfObjectURL link(object, QString());
    QString path;
    int kind = 0;
    // No reserved name by default: the picture is asked for.
    link.m_synchronisedImage = 1;
    EXPECT_EQ(link.ResolveURL(object, path, kind), 0);
    EXPECT_EQ(path, QStringLiteral("#BMP(2029)"));
    xfWriteProfileString(QStringLiteral("SezioneApplicazioni"), QStringLiteral("ReservedImageName"),
                         QStringLiteral("NOIMG"));
    // The same link object is used before and after the setting is written, so the name is looked
    // up at each resolution and not kept from construction. NOIMG matches noimg.gif, without
    // regard to case or extension. The log must not grow: the placeholder is answered without a
    // request.
    const int asked = simtest::readRequestLog(m_log).size();
    EXPECT_EQ(link.ResolveURL(object, path, kind), 3);
    EXPECT_EQ(path, QStringLiteral("#BMP(2027)"));
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(simtest::readRequestLog(m_log).size(), asked);
    link.GetURLBitmap(object, path, kind);
    EXPECT_EQ(path, QStringLiteral("#BMP(2027)"));
}

TEST_F(ObjectURLSimTest, NamedObjectsAndUploads)
{
    // A file link that names no local file is looked up on the gateway.
    xfObjectURL link(QStringLiteral("file:///nowhere/MANUALE.PDF"), QStringLiteral("QVDEMO"));
    link.m_synchronisedImage = 1;
    QString path;
    int kind = 0;
    ASSERT_EQ(link.ResolveURL(link.m_link, path, kind), 3);
    EXPECT_EQ(readFile(path), QByteArray("%PDF-manual"));
    EXPECT_EQ(count(QStringLiteral("GETGOBJ")), 1);
    QString address;
    // An unknown name answers -1 with an empty address and a known one 0. A full Windows path is
    // looked up by its last part alone, so C:\DOCS\MANUALE.PDF finds the object called
    // MANUALE.PDF.
    EXPECT_EQ(link.GetObjectURL(QStringLiteral("UNKNOWN.PDF"), address), -1);
    EXPECT_TRUE(address.isEmpty());
    EXPECT_EQ(link.GetObjectURL(QStringLiteral("C:\\DOCS\\MANUALE.PDF"), address), 0);
    EXPECT_EQ(address, QStringLiteral("/QUOVANE400/OBJECTS/MANUALE.PDF"));
    link.m_noObjectUrl = 1;
    EXPECT_EQ(link.GetObjectURL(QStringLiteral("MANUALE.PDF"), address), -1);
    // The three are the resolution above, UNKNOWN.PDF and the Windows path. The call made with
    // m_noObjectUrl set adds none, so its -1 was given without asking the gateway.
    EXPECT_EQ(count(QStringLiteral("GETGOBJ")), 3);

    const QString local = freshFolder(QStringLiteral("up")) + QStringLiteral("/note.txt");
    ASSERT_TRUE(writeFile(local, "uploaded"));
    // The braces matter: with parentheses this line would declare a function instead of an object.
    xfObjectURL upload{QString(), QString()};
    EXPECT_EQ(upload.UploadFile(QStringLiteral("/home/demo/new/note.txt"), local), 3);
    EXPECT_EQ(readFile(ifsFile(QStringLiteral("/home/demo/new/note.txt"))), QByteArray("uploaded"));
    // A path the gateway refuses answers 0.
    EXPECT_EQ(upload.UploadFile(QStringLiteral("/home/../etc/note.txt"), local), 0);
    // Once reduced, this path would still lie in /home/demo, yet it is refused: the ".." itself is
    // enough, wherever it leads.
    EXPECT_EQ(upload.UploadFile(QStringLiteral("/home/demo/x/../note.txt"), local), 0);
}

TEST_F(ObjectURLSimTest, TheObjectBrokerFetchesWhatTheLinkRequested)
{
#ifndef QV_OBJBROKER_PATH
    GTEST_SKIP() << "qv-objbroker is not built";
#else
    // The broker is registered under its component name, where the
    // environment's lookup finds it.
    const QFileInfo program(QStringLiteral(QV_OBJBROKER_PATH));
    qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
    ASSERT_TRUE(machine.createKey(xfGetProductRootPath()));
    ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("QSOBROKER"), program.absolutePath(), program.fileName()));
    QString broker;
    ASSERT_EQ(m_env->GetComponentPath(1, broker, 0), 1);

    const QString object = QStringLiteral("/QUOVANE400/IMAGES/LOGO.GIF");
    xfObjectURL link(object, QStringLiteral("QVDEMO"));
    link.m_httpFirst = 0;
    QString path;
    int kind = 0;
    // Not synchronised: the request is filed for the broker.
    ASSERT_EQ(link.ResolveURL(object, path, kind), 1);
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(path, QStringLiteral("#BMP(2029)"));
    QString cache;
    ASSERT_TRUE(link.GetCachePath(object, cache));
    QString request;
    link.BuildMarkerFileName(cache, QStringLiteral(".req"), request);
    EXPECT_TRUE(QFileInfo::exists(request));
    EXPECT_EQ(count(QStringLiteral("GETIFSOBJ")), 0);
    // Asked again while the request is pending.
    xfObjectURL waiting(object, QStringLiteral("QVDEMO"));
    waiting.m_httpFirst = 0;
    EXPECT_EQ(waiting.ResolveURL(object, path, kind), 2);

    // The broker's command-line file, as the environment writes it.
    const QString commandFile = writeBrokerCommandFile(link);
    ASSERT_FALSE(commandFile.isEmpty());
    // The file holds the user's password, so neither it nor its folder may be open to anyone but
    // the owner.
    EXPECT_EQ(modeOf(commandFile), 0600);
    EXPECT_EQ(modeOf(QFileInfo(commandFile).absolutePath()), 0700);

    QProcess process;
    process.start(broker, {QStringLiteral("/F") + commandFile});
    ASSERT_TRUE(process.waitForStarted());
    // This has to be read between the start and the wait for the end. Once the process is gone so
    // is its /proc entry, and an empty text would pass the check without proving anything.
    const QByteArray commandLine = readFile(QStringLiteral("/proc/%1/cmdline").arg(process.processId()));
    EXPECT_FALSE(commandLine.contains(kPassword.toUtf8()));
    EXPECT_FALSE(process.arguments().join(QLatin1Char(' ')).contains(kPassword));
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    // The broker removes the command file once it has used it, so the password does not stay on
    // disk.
    EXPECT_FALSE(QFileInfo::exists(commandFile));
    EXPECT_EQ(readFile(cache), QByteArray("GIF89a-logo"));
    EXPECT_EQ(count(QStringLiteral("GETIFSOBJ")), 1);

    // The ready marker is consumed and the object taken from the cache.
    xfObjectURL again(object, QStringLiteral("QVDEMO"));
    again.m_httpFirst = 0;
    ASSERT_EQ(again.ResolveURL(object, path, kind), 3);
    EXPECT_EQ(path, cache);
    EXPECT_EQ(again.m_fresh, 1);
    // Only the object is left, so both the request and the ready marker were removed along the
    // way.
    QStringList left = entriesOf(QFileInfo(cache).absolutePath());
    EXPECT_EQ(left, QStringList{QStringLiteral("LOGO.GIF")});

    // A command-line file that others may read is refused and kept.
    QString open;
    xfGetTempFileName(open, QStringLiteral("@HP"));
    ASSERT_TRUE(writeFile(open, "<QVCMDLINE/>"));
    ::chmod(QFile::encodeName(open).constData(), 0644);
    // The exit code 2 and the file still being there set this apart from the normal run, which
    // ends with 0 and deletes its file.
    EXPECT_EQ(QProcess::execute(broker, {QStringLiteral("/F") + open}), 2);
    EXPECT_TRUE(QFileInfo::exists(open));
#endif
}

TEST_F(ObjectURLSimTest, WithTheTifFlagTheBrokerNamesCacheAndMarkerAsTheWaitingClient)
{
#ifndef QV_OBJBROKER_PATH
    GTEST_SKIP() << "qv-objbroker is not built";
#else
    // The client with the TIF flag waits on ".TIF" names; the broker, told
    // the flag, names the cache file and its ready marker the same way.
    const QString object = QStringLiteral("/QUOVANE400/IMAGES/LOGO.GIF");
    xfObjectURL link(object, QStringLiteral("QVDEMO"));
    link.m_httpFirst = 0;
    link.m_tifFlag = 1;
    QString cache;
    // The link is never resolved in this test. A resolution would consume the ready marker, whose
    // presence is the last thing checked.
    ASSERT_TRUE(link.GetCachePath(object, cache));
    EXPECT_TRUE(cache.endsWith(QLatin1String("LOGO.TIF"))) << qPrintable(cache);
    QString ready;
    link.BuildMarkerFileName(cache, QStringLiteral(".rdy"), ready);
    EXPECT_TRUE(ready.endsWith(QLatin1String("LOGO.TIF.rdy"))) << qPrintable(ready);

    const QString commandFile = writeBrokerCommandFile(link);
    ASSERT_FALSE(commandFile.isEmpty());
    QProcess process;
    process.start(QStringLiteral(QV_OBJBROKER_PATH), {QStringLiteral("/F") + commandFile});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    // Only the name changes to .TIF; the content is still the GIF data, byte for byte as the host
    // holds it.
    EXPECT_EQ(readFile(cache), QByteArray("GIF89a-logo"));
    EXPECT_TRUE(QFileInfo::exists(ready)) << qPrintable(entriesOf(QFileInfo(cache).absolutePath()).join(u' '));
#endif
}
