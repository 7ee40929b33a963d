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
        session = std::make_unique<xfQuovane400Session>();
        session->SetURL(sim.displayUrl());
        session->m_user = kUser;
        session->m_password = kPassword;
        ASSERT_TRUE(session->Connect(0));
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

    QByteArray displayRequest(const QString& choice)
    {
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><QVDOC><QVHEAD><ACTION>PROCEED</ACTION>"
                           "<K18>%1</K18><KPGM18>%2</KPGM18><DSPFNAME>DEMOMENU</DSPFNAME>"
                           "<QVDSPFLIB>QVDEMO</QVDSPFLIB><MSTFMTN>QVMENUFMT</MSTFMTN><DSPAID>F1</DSPAID></QVHEAD>"
                           "<QVFMTS><QVMENUFMT O=\"QVMENUFMT\"><FMTNAME>QVMENUFMT</FMTNAME>"
                           "<CHOICE O=\"CHOICE\">%3</CHOICE></QVMENUFMT></QVFMTS></QVDOC>")
                .arg(root.m_header[xfFormatModel::JobKey], root.m_header[xfFormatModel::ProgramKey], choice);
        return text.toUtf8();
    }

    int countAction(const QString& action) const
    {
        int n = 0;
        for (const QByteArray& l : qv::test::readFile(logFile).split('\n'))
            if (!l.isEmpty()
                && QJsonDocument::fromJson(l).object().value(QStringLiteral("action")).toString() == action)
                ++n;
        return n;
    }

    SimProcess sim;
    QString logFile;
    std::unique_ptr<xfQuovane400Session> session;
    SimJob job;
    xfFormatModel root;
    int savedMode = 0;
};

} // namespace

TEST_F(FormatModelLoadSim, DemoAnswersLoadIntoTheFormatTree)
{
    xfQuovane400Request request;
    QByteArray start;
    int length = 0;
    ASSERT_GT(request.BuildStartJobRequest(start, length, QStringLiteral("CALL PGM(QVDEMO/DEMO)"), QString(),
                                           QStringLiteral("QPADEV0001"), QString(), QStringLiteral("START")),
              0);
    start.truncate(length);
    xfQuovane400ResponseEx menu;
    ASSERT_TRUE(session->Post(start) > 0);
    menu.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength());
    if (menu.m_exceptionId == QLatin1String("QVS0001"))
        GTEST_SKIP() << "the simulator does not run the demo application yet";
    ASSERT_EQ(menu.m_actionCode, xfActionProceed);

    // The menu: its format is shown and becomes the master format.
    showDisplayFile(menu.m_displayFileName);
    root.Load(&menu);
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
        ASSERT_TRUE(post(displayRequest(QStringLiteral("77")), wrong));
        showDisplayFile(wrong.m_displayFileName);
        root.Load(&wrong);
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
    ASSERT_TRUE(post(displayRequest(QStringLiteral("1")), list));
    ASSERT_EQ(list.m_displayFileName, QStringLiteral("CUSTLIST"));
    showDisplayFile(list.m_displayFileName);
    root.Load(&list);
    EXPECT_EQ(job.messages.GetCount(), 0);
    xfFormatModel* control = root.FindFormatByName(QStringLiteral("QVCUSTCTL"));
    auto* subfile = dynamic_cast<xfSubfileModelEx*>(root.FindFormatByName(QStringLiteral("QVCUSTSFL")));
    ASSERT_NE(control, nullptr);
    ASSERT_NE(subfile, nullptr);
    EXPECT_EQ(control->IsDisplayed(), 1);
    EXPECT_EQ(subfile->IsDisplayed(), 1);
    EXPECT_EQ(job.master, control);
    EXPECT_GT(subfile->GetRows().GetSize(), 0);
    // The page came through READSUBFILE when the query document was
    // written (pages are asked for with QVMODE on).
    EXPECT_GE(countAction(QStringLiteral("READSUBFILE")), 1);
}
