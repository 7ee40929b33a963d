// IFS uploads, downloads, housekeeping and the transfer agent against the
// real simulator over loopback HTTP.
#include "host/xfQuovane400Session.h"
#include "environment/xfUserProfile.h"
#include "host/xfQuovane400TransferAgent.h"

#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "host/xfXmlHelpers.h"
#include "host/xfSystemCredentials.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Exchanges files with a freshly started simulator process, then checks the result on disk rather
// than trusting return values alone. The simulator's root lies in the ifs folder under data, so a
// host path and its real file can be compared directly, while work holds the local side. IfsTest
// calls the session itself; AgentTest reuses its set-up and puts the transfer agent on top, with a
// profile loader that it can replace. The environment object is shared by the whole process, so
// settings changed in a test must be put back in TearDown.
const QString kUser = QStringLiteral("TESTER");
const QString kPassword = QStringLiteral("Pa55-w0rd!");

// Covers all byte values, 0 and 255 included, so text handling along the way would show up. The
// content differs on each run, so a test must compare with the array it got here and not with a
// stored file.
QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, '\0');
    auto* gen = QRandomGenerator::global();
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(gen->bounded(256));
    return b;
}

class IfsTest : public ::testing::Test
{
protected:
    // The order matters. The folders exist before the simulator is given their parent as --data,
    // the chunk size is saved before a test can change it, and the password is bound last because
    // the port is known only once the simulator runs. If the start fails, Google Test skips the
    // test body but still calls TearDown, which by then has valid values to restore.
    void SetUp() override
    {
        data = makeDataFolder();
        ifs = data + QStringLiteral("/ifs");
        QDir().mkpath(ifs + QStringLiteral("/home/qv"));
        QDir().mkpath(data + QStringLiteral("/uploads"));
        work = qv::test::freshFolder(QStringLiteral("local"));
        xfSetXmlUtf8Mode(1);
        env = xfGetEnvironment();
        savedChunk = env->m_BufferSizeOnPutIFSObjects;
        // The transfer agent asks the user-profile program under the
        // gateway's system user, a setting of the application.
        env->SetApplicationName(QStringLiteral("QUOVANE400"));
        env->SetSystemPassword(QStringLiteral("system"));
        QString error;
        ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--data"), data}, &error)) << error.toStdString();
        xfBindSystemPassword(QStringLiteral("127.0.0.1:%1").arg(sim.port()), true);
    }
    // Undoes what would leak into the next test through process-wide state. The loader reset
    // matters most for AgentTest: its loader captures the fixture, which is destroyed after this
    // call.
    void TearDown() override
    {
        env->m_BufferSizeOnPutIFSObjects = savedChunk;
        env->m_hostTextMode = 0;
        xfSetXmlUtf8Mode(0);
        xfResetTransferAgentProfileLoader();
    }
    // Uses EXPECT because ASSERT returns without a value and so does not compile in a function
    // that returns one. A failed connection is therefore reported, yet the caller still gets a
    // session and carries on.
    std::unique_ptr<xfQuovane400Session> connect()
    {
        auto s = std::make_unique<xfQuovane400Session>();
        s->SetURL(sim.displayUrl());
        s->m_user = kUser;
        s->m_password = kPassword;
        EXPECT_TRUE(s->Connect(0));
        return s;
    }
    // Adds the slash itself, so names come without one. hostFile adds none and needs a host path
    // that starts with a slash.
    QString local(const QString& name) const { return work + QLatin1Char('/') + name; }
    QString hostFile(const QString& hostPath) const { return ifs + hostPath; }

    SimProcess sim;
    QString data, ifs, work;
    xf400EnvironmentControl* env = nullptr;
    // Holds the shared chunk size from before the test; SetUp fills it before anything that can
    // fail.
    int savedChunk = 1;
};

