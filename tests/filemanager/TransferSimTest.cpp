// The file manager's transfer session and agent against the simulator:
// the object forms of a download, the upload body, progress, re-logon, and
// the monitor that passes the events on.
#include "FileManagerSimFixture.h"

#include "filemanager/core/CZQDFileMonitor.h"
#include "filemanager/core/CxfQFMTAgent.h"
#include "filemanager/core/CxfQFMTSession.h"

#include <QFileInfo>
#include <QSet>

using namespace fmtest;

namespace {

// Every event as a line: "download start <local> <remote>", "down 1024", ...
class RecordingHandler : public CxfQFMTSessionEventHandler
{
public:
    // Start and end events share one list, so their order can be compared exactly; the progress
    // totals go to lists of their own because the number of steps may vary.
    void OnDownloadStart(const QString& l, const QString& r) override { lines << "download start " + l + " " + r; }
    void OnDownloadProgress(qint64 n) override { down << n; }
    void OnDownloadEnd(const QString& l, const QString& r) override { lines << "download end " + l + " " + r; }
    void OnUploadStart(const QString& l, const QString& r) override { lines << "upload start " + l + " " + r; }
    void OnUploadProgress(qint64 n) override { up << n; }
    void OnUploadEnd(const QString& l, const QString& r) override { lines << "upload end " + l + " " + r; }
    QStringList lines;
    QList<qint64> down, up;
};

// Makes a reproducible pattern that includes zero bytes and bytes above 127. Since 131 is odd,
// every full run of 256 bytes holds each byte value once: the content starts 7, 138, 13, the last
// from (2 * 131 + 7) % 256.
QByteArray bytesOf(qsizetype n)
{
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char((i * 131 + 7) % 256);
    return b;
}

// Holds when the totals rise strictly and end at last: 1024, 2048, 2500 passes for 2500, while a
// repeated total or an empty list fails.
bool runningTotals(const QList<qint64>& totals, qint64 last)
{
    for (qsizetype i = 1; i < totals.size(); ++i)
        if (totals[i] <= totals[i - 1])
            return false;
    return !totals.isEmpty() && totals.last() == last;
}

class TransferTest : public FileManagerSimTest
{
protected:
    // Sets the address, the credentials and the event handler before logging on, so that Connect
    // already has them. The check is EXPECT_TRUE because ASSERT_TRUE returns without a value and
    // can't be used in a function that returns one.
    std::unique_ptr<CxfQFMTSession> connect()
    {
        auto s = std::make_unique<CxfQFMTSession>();
        s->SetURL(sim.displayUrl());
        s->m_user = kUser;
        s->m_password = kPassword;
        s->SetEventHandler(&handler);
        EXPECT_TRUE(s->Connect(0));
        return s;
    }
    // The session gets a plain pointer to this member. Sessions are locals of the test body and go
    // before the fixture does, so the pointer stays valid; the lists keep growing over all
    // transfers of one test.
    RecordingHandler handler;
};

TEST_F(TransferTest, DownloadsTheObjectFormsWithProgress)
{
    const QByteArray payload = bytesOf(300 * 1024);
    hostWrite(QStringLiteral("/home/qv/big.bin"), payload);
    auto s = connect();
    ASSERT_EQ(1, s->GetIFSObject(QStringLiteral("/home/qv/big.bin"), local(QStringLiteral("big.bin")), 0, 0, 0));
    EXPECT_TRUE(qv::test::readFile(local(QStringLiteral("big.bin"))) == payload);
    // Only rising totals that end at 307200 are required, not a fixed number of steps; the count
    // is printed on failure.
    EXPECT_TRUE(runningTotals(handler.down, payload.size())) << handler.down.size();
    EXPECT_EQ((QStringList{"download start " + local(QStringLiteral("big.bin")) + " /home/qv/big.bin",
                           "download end " + local(QStringLiteral("big.bin")) + " /home/qv/big.bin"}),
              handler.lines);

    // A zipped answer (written by another ZIP writer) gives its first entry.
    hostWrite(QStringLiteral("/home/qv/z.zip"),
              qv::test::readFile(qv::test::fixturePath(QStringLiteral("filemanager/two-entries.zip"))));
    ASSERT_TRUE(sim.setFault("count=1&action=GETIFSOBJ&type=application/qv-zipped-object"));
    // Without the clear, the totals of the first download would satisfy the check for an empty
    // list below.
    handler.down.clear();
    ASSERT_EQ(1, s->GetIFSObject(QStringLiteral("/home/qv/z.zip"), local(QStringLiteral("z.txt")), 0, 0, 0));
    // 34 bytes times 40, so the last progress total must be 1360.
    const QByteArray first = QByteArray("First entry of the zipped object.\n").repeated(40);
    EXPECT_EQ(first, qv::test::readFile(local(QStringLiteral("z.txt"))));
    ASSERT_FALSE(handler.down.isEmpty());
    EXPECT_EQ(first.size(), handler.down.last()); // the unpacked size ends the progress

    // A missing object: 0 and no file; an existing local file stays as it was.
    EXPECT_EQ(0, s->GetIFSObject(QStringLiteral("/home/qv/none"), local(QStringLiteral("none")), 0, 0, 0));
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("none"))));
    EXPECT_EQ(0, s->GetIFSObject(QStringLiteral("/home/qv/none"), local(QStringLiteral("z.txt")), 0, 0, 0));
    EXPECT_EQ(first, qv::test::readFile(local(QStringLiteral("z.txt"))));
    // A path with the query's own characters reaches the gateway as one value.
    hostWrite(QStringLiteral("/home/qv/a&b#c%d.txt"), "odd");
    ASSERT_EQ(1, s->GetIFSObject(QStringLiteral("/home/qv/a&b#c%d.txt"), local(QStringLiteral("odd")), 0, 0, 0));
    EXPECT_EQ(QByteArray("odd"), qv::test::readFile(local(QStringLiteral("odd"))));
}

