// Answers past their kind's size limit, from the real simulator padding them
// while they arrive: refused in flight, nothing left on disk, one message,
// and the session goes on.
#include "host/xfQuovane400Session.h"

#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfEnvironmentLoading.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "filemanager/core/CxfQFMTSession.h"
#include "foundation/xfHostInputLimits.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/xfQuovane400Response.h"
#include "host/xfUserProfileRequest.h"
#include "host/xfXmlHelpers.h"
#include "queries/core/xfObjectURL.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

using namespace simtest;

namespace {

// Drives real downloads against a local simulator and checks what the client does once an answer
// outgrows the size limit of its kind. The fixture applies 1 MB limits, collects message texts in
// shown, signs on and starts a job whose key later requests need. A test then sets up an oversized
// answer, runs a download road and looks at its result, the disk and shown. Limits and the message
// hook are not tied to the test object, so TearDown has to put them back.
constexpr qint64 kMB = 1024 * 1024;

// Members are destroyed in reverse order of declaration, so session goes before sim and the
// simulator is still there when the session closes. Keep sim declared first.
class HostAnswerLimitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = makeDataFolder();
        ifs = data + QStringLiteral("/ifs");
        QDir().mkpath(ifs + QStringLiteral("/home/qv"));
        work = qv::test::freshFolder(QStringLiteral("local"));
        env = xfGetEnvironment();
        xfSetXmlUtf8Mode(1);
        // Every kind limited to 1 MB through its setting, as a user sets it.
        for (const char* key : {xfSettings::kMaxScreenAnswerMB, xfSettings::kMaxSqlAnswerMB,
                                xfSettings::kMaxIfsObjectMB, xfSettings::kMaxComponentMB})
            xfWriteProfileInt(QString::fromLatin1(xfSettings::kSectionApplications), QString::fromLatin1(key), 1);
        // Writing the settings is not enough: this call turns them into the limits in force, and
        // the next check proves it for the screen kind, where 1 gives 1048576 bytes.
        xfApplyHostAnswerLimitSettings();
        ASSERT_EQ(xfHostAnswerLimit(xfHostAnswerKind::Screen), kMB);
        // The hook takes the place of the message box: it stores the text and answers OK at once,
        // so no test waits for a click. It captures this, so it must be removed before the fixture
        // goes.
        xfSetMessageBoxHook([this](const QString& text, int) {
            shown << text;
            return int(xfIdOk);
        });
        QString error;
        ASSERT_TRUE(sim.start(QStringList{QStringLiteral("--data"), data}, &error)) << error.toStdString();
        session = connectSession(sim, QStringLiteral("TESTER"), QStringLiteral("Pa55-w0rd!"));
        ASSERT_TRUE(session);
        // A job on the demo menu, to press Enter on.
        ASSERT_GT(session->PostHeadRequest({{QStringLiteral("ACTION"), QStringLiteral("START")},
                                            {QStringLiteral("CMD"), QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")}}),
                  0);
        xfQuovane400Response answer;
        answer.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength());
        jobKey = answer.m_jobKey;
        ASSERT_FALSE(jobKey.isEmpty());
    }
    void TearDown() override
    {
        for (const char* key : {xfSettings::kMaxScreenAnswerMB, xfSettings::kMaxSqlAnswerMB,
                                xfSettings::kMaxIfsObjectMB, xfSettings::kMaxComponentMB})
            xfWriteProfileString(QString::fromLatin1(xfSettings::kSectionApplications), QString::fromLatin1(key),
                                 QString());
        // Clearing the settings does not touch limits already applied, so each kind is reset too.
        // FileManager is in the list although SetUp leaves it alone, because one test gives it a
        // limit of 2 MB.
        for (auto kind : {xfHostAnswerKind::Screen, xfHostAnswerKind::Sql, xfHostAnswerKind::IfsObject,
                          xfHostAnswerKind::Component, xfHostAnswerKind::FileManager})
            xfSetHostAnswerLimit(kind, -1);
        xfSetMessageBoxHook({});
        xfSetXmlUtf8Mode(0);
    }
    // Enter on the menu: the job answers its screen.
    bool enterAnswers()
    {
        // True takes both steps: the post must return a positive value and the decoded answer must
        // carry an action. ACTION=PROCEED is also what the screen faults match on, so this is the
        // request they pad.
        if (session->PostHeadRequest({{QStringLiteral("ACTION"), QStringLiteral("PROCEED")},
                                      {QStringLiteral("K18"), jobKey},
                                      {QStringLiteral("DSPAID"), QStringLiteral("F1")}})
            <= 0)
            return false;
        xfQuovane400Response answer;
        answer.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength());
        return !answer.m_action.isEmpty();
    }
    // Every file under the client's temporary folder and the work folder.
    QSet<QString> filesOnDisk() const
    {
        // Looks at files directly in both folders, hidden ones included, but not in their
        // subfolders. Only paths are compared, so a file rewritten in place is not noticed.
        QSet<QString> files;
        for (const QString& root : {QFileInfo(session->m_responseFile).path(), work}) {
            for (const QFileInfo& f : QDir(root).entryInfoList(QDir::Files | QDir::Hidden))
                files.insert(f.absoluteFilePath());
        }
        files.remove(session->m_responseFile);
        return files;
    }