TEST_F(IfsTest, UploadSendsPathBlockThenDataAndDownloadWithDeleteRemovesObject)
{
    // Set before the upload so that the 102400 bytes of payload travel under this chunk size; they
    // must arrive complete and in order all the same.
    env->m_BufferSizeOnPutIFSObjects = 64;
    const QByteArray payload = randomBytes(100 * 1024);
    qv::test::writeFile(local(QStringLiteral("big.bin")), payload);
    auto s = connect();
    const QString hostPath = QStringLiteral("/home/qv/big.bin");
    ASSERT_EQ(1, s->PutFileInIFS(local(QStringLiteral("big.bin")), hostPath, 0));
    EXPECT_EQ(200u, s->GetStatus());

    // Builds the expected header by hand: the 16 characters of the path at offsets 0 to 15, then
    // blanks up to offset 1023. The block is translated in place as a whole, by the same session,
    // so path and padding use the code page of the upload.
    QByteArray block(1024, ' ');
    const QByteArray path = hostPath.toLatin1();
    memcpy(block.data(), path.constData(), size_t(path.size()));
    auto* b = reinterpret_cast<unsigned char*>(block.data());
    s->TranslateToHost(b, b, int(block.size()));
    // last.bin holds the request body as it was received, header included; the stored object
    // checked further down must hold the payload alone.
    const QByteArray received = qv::test::readFile(data + QStringLiteral("/uploads/last.bin"));
    // 1024 + 102400 = 103424 bytes. This is an ASSERT because the checks below read fixed offsets,
    // and at(1023) needs that many bytes.
    ASSERT_EQ(1024 + payload.size(), received.size());
    EXPECT_EQ(block, received.left(1024));
    EXPECT_EQ('\x40', received.at(1023)); // blanks reach the host as EBCDIC blanks
    // Compared inside EXPECT_TRUE, so a mismatch does not print 100 KB of binary data.
    EXPECT_TRUE(received.mid(1024) == payload);
    EXPECT_TRUE(qv::test::readFile(hostFile(hostPath)) == payload);

    // The fourth argument, 1, asks the host to delete the object after the download; the last one,
    // 0, asks for the plain form.
    ASSERT_EQ(1, s->GetIFSObject(hostPath, local(QStringLiteral("back.bin")), 0, 1, 0));
    EXPECT_TRUE(qv::test::readFile(local(QStringLiteral("back.bin"))) == payload);
    EXPECT_FALSE(QFileInfo::exists(hostFile(hostPath)));
}