TEST_F(TransferTest, UploadBodyIsTheTranslatedPathBlockThenTheFileInPieces)
{
    const QByteArray payload = bytesOf(2500);
    qv::test::writeFile(local(QStringLiteral("up.bin")), payload);
    const QString hostPath = QStringLiteral("/home/qv/a!#@[].txt");
    QDir().mkpath(hostFile(QStringLiteral("/home/qv")));
    auto s = connect();
    ASSERT_EQ(1, s->PutFileInIFS(local(QStringLiteral("up.bin")), hostPath, 0));
    // The totals count file bytes only and step by 1024; with the path block included the last one
    // would be 3524.
    EXPECT_EQ((QList<qint64>{1024, 2048, 2500}), handler.up);
    EXPECT_EQ((QStringList{"upload start " + local(QStringLiteral("up.bin")) + " " + hostPath,
                           "upload end " + local(QStringLiteral("up.bin")) + " " + hostPath}),
              handler.lines);

    // The path block, byte for byte, in the host's CCSID 280 layout.
    const QHash<char, unsigned char> ebcdic{{'/', 0x61}, {'h', 0x88}, {'o', 0x96}, {'m', 0x94}, {'e', 0x85},
                                            {'q', 0x98}, {'v', 0xA5}, {'a', 0x81}, {'!', 0x4F}, {'#', 0xB1},
                                            {'@', 0xB5}, {'[', 0x90}, {']', 0x51}, {'.', 0x4B}, {'t', 0xA3},
                                            {'x', 0xA7}, {' ', 0x40}};
    // The 19 path characters fill the front and 0x40, the EBCDIC space, pads the other 1005 bytes.
    QByteArray block(1024, '\x40');
    const QByteArray path = hostPath.toLatin1();
    // value() yields 0 for a character the table lacks, so a new character in hostPath needs an
    // entry in ebcdic too.
    for (qsizetype i = 0; i < path.size(); ++i)
        block[i] = char(ebcdic.value(path.at(i)));
    const QByteArray received = qv::test::readFile(data + QStringLiteral("/uploads/last.bin"));
    ASSERT_EQ(1024 + payload.size(), received.size());
    EXPECT_EQ(block.toHex(), received.left(1024).toHex());
    EXPECT_TRUE(received.mid(1024) == payload); // the content goes untranslated

    // The host table is a permutation of the byte values.
    QSet<unsigned char> values;
    // The set drops duplicates, so 256 members mean that no two entries translate to the same
    // byte.
    for (unsigned char v : CxfQFMTSession::HostTable())
        values.insert(v);
    EXPECT_EQ(256, values.size());

    // An empty or missing file sends nothing.
    qv::test::writeFile(local(QStringLiteral("empty")), QByteArray());
    // Reading the request log also empties it, so the check below sees only what the two failing
    // uploads send.
    requests();
    EXPECT_EQ(0, s->PutFileInIFS(local(QStringLiteral("empty")), QStringLiteral("/home/qv/empty"), 0));
    EXPECT_EQ(0, s->PutFileInIFS(local(QStringLiteral("missing")), QStringLiteral("/home/qv/missing"), 0));
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(TransferTest, OneUnauthorizedAnswerIsAnsweredByOneReLogon)
{
    hostWrite(QStringLiteral("/home/qv/r.txt"), "again");
    auto s = connect();
    ASSERT_GT(s->SendIdle(), 0);
    requests();
    // The first request is answered 401; the session logs on again and repeats it, which gives two
    // logged downloads and success.
    ASSERT_TRUE(sim.setFault("count=1&status=401&action=GETIFSOBJ"));
    EXPECT_EQ(1, s->GetIFSObject(QStringLiteral("/home/qv/r.txt"), local(QStringLiteral("r1")), 0, 0, 0));
    EXPECT_EQ((QStringList{"GETIFSOBJ /home/qv/r.txt", "GETIFSOBJ /home/qv/r.txt"}), requests());
    // With both the request and its repeat refused, the session gives up: no third request is made
    // and no local file is left.
    ASSERT_TRUE(sim.setFault("count=2&status=401&action=GETIFSOBJ"));
    EXPECT_EQ(0, s->GetIFSObject(QStringLiteral("/home/qv/r.txt"), local(QStringLiteral("r2")), 0, 0, 0));
    EXPECT_EQ((QStringList{"GETIFSOBJ /home/qv/r.txt", "GETIFSOBJ /home/qv/r.txt"}), requests());
    EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("r2"))));
}

