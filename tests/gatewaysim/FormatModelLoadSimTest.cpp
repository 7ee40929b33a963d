// The demo application's answers loaded into the format models, over HTTP
// on loopback against the gateway simulator with the client's own session.
#include "common/SimHarness.h"
#include "common/TestSupport.h"

#include "environment/xf400EnvironmentControl.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfDisplayFile.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModelEx.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace simtest;

namespace {

const QString kUser = QStringLiteral("TESTER");
const QString kPassword = QStringLiteral("Pa55-w0rd!");
const QString kLibrary = QStringLiteral("QVDEMO");
constexpr int kAidEnter = 0xF1;

class SimJob : public xfBaseModel, public xfJobModelLink
{
public:
    SimJob() : xfBaseModel(JobModel) {}
    xfQuovane400MessageList* GetMessageList() override { return &messages; }
    xfFormatModel* GetMasterFormat() const override { return master; }
    void SetMasterFormat(xfFormatModel* format) override { master = format; }

    xfQuovane400MessageList messages;
    xfFormatModel* master = nullptr;
};

class ShownMessages : public xfModelObserver
{
public:
    ShownMessages() { xfGetEnvironment()->AddObserver(this); }
    ~ShownMessages() override { xfGetEnvironment()->RemoveObserver(this); }
    void OnUpdate(xfObservedModel*, xfModelMessage* message) override
    {
        if (message && message->GetMessageID() == xfModelMessage::ErrorMessage
            && static_cast<xfErrorMessage*>(message)->m_code == 1)
            ++shown;
    }
    int shown = 0;
};

std::unique_ptr<xfFormatModel> makeSubfile()
{
    return std::make_unique<xfSubfileModelEx>();
}

class FormatModelLoadSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        logFile = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        xfSetXmlUtf8Mode(1);
        xfSetSubfileFormatFactory(makeSubfile);
        savedMode = xfGetEnvironment()->m_hostTextMode;
        xfGetEnvironment()->m_hostTextMode = 1; // the demo profile's QVMODE "T"
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), makeDataFolder(), QStringLiteral("--log"), logFile}, &error))
            << error.toStdString();
        session = simtest::connectSession(sim, kUser, kPassword);
        ASSERT_TRUE(session);
        root.SetJobModelLink(&job);
        root.SetSession(session.get(), false);
    }
    void TearDown() override
    {
        root.SetSession(nullptr, false);
        xfGetEnvironment()->m_hostTextMode = savedMode;
        xfSetSubfileFormatFactory(nullptr);
        xfSetXmlUtf8Mode(0);
    }

    // Posts a request and decodes the answer the way the controller does:
    // the header first, the models later through the kept answer.
    bool post(QByteArray body, xfQuovane400ResponseEx& answer)
    {
        if (session->Post(body) <= 0)
            return false;
        return answer.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength()) > 0;
    }

    // A new display file replaces the tree before its answer loads.
    void showDisplayFile(const QString& name)
    {
        if (root.m_Name == name)
            return;
        root.DeleteContents();
        xfDisplayFile file;
        ASSERT_EQ(file.Load(session.get(), kLibrary, name, 280, &root), 1);
    }

    // A value typed into a field of a shown format, as a user types it:
    // the value changes and the field is marked changed.
    void type(const QString& format, const QString& name, const QString& value)
    {
        auto* field = dynamic_cast<xfFieldModel*>(root.FindFieldInFormat(format, name));
        ASSERT_NE(field, nullptr) << name.toStdString();
        field->SetValue(value, true);
        field->SetChanged(1);
    }

    // The screen ends: the key that ended it becomes the pending AID code,
    // the client's own builder writes the display request from the models,
    // the session posts it and the answer loads into the format tree.
    bool submit(const char* action, int aid, xfQuovane400ResponseEx& answer)
    {
        root.m_pendingAidCode = aid;
        xfQuovane400Request request;
        QByteArray body;
        int length = 0;
        if (request.BuildDisplayRequest(body, length, &root, action) <= 0)
            return false;
        body.truncate(length);
        lastRequest = body;
        if (!post(body, answer))
            return false;
        if (answer.m_actionCode == xfActionProceed) {
            showDisplayFile(answer.m_displayFileName);
            if (::testing::Test::HasFatalFailure())
                return false;
            root.Load(&answer);
        }
        return true;
    }

    bool choose(const QString& choice, xfQuovane400ResponseEx& answer, int aid = kAidEnter)
    {
        type(QStringLiteral("QVMENUFMT"), QStringLiteral("CHOICE"), choice);
        return !::testing::Test::HasFatalFailure() && submit("PROCEED", aid, answer);
    }

    // START with the client's start-job builder; the menu is loaded.
    void startJob()
    {
        xfQuovane400Request request;
        QByteArray start;
        int length = 0;
        ASSERT_GT(request.BuildStartJobRequest(start, length, QStringLiteral("CALL PGM(QVDEMO/DEMO)"), QString(),
                                               QStringLiteral("QPADEV0001"), QString(), QStringLiteral("START")),
                  0);
        start.truncate(length);
        xfQuovane400ResponseEx menu;
        ASSERT_TRUE(post(start, menu));
        ASSERT_EQ(menu.m_actionCode, xfActionProceed);
        showDisplayFile(menu.m_displayFileName);
        root.Load(&menu);
    }

    xfSubfileModelEx* customers()
    {
        return dynamic_cast<xfSubfileModelEx*>(root.FindFormatByName(QStringLiteral("QVCUSTSFL")));
    }

    QStringList messageTexts()
    {
        QStringList texts;
        for (int i = 0; i < job.messages.GetCount(); ++i)
            texts << job.messages.GetAt(i)->m_text;
        return texts;
    }

    int countAction(const QString& action) const { return simtest::countRequests(logFile, action); }

    SimProcess sim;
    QString logFile;
    std::unique_ptr<xfQuovane400Session> session;
    SimJob job;
    xfFormatModel root;
    QByteArray lastRequest;
    int savedMode = 0;
};

} // namespace