TEST_F(IfsTest, DownloadsEveryObjectFormIncludingEmptyObjects)
{
    // 13 bytes repeated 5000 times make 65000 bytes, and such repetitive text shrinks strongly in
    // the two compressed forms.
    const QByteArray text = QByteArray("line of text\n").repeated(5000);
    qv::test::writeFile(hostFile(QStringLiteral("/home/qv/text.txt")), text);
    qv::test::writeFile(hostFile(QStringLiteral("/home/qv/empty.txt")), QByteArray());
    auto s = connect();
    // zip is the last argument of GetIFSObject; type is the content type the answer must then
    // carry, which proves that the requested form was really sent.
    struct Case { int zip; const char* type; };
    const Case cases[] = {{0, "application/qv-binary-object"},
                          {1, "application/qv-zipped-object"},
                          {2, "application/qv-deflated-object"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each form writes to its own file, such as text0.txt and text1.txt, so a form that writes
        // nothing cannot pass on the result of an earlier one.
        const QString out = local(QStringLiteral("text%1.txt").arg(c.zip));
        ASSERT_EQ(1, s->GetIFSObject(QStringLiteral("/home/qv/text.txt"), out, 0, 0, c.zip));
        EXPECT_EQ(QString::fromLatin1(c.type), s->GetContentType());
        EXPECT_TRUE(qv::test::readFile(out) == text);
        const QString empty = local(QStringLiteral("empty%1.txt").arg(c.zip));
        ASSERT_EQ(1, s->GetIFSObject(QStringLiteral("/home/qv/empty.txt"), empty, 0, 0, c.zip));
        // Both checks are needed: QFileInfo reports size 0 for a missing file too, so only isFile
        // shows that an empty object still creates a local file.
        EXPECT_TRUE(QFileInfo(empty).isFile());
        EXPECT_EQ(0, QFileInfo(empty).size());
    }
    EXPECT_TRUE(QFileInfo::exists(hostFile(QStringLiteral("/home/qv/text.txt")))); // DELOBJ=NO keeps it
}

TEST_F(IfsTest, AZippedObjectWithABadChecksumFailsAndLeavesLocalFile)
{
    qv::test::writeFile(hostFile(QStringLiteral("/home/qv/text.txt")), QByteArray("line of text\n").repeated(5000));
    auto s = connect();
    const QString out = local(QStringLiteral("kept.txt"));
    qv::test::writeFile(out, "old contents");
    // Arms a fault in the simulator for one GETIFSOBJ request. With count=1 the first download
    // below uses it up, and the same call repeated gets a sound object.
    simtest::HttpRequest fault;
    fault.url = sim.base() + QStringLiteral("/__sim/fault");
    fault.method = "POST";
    fault.body = "count=1&badcrc=1&action=GETIFSOBJ";
    ASSERT_EQ(simtest::http(fault).status, 200);
    EXPECT_EQ(0, s->GetIFSObject(QStringLiteral("/home/qv/text.txt"), out, 0, 0, 1));
    // The old text must survive in full, so a download may not truncate or replace the target
    // before the checksum has been verified.
    EXPECT_EQ(QByteArray("old contents"), qv::test::readFile(out));
    // The repeated call shows that the failure left the session usable and that an existing local
    // file is replaced on success.
    EXPECT_EQ(1, s->GetIFSObject(QStringLiteral("/home/qv/text.txt"), out, 0, 0, 1));
    EXPECT_EQ(QByteArray("line of text\n").repeated(5000), qv::test::readFile(out));
}

TEST_F(IfsTest, AnswerDocumentOrMissingObjectFailsAndLeavesLocalFile)
{
    auto s = connect();
    const QString out = local(QStringLiteral("kept.txt"));
    // Existing content makes damage visible: a failed download that opened the target for writing
    // would leave it empty or changed.
    qv::test::writeFile(out, "old contents");
    // A folder is no object: the gateway answers with a PROGRAMERROR document.
    EXPECT_EQ(0, s->GetIFSObject(QStringLiteral("/home/qv"), out, 0, 0, 0));
    EXPECT_EQ(QByteArray("old contents"), qv::test::readFile(out));
    // Asks for the zipped form, so the missing object is tried both with and without compression.
    EXPECT_EQ(0, s->GetIFSObject(QStringLiteral("/home/qv/none.txt"), out, 0, 0, 1));
    EXPECT_EQ(QByteArray("old contents"), qv::test::readFile(out));
    // Here the local file does not exist beforehand; a failure must not leave an empty one behind
    // either.
    EXPECT_EQ(0, s->GetIFSObject(QStringLiteral("/home/qv/none.txt"), local(QStringLiteral("new.txt")), 0, 0, 0));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("new.txt"))));
    // A name holding "&" stays one value: it smuggles in no DELOBJ parameter.
    EXPECT_EQ(0, s->GetIFSObject(QStringLiteral("/home/qv/a&DELOBJ=YES"), out, 0, 0, 0));
    EXPECT_EQ(QByteArray("old contents"), qv::test::readFile(out));
}