// A listener that keeps every status it is told.
class StatusListener : public CZQDFileMonitorListener
{
public:
    void OnFileStatus(const xfFileStatus& status) override { statuses << status; }
    QList<xfFileStatus> statuses;
};

TEST_F(TransferTest, TheAgentReportsToItsMonitorAndMakesTheLocalFolders)
{
    const QByteArray payload = bytesOf(5000);
    hostWrite(QStringLiteral("/home/qv/m.bin"), payload);
    CZQDFileMonitor monitor;
    StatusListener first, second;
    monitor.AddListener(&first);
    // A null listener between two real ones must not keep the second from being told; the equal
    // counts below show it.
    monitor.AddListener(nullptr);
    monitor.AddListener(&second);
    CxfQFMTAgent agent;
    agent.SetEventHandler(&monitor);
    const QString target = local(QStringLiteral("a/b/c/m.bin"));
    agent.SetParameters(QStringLiteral("127.0.0.1"), kUser, kPassword, target, QStringLiteral("/home/qv/m.bin"),
                        QStringLiteral("QUOVANE400"), 0, sim.port(), 0);
    ASSERT_EQ(1, agent.Download());
    EXPECT_EQ(200, agent.GetLastStatus());
    EXPECT_TRUE(qv::test::readFile(target) == payload);
    // At least one status each for the start, the progress and the end.
    ASSERT_GE(first.statuses.size(), 3);
    EXPECT_EQ(first.statuses.size(), second.statuses.size());
    EXPECT_EQ(target, first.statuses.first().m_szFullName);
    EXPECT_EQ(0, first.statuses.first().m_size);
    EXPECT_EQ(payload.size(), first.statuses.last().m_size);
    EXPECT_TRUE(first.statuses.last().m_mtime.isValid()); // the file's own status at the end

    monitor.RemoveListener(&second);
    // Only the pair of files changes; the address, user and port from SetParameters still apply.
    // The file just downloaded now serves as the source.
    agent.SetFiles(target, QStringLiteral("/home/qv/m2.bin"), 0);
    ASSERT_EQ(1, agent.Upload());
    EXPECT_TRUE(qv::test::readFile(hostFile(QStringLiteral("/home/qv/m2.bin"))) == payload);
    EXPECT_EQ(payload.size(), first.statuses.last().m_size);
    EXPECT_EQ(payload.size(), monitor.GetFileStatus().m_size);

    // Neither transfer raises the signal; it takes NotifyAndSignal, and ResetSignal clears it
    // again.
    EXPECT_FALSE(monitor.WaitForSignal(0));
    monitor.NotifyAndSignal();
    EXPECT_TRUE(monitor.WaitForSignal(0));
    monitor.ResetSignal();
    EXPECT_FALSE(monitor.WaitForSignal(0));
}

} // namespace