TEST_F(FormatModelLoadSim, DemoAnswersLoadIntoTheFormatTree)
{
    startJob();
    // The menu: its format is shown and becomes the master format.
    xfFormatModel* menuFormat = root.FindFormatByName(QStringLiteral("QVMENUFMT"));
    ASSERT_NE(menuFormat, nullptr);
    EXPECT_EQ(menuFormat->IsDisplayed(), 1);
    EXPECT_EQ(job.master, menuFormat);
    EXPECT_EQ(root.GetMasterFormat(), menuFormat);

    // A wrong choice: the menu again. The job holds this answer's messages
    // only, one per host message (the header decode counts the QVMSG
    // elements, the model decode adds the message the screen shows), and
    // each is shown once.
    {
        ShownMessages watcher;
        xfQuovane400ResponseEx wrong;
        ASSERT_TRUE(choose(QStringLiteral("77"), wrong));
        ASSERT_GT(job.messages.GetCount(), 0);
        EXPECT_EQ(watcher.shown, job.messages.GetCount());
        QStringList texts;
        for (int i = 0; i < job.messages.GetCount(); ++i)
            texts << job.messages.GetAt(i)->m_text;
        EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("77"))) << texts.join('|').toStdString();
        texts.removeDuplicates();
        EXPECT_EQ(texts.size(), job.messages.GetCount());
        EXPECT_EQ(wrong.m_messages.GetCount(), 0);
        EXPECT_EQ(menuFormat->IsDisplayed(), 1);
    }

    // Choice 1: the customer list, control and subfile formats shown, the
    // control format is the master format and the subfile has its page.
    xfQuovane400ResponseEx list;
    ASSERT_TRUE(choose(QStringLiteral("1"), list));
    ASSERT_EQ(list.m_displayFileName, QStringLiteral("CUSTLIST"));
    EXPECT_EQ(job.messages.GetCount(), 0);
    xfFormatModel* control = root.FindFormatByName(QStringLiteral("QVCUSTCTL"));
    auto* subfile = dynamic_cast<xfSubfileModelEx*>(root.FindFormatByName(QStringLiteral("QVCUSTSFL")));
    ASSERT_NE(control, nullptr);
    ASSERT_NE(subfile, nullptr);
    EXPECT_EQ(control->IsDisplayed(), 1);
    EXPECT_EQ(subfile->IsDisplayed(), 1);
    EXPECT_EQ(job.master, control);
    ASSERT_GT(subfile->GetRows().GetSize(), 0);
    // The rows' cells carry the customers (the answer names the cells as the
    // definition reader names the fields).
    const xfSubfileRow* first = subfile->GetRows().GetAt(0);
    ASSERT_NE(first, nullptr);
    for (const char* cell : {"CODE", "NAME", "CITY"}) {
        const xfFieldModel* field = first->FindField(QLatin1String(cell));
        ASSERT_NE(field, nullptr) << cell;
        EXPECT_FALSE(field->GetValueText().trimmed().isEmpty()) << cell;
    }
    // The page came through READSUBFILE when the query document was
    // written (pages are asked for with QVMODE on).
    EXPECT_GE(countAction(QStringLiteral("READSUBFILE")), 1);
}