TEST_F(IfsTest, UploadEdgeCases)
{
    auto s = connect();
    qv::test::writeFile(local(QStringLiteral("empty.bin")), QByteArray());
    // With no payload the upload still has its path block to send, so the object is created with 0
    // bytes.
    EXPECT_EQ(1, s->PutFileInIFS(local(QStringLiteral("empty.bin")), QStringLiteral("/home/qv/empty.bin"), 0));
    EXPECT_TRUE(QFileInfo(hostFile(QStringLiteral("/home/qv/empty.bin"))).isFile());
    EXPECT_EQ(0, QFileInfo(hostFile(QStringLiteral("/home/qv/empty.bin"))).size());

    qv::test::writeFile(local(QStringLiteral("x.bin")), "abc");
    // Rejected by the gateway (folder missing): the status tells, the result is 0.
    EXPECT_EQ(0, s->PutFileInIFS(local(QStringLiteral("x.bin")), QStringLiteral("/no/such/x.bin"), 0));
    // The gateway did answer here, so the status is its own 404. The 599 expected further down
    // marks uploads that failed before anything was sent.
    EXPECT_EQ(404u, s->GetStatus());
    // A path escaping the IFS root is refused by the gateway.
    EXPECT_EQ(0, s->PutFileInIFS(local(QStringLiteral("x.bin")), QStringLiteral("/home/../../escape.bin"), 0));
    // The path would climb from ifs/home by two levels into the data folder, so that is where a
    // stray file would appear.
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/escape.bin")));
    // A missing local file or a path longer than the block allows sends nothing.
    EXPECT_EQ(0, s->PutFileInIFS(local(QStringLiteral("missing.bin")), QStringLiteral("/home/qv/m.bin"), 0));
    EXPECT_EQ(599u, s->GetStatus());
    // The slash and 259 letters make 260 characters, one more than the block accepts.
    EXPECT_EQ(0, s->PutFileInIFS(local(QStringLiteral("x.bin")), QLatin1Char('/') + QString(259, QLatin1Char('a')), 0));
    EXPECT_EQ(599u, s->GetStatus());
    // 259 characters still fit the block.
    const QString longName = QStringLiteral("/home/qv/") + QString(259 - 9, QLatin1Char('b'));
    // Guards the arithmetic: 9 characters of folder plus 250 letters are exactly the longest path
    // allowed.
    ASSERT_EQ(259, longName.size());
    // The result is ignored on purpose, since only the request matters here: the block and the
    // three bytes of "abc" make 1027 bytes received.
    s->PutFileInIFS(local(QStringLiteral("x.bin")), longName, 0);
    EXPECT_EQ(1024 + 3, qv::test::readFile(data + QStringLiteral("/uploads/last.bin")).size());
}

TEST_F(IfsTest, ObjectInfoAndHousekeeping)
{
    qv::test::writeFile(hostFile(QStringLiteral("/home/qv/info.txt")), "12345");
    auto s = connect();
    xfIFSFileStatus status;
    ASSERT_TRUE(s->GetIFSObjectInfo(QStringLiteral("/home/qv/info.txt"), status));
    EXPECT_EQ(5, status.m_size);
    EXPECT_EQ(QStringLiteral("/home/qv/info.txt"), status.m_fullName);
    EXPECT_GT(status.m_mtime, 0);
    // A missing object is reported through the return value; the status structure is passed in
    // still filled from the call before.
    EXPECT_FALSE(s->GetIFSObjectInfo(QStringLiteral("/home/qv/none"), status));

    // Two levels are missing, new and deeper, and one call has to create both.
    EXPECT_GT(s->CheckIFSPath(QStringLiteral("/home/qv/new/deeper")), 0);
    EXPECT_TRUE(QFileInfo(hostFile(QStringLiteral("/home/qv/new/deeper"))).isDir());
    EXPECT_GT(s->RemoveIFSObject(QStringLiteral("/home/qv/info.txt")), 0);
    EXPECT_FALSE(QFileInfo::exists(hostFile(QStringLiteral("/home/qv/info.txt"))));
    // The folder still contains deeper, so the removal has to be recursive.
    EXPECT_GT(s->RemoveIFSPath(QStringLiteral("/home/qv/new")), 0);
    EXPECT_FALSE(QFileInfo::exists(hostFile(QStringLiteral("/home/qv/new"))));
    // Nothing outside the root is reachable, not even through a link.
    qv::test::writeFile(data + QStringLiteral("/outside.txt"), "keep");
    QFile::link(data, ifs + QStringLiteral("/link"));
    s->RemoveIFSObject(QStringLiteral("/../outside.txt"));
    s->RemoveIFSObject(QStringLiteral("/link/outside.txt"));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/outside.txt")));
    // Reading through the link has to fail just as deleting does.
    EXPECT_EQ(0, s->GetIFSObject(QStringLiteral("/link/outside.txt"), local(QStringLiteral("o.txt")), 0, 0, 0));
}