    QString data, ifs, work;
    SimProcess sim;
    xf400EnvironmentControl* env = nullptr;
    std::unique_ptr<xfQuovane400Session> session;
    QString jobKey;
    QStringList shown;
};

TEST_F(HostAnswerLimitTest, EveryKindOfAnswerStopsAtItsLimitWhileItArrives)
{
    // 3 MB of zeros: its ZIP and deflated forms are small, the object is not.
    qv::test::writeFile(ifs + QStringLiteral("/home/qv/zeros.bin"), QByteArray(3 * kMB, '\0'));
    // Five bytes, far below the limit, so only the simulator's padding can make this object too
    // large: 3145728 is 3 times 1048576, against a limit of one.
    qv::test::writeFile(ifs + QStringLiteral("/home/qv/small.txt"), "small");
    qv::test::writeFile(ifs + QStringLiteral("/QUOVANE400/IMAGES/PIC.GIF"), "GIF89a");
    const QString target = work + QStringLiteral("/object.bin");
    struct Case
    {
        const char* name;
        const char* fault; // empty: the answer is large by itself
        const char* kindText;
        std::function<bool()> road; // true when the answer was taken
    };
    // Chunked answers announce no length, so the limit can only be noticed by counting what
    // arrives. The two zeros.bin rows need no fault, because the limit has to count the unpacked 3
    // MB and not the small packed form.
    const Case cases[] = {
        {"screen answer with its length", "pad=3145728&action=PROCEED", "videata", [&] { return enterAnswers(); }},
        {"screen answer in chunks", "pad=3145728&chunked=1&action=PROCEED", "videata",
         [&] { return enterAnswers(); }},
        {"IFS object", "pad=3145728&action=GETIFSOBJ", "oggetto IFS",
         [&] { return session->GetIFSObject(QStringLiteral("/home/qv/small.txt"), target, 0, 0, 0) == 1; }},
        {"IFS object in chunks", "pad=3145728&chunked=1&action=GETIFSOBJ", "oggetto IFS",
         [&] { return session->GetIFSObject(QStringLiteral("/home/qv/small.txt"), target, 0, 0, 0) == 1; }},
        {"ZIP=Y entry", "", "oggetto IFS",
         [&] { return session->GetIFSObject(QStringLiteral("/home/qv/zeros.bin"), target, 0, 0, 1) == 1; }},
        {"deflated object", "", "oggetto IFS",
         [&] { return session->GetIFSObject(QStringLiteral("/home/qv/zeros.bin"), target, 0, 0, 2) == 1; }},
        {"SQL result", "pad=3145728&chunked=1&action=GETIFSOBJ&count=20", "risultato SQL",
         [&] {
             // The fault matches GETIFSOBJ, the action of the IFS rows too, yet the message must
             // name an SQL result: the kind follows the road taken, not the action.
             session->SetSqlPollInterval(1);
             return session->RunSqlQuery(QStringLiteral("SELECT XFFMTN FROM QVDEMO/QVFMT WHERE XFFMTN = 'QVMENUFMT'"),
                                         target, 2)
                    > 0;
         }},
        {"objects cache", "pad=3145728&chunked=1&path=/QUOVANE400/IMAGES/PIC.GIF", "oggetto IFS",
         [&] {
             return xfDownloadObject(sim.base() + QStringLiteral("/QUOVANE400/IMAGES/PIC.GIF"), target, QString(),
                                     QString(), QStringLiteral("127.0.0.1:%1").arg(sim.port()), 0);
         }},
        {"component", "pad=3145728&path=/quovane400/applet/RV.VER", "componente",
         [&] {
             return xfDownloadURLToFile(sim.base() + QStringLiteral("/quovane400/applet/RV.VER"), target,
                                        QString(), QString(), 0)
                    > 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSet<QString> before = filesOnDisk();
        shown.clear();
        if (*c.fault)
            ASSERT_TRUE(sim.setFault(c.fault));
        EXPECT_FALSE(c.road());
        // The fault goes before the closing Enter, which in the screen cases matches it as well
        // and must be judged without padding.
        ASSERT_TRUE(sim.clearFault());
        // Nothing of the answer stays: no target, no partial or scratch file.
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(filesOnDisk(), before);
        // One message naming the kind, its limit and its setting.
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(shown.front().contains(QLatin1String(c.kindText))) << shown.front().toStdString();
        // The leading space keeps a text such as 21 MB from passing for 1 MB.
        EXPECT_TRUE(shown.front().contains(QLatin1String(" 1 MB"))) << shown.front().toStdString();
        // The session answers the next Enter.
        EXPECT_TRUE(enterAnswers());
    }
}

TEST_F(HostAnswerLimitTest, AnswersWithinTheLimitAndTheFileManagersOwnTransfersArrive)
{
    qv::test::writeFile(ifs + QStringLiteral("/home/qv/zeros.bin"), QByteArray(3 * kMB, '\0'));
    // Just under the screen limit, in chunks: taken.
    ASSERT_TRUE(sim.setFault("pad=1040000&chunked=1&action=PROCEED"));
    // 1040000 bytes of padding leave 8576 below 1048576 for the screen itself. The fault names
    // PROCEED, so the transfers below are not padded.
    EXPECT_TRUE(enterAnswers());
    // The file manager's transfers have no limit by default (their
    // progress is shown instead), whatever an IFS object's limit is.
    CxfQFMTSession manager;
    manager.SetURL(sim.displayUrl());
    manager.m_user = QStringLiteral("TESTER");
    manager.m_password = QStringLiteral("Pa55-w0rd!");
    ASSERT_TRUE(manager.Connect(0));
    const QString target = work + QStringLiteral("/zeros.bin");
    // Plain and zipped transfers both deliver the unpacked 3 MB, three times what is allowed for
    // IFS objects here, so the two kinds are limited apart.
    for (int zip : {0, 1}) {
        EXPECT_EQ(manager.GetIFSObject(QStringLiteral("/home/qv/zeros.bin"), target, 0, 0, zip), 1) << zip;
        EXPECT_EQ(QFileInfo(target).size(), 3 * kMB) << zip;
    }
    // Its own setting limits it when the user sets one.
    xfWriteProfileInt(QString::fromLatin1(xfSettings::kSectionApplications),
                      QString::fromLatin1(xfSettings::kMaxFileManagerTransferMB), 2);
    xfApplyHostAnswerLimitSettings();
    // The setting can be cleared at once: the applied 2 MB limit stays in force, as the refusal
    // below shows, until TearDown resets it.
    xfWriteProfileString(QString::fromLatin1(xfSettings::kSectionApplications),
                         QString::fromLatin1(xfSettings::kMaxFileManagerTransferMB), QString());
    // The loop above left a complete file here; without its removal the check for a missing target
    // would prove nothing.
    QFile::remove(target);
    EXPECT_EQ(manager.GetIFSObject(QStringLiteral("/home/qv/zeros.bin"), target, 0, 0, 0), 0);
    EXPECT_FALSE(QFileInfo::exists(target));
    // shown is not cleared in this test, so a count of one also proves that the accepted transfers
    // raised no message.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().contains(QLatin1String("MaxFileManagerTransferMB"))) << shown.front().toStdString();
    EXPECT_TRUE(shown.front().contains(QLatin1String(" 2 MB"))) << shown.front().toStdString();
    EXPECT_TRUE(enterAnswers());
}

TEST_F(HostAnswerLimitTest, AResourceRoadKeepsItsOwnLimitAndMessage)
{
    // A host resource's download keeps the resource limit and leaves its
    // message (64131) to its road: the answer scope inside adds none.
    ASSERT_TRUE(sim.setFault("pad=2000000&path=/quovane400/applet/RV.VER"));
    const QString target = work + QStringLiteral("/notes.dat");
    {
        // 512 KB is 524288 bytes, so the 2000000 bytes of padding pass both this limit and the 1
        // MB component limit, which would raise a message of its own.
        const xfHostDownloadLimitScope limit(512 * 1024);
        EXPECT_EQ(xfDownloadURLToFile(sim.base() + QStringLiteral("/quovane400/applet/RV.VER"), target,
                                      QString(), QString(), 0),
                  0);
        EXPECT_TRUE(limit.Exceeded());
    }
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
}

} // namespace