// The customer list driven the way the screen drives it: a roll forward,
// the "position to" field typed on the control format, F12 back to the menu
// and F3 to end the job; every request is written by the client's own
// builder from the loaded models.
TEST_F(FormatModelLoadSim, TheCustomerListFollowsTheClientsRequests)
{
    startJob();
    xfQuovane400ResponseEx list;
    ASSERT_TRUE(choose(QStringLiteral("1"), list));
    ASSERT_EQ(list.m_displayFileName, QStringLiteral("CUSTLIST"));
    ASSERT_NE(customers(), nullptr);

    struct Step {
        const char* what;
        const char* action;
        int aid;
        const char* position; // typed into the control format first; null: nothing typed
        int answer;
        const char* displayFile;
        const char* master;
    };
    const Step steps[] = {
        {"page down", "ROLLNEXT", 0xF5, nullptr, xfActionProceed, "CUSTLIST", "QVCUSTCTL"},
        {"position to", "PROCEED", kAidEnter, "O'NEIL", xfActionProceed, "CUSTLIST", "QVCUSTCTL"},
        {"F12", "PROCEED", 0x3C, nullptr, xfActionProceed, "DEMOMENU", "QVMENUFMT"},
        {"F3", "PROCEED", 0x33, nullptr, xfActionQuit, nullptr, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.position)
            type(QStringLiteral("QVCUSTCTL"), QStringLiteral("POS"), QString::fromUtf8(step.position));
        xfQuovane400ResponseEx answer;
        ASSERT_TRUE(submit(step.action, step.aid, answer));
        // The key travelled: a wrong or missing one would show the list again
        // (F12, F3) or a host message.
        ASSERT_EQ(answer.m_actionCode, step.answer) << lastRequest.toStdString();
        EXPECT_EQ(job.messages.GetCount(), 0) << messageTexts().join('|').toStdString();
        // The pending key is consumed by the request.
        EXPECT_EQ(root.m_pendingAidCode, 0);
        if (!step.displayFile)
            continue;
        EXPECT_EQ(answer.m_displayFileName, QLatin1String(step.displayFile));
        ASSERT_NE(job.master, nullptr);
        EXPECT_EQ(job.master->m_Name, QLatin1String(step.master));
    }
    // The job is gone: the menu's keys no longer find it.
    xfQuovane400ResponseEx gone;
    ASSERT_TRUE(choose(QStringLiteral("1"), gone));
    EXPECT_EQ(gone.m_actionCode, xfActionProgramError);
}