TEST_F(IfsTest, DirectoryFileIsTranslatedOnlyWhenHostCodedInHostTextMode)
{
    const QByteArray xml = "<?xml version=\"1.0\"?><DIR/>";
    auto s = connect();
    // The copy shares its data with xml at first; the call to data() detaches it, so the
    // translation in place leaves xml in ASCII for the comparisons.
    QByteArray ebcdic = xml;
    auto* e = reinterpret_cast<unsigned char*>(ebcdic.data());
    s->TranslateToHost(e, e, int(ebcdic.size()));
    qv::test::writeFile(hostFile(QStringLiteral("/home/qv/ascii.xml")), xml);
    qv::test::writeFile(hostFile(QStringLiteral("/home/qv/host.xml")), ebcdic);
    // With the mode on, both files go through the same call, so the choice to translate must come
    // from their content: ascii.xml stays as it is and host.xml becomes readable XML.
    env->m_hostTextMode = 1;
    const QString a = local(QStringLiteral("a.xml"));
    const QString h = local(QStringLiteral("h.xml"));
    EXPECT_GT(s->GetDirectoryFile(QStringLiteral("/home/qv/ascii.xml"), a), 0);
    EXPECT_EQ(xml, qv::test::readFile(a));
    EXPECT_GT(s->GetDirectoryFile(QStringLiteral("/home/qv/host.xml"), h), 0);
    EXPECT_EQ(xml, qv::test::readFile(h));
    // With the mode off, the same host file arrives untranslated and overwrites the readable copy
    // in h.
    env->m_hostTextMode = 0;
    EXPECT_GT(s->GetDirectoryFile(QStringLiteral("/home/qv/host.xml"), h), 0);
    EXPECT_EQ(ebcdic, qv::test::readFile(h));
}

// --- transfer agent -----------------------------------------------------------

class AgentTest : public IfsTest
{
protected:
    // Points the agent directly at the simulator's port. The 0 before the port is the option that
    // GetOption returns.
    void configure(xfQuovane400TransferAgent& agent, const QString& localFile, const QString& remoteFile)
    {
        agent.SetParameters(QStringLiteral("127.0.0.1"), kUser, kPassword, localFile, remoteFile,
                            QStringLiteral("APP"), 0, sim.port(), 0);
    }
    // A profile that redirects to the simulator's port, counted.
    void installRedirectingProfile(int mode)
    {
        // The lambda keeps a pointer to the fixture, so it must be dropped before the fixture
        // goes; the inherited TearDown does that. The mode is copied, so each installed loader
        // keeps its own.
        xfSetTransferAgentProfileLoader([this, mode](const QString&, const QString&, int, const QString&,
                                                     xfTransferAgentProfile& p, int& status) {
            ++profileRequests;
            p.mode = mode;
            p.port = QString::number(sim.port());
            p.scheme = QStringLiteral("N");
            status = 200;
            return true;
        });
    }
    // Counts loader calls since the fixture was created; a test that installs a second loader has
    // to set it back to 0 itself.
    int profileRequests = 0;
};

