// The second road to the attachments dialog: a program whose first answer
// is the attachment display file opens the dialog and no session document;
// and the way out of a display file that lacks the link record.
#include "AttachmentsSimSupport.h"
#include "shell/ShellSimSupport.h"

#include <QJsonObject>

using namespace qv::test;

namespace {

class AttachmentsRoadSim : public ShellSimTest
{
protected:
    void SetUp() override
    {
        ShellSimTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        xfSetAttachmentsServices(&services);
    }
    void TearDown() override
    {
        xfSetAttachmentsServices(nullptr);
        ShellSimTest::TearDown();
    }
    QStringList notes() const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            out << (o.value(QStringLiteral("action")).toString() + QLatin1Char(' ')
                    + o.value(QStringLiteral("note")).toString())
                       .trimmed();
        return out;
    }
    TestAttachmentsServices services;
};

TEST_F(AttachmentsRoadSim, AProgramStartingOnTheAttachmentDisplayFileOpensTheDialogAndNoDocument)
{
    QString caption;
    services.body = [&](xfAttachmentsDialog& d) { caption = d.windowTitle(); };
    xfDoc* document = open(QStringLiteral("CALL PGM(QVDEMO/DEMOATT)"));
    settle();
    EXPECT_EQ(services.runs, 1);
    EXPECT_EQ(caption, QStringLiteral("Quovane400 - Gestione Allegati : AGGIUNTA"));
    EXPECT_EQ(document, nullptr);
    EXPECT_TRUE(tabs().isEmpty());
    const QStringList log = notes();
    EXPECT_TRUE(log.contains(QStringLiteral("PROCEED K05=1"))) << log.join(QLatin1Char('\n')).toStdString();
}

// A display file whose definition has no link record: Cancel answers the
// host at once with key 05, and the host leaves it.
class AttachmentsWithoutRecordSim : public AttachmentsRoadSim
{
protected:
    void SetUp() override
    {
        m_simArguments = {QStringLiteral("--data"), demoDataCopy(QStringLiteral("DEMOATT"), [](QByteArray& xml) {
                              xml.replace("XFFMTN=\"QVT2\"", "XFFMTN=\"QVT9\"");
                          })};
        AttachmentsRoadSim::SetUp();
    }
};

TEST_F(AttachmentsWithoutRecordSim, CancelLeaves)
{
    bool record = true;
    services.body = [&](xfAttachmentsDialog& d) {
        record = d.LinkRecord() != nullptr;
        d.OnCancel();
        EXPECT_TRUE(d.Ended());
    };
    open(QStringLiteral("CALL PGM(QVDEMO/DEMOATT)"));
    settle();
    EXPECT_FALSE(record);
    EXPECT_TRUE(notes().contains(QStringLiteral("PROCEED K05=1")));
}

} // namespace
