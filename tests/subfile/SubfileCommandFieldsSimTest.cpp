// The commands the customer list offers for a whole record, collected when
// the list loads: the host's command lists read from the gateway at
// sign-on, matched against the fields of the list's first record.
#include "SubfileGridDemoSupport.h"

#include "environment/xfHostListSessions.h"
#include "environment/xfQvCmdMap.h"
#include "host/xfQuovane400Session.h"

#include <QFile>

namespace qv::test {
namespace {

// Commands of the command list (category 1) and of the attachment list
// (category 5) against the list's fields: code N(6,0), name A(30), city
// A(15), balance N(11,2).
const char kCommands[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<XFCMDDOC>
  <XFCMD><CMDKEY>WRKSPLF</CMDKEY><TEXT>Work with spooled files</TEXT><QVCMD>WRKSPLF</QVCMD><QVCMDCATG>1</QVCMDCATG></XFCMD>
  <XFCMD><CMDKEY>SHOWCODE</CMDKEY><TEXT>Show customer</TEXT><QVCMD>DSPCUS</QVCMD><QVCMDCATG>1</QVCMDCATG>
    <V1 N="CODE" T="N" LF="1" LT="9" D="0" M="Y"/></XFCMD>
  <XFCMD><CMDKEY>MAILNAME</CMDKEY><TEXT>Mail the customer</TEXT><QVCMD>MAILCUS</QVCMD><QVCMDCATG>1</QVCMDCATG>
    <V1 N="NAME;CITY" T="A" LF="1" LT="40"/></XFCMD>
  <XFCMD><CMDKEY>NAMETHENBAL</CMDKEY><TEXT>Balance</TEXT><QVCMD>BALCUS</QVCMD><QVCMDCATG>1</QVCMDCATG>
    <V1 N="NAME" T="A" LF="1" LT="40"/><V2 N="BAL" T="N" LF="1" LT="11" D="2" M="Y"/></XFCMD>
  <XFCMD><CMDKEY>ORDERSONLY</CMDKEY><TEXT>Orders</TEXT><QVCMD>ORD</QVCMD><QVCMDCATG>1</QVCMDCATG>
    <DSPFLIB>QVDEMO</DSPFLIB><DSPF>ORDERS</DSPF><V1 N="NAME" T="A" LF="1" LT="40"/></XFCMD>
  <XFCMD><CMDKEY>CITYDOCS</CMDKEY><TEXT>City documents</TEXT><QVCMD>DOCS</QVCMD><QVCMDCATG>5</QVCMDCATG>
    <V1 N="*ITY" T="A" LF="1" LT="15"/></XFCMD>
</XFCMDDOC>
)";

class SubfileCommandFieldsSim : public SubfileGridDemoSim
{
protected:
    void SetUp() override
    {
        m_data = demoDataCopy();
        if (!m_data.isEmpty())
            m_simArguments << QStringLiteral("--data") << m_data;
        SubfileGridDemoSim::SetUp();
        xfGetCommandMap().RemoveAll();
    }
    void TearDown() override
    {
        xfGetCommandMap().RemoveAll();
        SubfileGridDemoSim::TearDown();
    }

    void loadCommands(const char* xml) { loadHostCommands(m_data, xml); }

    QString m_data;
};

TEST_F(SubfileCommandFieldsSim, TheRecordsCommandsAreCollectedWhenTheListLoads)
{
    ASSERT_FALSE(m_data.isEmpty());
    struct Case
    {
        const char* name;
        const char* xml; // null: the demo's own commands
        bool pivora;     // the demo user's profile read: Pivora mode
        QStringList commands;
        QStringList attachments;
    };
    const Case cases[] = {
        // The demo's own: CUSTDEL, CUSTMAIL and CUSTCITY take the code, the
        // name and the city without wanting their values (a record's
        // commands); the others want the code's value, which its cell offers.
        {"demo",
         nullptr,
         false,
         {QStringLiteral("CUSTDEL"), QStringLiteral("CUSTMAIL"), QStringLiteral("CUSTCITY")},
         {}},
        // SHOWCODE wants the visible code's value (the cell offers it);
        // NAMETHENBAL is taken by the name, then wanted with the balance's
        // value; ORDERSONLY belongs to another display file.
        {"list commands", kCommands, false, {QStringLiteral("MAILNAME")}, {QStringLiteral("CITYDOCS")}},
        // The list has no current record when it loads: its first record
        // stands in.
        {"Pivora mode", kCommands, true, {QStringLiteral("MAILNAME")}, {QStringLiteral("CITYDOCS")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pivora)
            readDemoProfile();
        ASSERT_EQ(m_env->IsPivoraMode(), c.pivora);
        loadCommands(c.xml);
        xfSubfileControlEx* grid = openCustomerList();
        ASSERT_NE(grid, nullptr);
        ASSERT_GT(grid->GetSubfileModel()->GetRowCount(), 0);
        EXPECT_EQ(grid->m_commandFieldsBuilt, 1);
        EXPECT_EQ(grid->m_commandKeys[0], c.commands);
        EXPECT_EQ(grid->m_commandKeys[1], c.attachments);
        EXPECT_EQ(grid->m_commandListState[0], c.commands.isEmpty() ? 2 : 1);
        EXPECT_EQ(grid->m_commandListState[1], c.attachments.isEmpty() ? 2 : 1);
        if (c.xml) {
            // A command two fields accept goes with the first of them.
            EXPECT_EQ(grid->m_commandFields[0].value(QStringLiteral("MAILNAME")), QLatin1String("NAME"));
            EXPECT_EQ(grid->m_commandFields[1].value(QStringLiteral("CITYDOCS")), QLatin1String("CITY"));
        }
    }
}

} // namespace
} // namespace qv::test