TEST_F(AgentTest, PreparesThroughTheGatewaysUserProfileProgram)
{
    // The default loader asks the simulator's user-profile program; its demo
    // profile redirects to the simulator's own port over HTTP.
    xfQuovane400TransferAgent agent;
    // Empty file names are enough here, because preparing and testing a connection transfers
    // nothing.
    configure(agent, QString(), QString());
    ASSERT_EQ(1, agent.TestConnection(QStringLiteral("127.0.0.1"), kUser, kPassword));
    EXPECT_TRUE(agent.IsPrepared());
    // Preparation must leave the profile in the shared environment. This is an ASSERT because the
    // next line dereferences it.
    ASSERT_TRUE(env->m_userProfile);
    EXPECT_EQ(env->m_userProfile->XODHTP, QString::number(sim.port()));
}

TEST_F(AgentTest, ListRemoteDirectoryFillsEntries)
{
    // The apostrophe is deliberate: the folder name has to reach the host and be matched there
    // without being cut or altered by quoting.
    const QString folder = QStringLiteral("/home/o'brien");
    QDir().mkpath(hostFile(folder + QStringLiteral("/sub")));
    qv::test::writeFile(hostFile(folder + QStringLiteral("/a.txt")), "hello");
    QDir().mkpath(hostFile(QStringLiteral("/home/empty")));
    xfQuovane400TransferAgent agent;
    configure(agent, QString(), QString());
    xfIFSEntryArray entries;
    ASSERT_TRUE(agent.ListRemoteDirectory(folder, entries));
    // The size is asserted before entries are read by index. The checks also rely on the order,
    // a.txt before sub.
    ASSERT_EQ(2, entries.size());
    EXPECT_EQ(QStringLiteral("a.txt"), entries[0]->m_name);
    EXPECT_EQ(QLatin1Char('F'), entries[0]->m_type);
    EXPECT_EQ(5, entries[0]->m_size);
    EXPECT_GT(entries[0]->m_lastModified, 0);
    EXPECT_EQ(kUser, entries[0]->m_user);
    EXPECT_EQ(QStringLiteral("sub"), entries[1]->m_name);
    EXPECT_EQ(QLatin1Char('D'), entries[1]->m_type);

    // An empty folder and a missing one both give no entries; only the return value tells them
    // apart.
    xfIFSEntryArray none;
    EXPECT_TRUE(agent.ListRemoteDirectory(QStringLiteral("/home/empty"), none));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(agent.ListRemoteDirectory(QStringLiteral("/home/missing"), none));
}

TEST_F(AgentTest, UploadDownloadAndRemove)
{
    const QByteArray payload = randomBytes(5000);
    qv::test::writeFile(local(QStringLiteral("up.bin")), payload);
    xfQuovane400TransferAgent agent;
    configure(agent, local(QStringLiteral("up.bin")), QStringLiteral("/home/agent/new/up.bin"));
    ASSERT_EQ(1, agent.Upload()); // the missing remote folder is made first
    EXPECT_EQ(200, agent.GetLastStatus());
    EXPECT_TRUE(qv::test::readFile(hostFile(QStringLiteral("/home/agent/new/up.bin"))) == payload);

    // SetFiles changes just the pair of files and keeps the connection data, so the same agent
    // goes on. The local folders deep/er do not exist yet and must be created by the download.
    agent.SetFiles(local(QStringLiteral("deep/er/down.bin")), QStringLiteral("/home/agent/new/up.bin"), 0);
    ASSERT_EQ(1, agent.Download());
    EXPECT_TRUE(qv::test::readFile(local(QStringLiteral("deep/er/down.bin"))) == payload);
    // A folder as the local file takes the object's base name.
    agent.SetFiles(work + QLatin1Char('/'), QStringLiteral("/home/agent/new/up.bin"), 0);
    ASSERT_EQ(1, agent.Download());
    EXPECT_TRUE(QFileInfo::exists(local(QStringLiteral("up.bin"))));

    // Acts on the remote file named in the latest SetFiles call.
    EXPECT_TRUE(agent.RemoveRemoteObject());
    EXPECT_FALSE(QFileInfo::exists(hostFile(QStringLiteral("/home/agent/new/up.bin"))));
    EXPECT_EQ(0, agent.Download());
    EXPECT_EQ(200, agent.GetLastStatus()); // answered: the object is missing
}

TEST_F(AgentTest, PreparationFollowsTheProfile)
{
    qv::test::writeFile(local(QStringLiteral("p.bin")), "p");
    installRedirectingProfile(1);
    xfQuovane400TransferAgent agent;
    configure(agent, local(QStringLiteral("p.bin")), QStringLiteral("/home/qv/p.bin"));
    EXPECT_EQ(1, agent.Upload());
    EXPECT_EQ(1, agent.Upload());
    // With mode 1 the agent stays prepared after the first upload, so two uploads cost one profile
    // request.
    EXPECT_EQ(1, profileRequests);
    EXPECT_TRUE(agent.IsPrepared());
    // The port taken from the profile has become part of the host.
    EXPECT_EQ(QStringLiteral("127.0.0.1:%1").arg(sim.port()), agent.GetHost());

    installRedirectingProfile(0);
    // The counter belongs to the fixture and still holds the 1 from the first agent.
    profileRequests = 0;
    xfQuovane400TransferAgent plain;
    configure(plain, local(QStringLiteral("p.bin")), QStringLiteral("/home/qv/p.bin"));
    EXPECT_EQ(1, plain.Upload());
    EXPECT_EQ(1, plain.Upload());
    // With mode 0 the preparation is not kept, so each of the two uploads asks for the profile
    // again, and a remote command is turned down.
    EXPECT_EQ(2, profileRequests);
    EXPECT_FALSE(plain.ExecuteRemoteCommand(QStringLiteral("DLTF FILE(X)")));
}

TEST_F(AgentTest, ConnectionDataRules)
{
    xfQuovane400TransferAgent agent;
    agent.SetParameters(QStringLiteral("h"), kUser, kPassword, QString(), QString(), QString(), 7, 0, 0);
    // Port 0 means not given, and 4400 takes its place.
    EXPECT_EQ(4400, agent.GetPort());
    EXPECT_EQ(7, agent.GetOption());
    // The result is not checked; the test only looks at the address that preparation leaves in the
    // environment.
    agent.PrepareConnection();
    EXPECT_EQ(QStringLiteral("h:4400"), env->GetHostAndPort());
    agent.SetParameters(QStringLiteral("other:5555"), kUser, kPassword, QString(), QString(), QString(), 0, 0, 0);
    agent.PrepareConnection();
    // A port written in the host name wins over the default that port 0 would otherwise bring.
    EXPECT_EQ(QStringLiteral("other:5555"), env->GetHostAndPort());

    // An empty host fails even though the agent still has other:5555 from its parameters; there is
    // no fallback to it.
    EXPECT_EQ(0, agent.TestConnection(QString(), kUser, kPassword));
    xfQuovane400TransferAgent tester;
    tester.SetParameters(QStringLiteral("127.0.0.1"), kUser, kPassword, QString(), QString(), QString(), 0,
                         sim.port(), 0);
    EXPECT_EQ(1, tester.TestConnection(QStringLiteral("127.0.0.1"), kUser, kPassword));
    EXPECT_EQ(QStringLiteral("QUOVANE400"), env->GetSettingsSection());
    EXPECT_EQ(0, tester.TestConnection(QStringLiteral("127.0.0.1"), kUser, QStringLiteral("wrong")));
    // A refused sign-on is told apart from an unreachable host by its status, here the HTTP code
    // 401.
    EXPECT_EQ(401, tester.GetLastStatus());

    EXPECT_EQ(QStringLiteral("b.txt"), xfLocalNameOfHostObject(QStringLiteral("/a/b.txt")));
    // Names that cannot serve as a file give an empty result: joined to a folder, ".." would mean
    // its parent, and a trailing slash leaves no name at all.
    EXPECT_TRUE(xfLocalNameOfHostObject(QStringLiteral("/a/..")).isEmpty());
    EXPECT_TRUE(xfLocalNameOfHostObject(QStringLiteral("/a/")).isEmpty());
}

} // namespace
