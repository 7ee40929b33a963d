// Subfile settings on the simulated host, driven with the client's own
// session: upload of the save document, the QSSFLSTGS command, GETDFT,
// the rule delete and the delete-defaults request.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace simtest;

namespace {

// The tests drive a simulated host process through a real client session and check both the
// decoded replies and the files left in the data folder. A save wraps the settings in an upload
// document, puts it on the host, runs a command that names its path, and decodes the reply; a
// download asks for the stored document under a fixed-width key and unpacks it from Base64. Delete
// requests go out either as posted field pairs or through the session's own delete call. The
// fixture holds the data folder, the process and the session, and a session reply is read right
// after the call that produced it. Stopping and starting the process on the same folder shows what
// was really stored.
const QString kLibrary = QStringLiteral("QVDEMO");
const QString kDspf = QStringLiteral("CUSTLIST");
const QString kFormat = QStringLiteral("CUSTSFL");
// Forms the host file name of the upload. It is the same for each save, so every save reuses one
// host path, and the restart test can look for exactly that file.
const QString kJobKey = QStringLiteral("K18KEY000000000001");

// The four owner keys that go with saving, reading and deleting. The user matches the login in
// startSim, but a test can change a field to act for another owner without a new login.
struct Owners {
    QString user = QStringLiteral("TESTER");
    QString company = QStringLiteral("001");
    QString group = QStringLiteral("DEMO");
    QString language = QStringLiteral("IT");
};

// The stored settings document as the settings manager writes it.
QByteArray settingsDocument(const QString& description, const QString& text)
{
    // toHtmlEscaped turns angle brackets, ampersands and double quotes into entities but leaves
    // apostrophes alone. That is enough here because the attribute is delimited by double quotes.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD><SETTINGS><SETTING Description=\""
           + description.toHtmlEscaped().toUtf8() + "\"><S>" + text.toHtmlEscaped().toUtf8()
           + "</S></SETTING></SETTINGS></QVHEAD></QVDOC>\n";
}

// Builds the upload that the command reads: owner keys and action as plain elements, and the
// settings as a Base64 payload. The action name tells a setting from a filter and a user's entry
// from a company's.
QByteArray saveDocument(const Owners& o, const QString& action, const QByteArray& stored)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC>\n <QVHEAD>\n";
    // Appends to x by reference, so the elements appear in the order of the calls below. Values
    // are escaped here, and callers pass them raw.
    auto add = [&x](const char* name, const QString& value) {
        x += QByteArray("  <") + name + ">" + value.toHtmlEscaped().toUtf8() + "</" + name + ">\n";
    };
    add("USER", o.user);
    add("COMPANYID", o.company);
    add("QVGRPID", o.group);
    add("QVLANGID", o.language);
    add("ACTION", action);
    add("DEFAULT", QStringLiteral("0"));
    // An empty payload becomes an empty element without the encoding attribute. Otherwise Base64
    // carries the inner document, with its own XML declaration and markup, as plain text that
    // cannot disturb the outer one.
    if (stored.isEmpty())
        x += "  <ENCODEDXML/>\n";
    else
        x += "  <ENCODEDXML encoding=\"base64\">" + stored.toBase64() + "</ENCODEDXML>\n";
    x += " </QVHEAD>\n</QVDOC>\n";
    return x;
}

// Makes a command parameter: apostrophes inside the value are doubled and the whole is put in
// apostrophes, so L'ordine becomes 'L''ordine'. The value is taken by copy because replace changes
// it in place.
QString quoted(QString value)
{
    return QLatin1Char('\'') + value.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The key has two columns of ten characters followed by the name. The negative width pads on the
// right: CUSTLIST gets two spaces, CUSTSFL three, and the name starts at offset 20. The name is
// filled in last, so a percent sign in it is not taken for a placeholder.
QString defaultsKey(const QString& name)
{
    return QStringLiteral("%1%2%3").arg(kDspf, -10).arg(kFormat, -10).arg(name);
}

// Gives each test a data folder, a running simulator and a connected session. The helpers that use
// ASSERT must return void, which is why save hands back its answer through a parameter. A failed
// ASSERT there leaves the helper but not the calling test.
class SubfileSettingsSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is made here and not in startSim, so a test that restarts the simulator finds
        // the data it stored before.
        data = makeDataFolder();
        // The mode is switched on before the session exists and put back to 0 in TearDown, since
        // it is not part of the fixture and would outlast the test.
        xfSetXmlUtf8Mode(1);
        startSim();
    }
    void TearDown() override { xfSetXmlUtf8Mode(0); }

    // Also called in the middle of a test after sim.stop(). It then starts a new process on the
    // same folder and replaces the session, because the old one was connected to the process that
    // ended.
    void startSim()
    {
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), data}, &error)) << error.toStdString();
        session = simtest::connectSession(sim, QStringLiteral("TESTER"), QStringLiteral("Pa55-w0rd!"));
        ASSERT_TRUE(session);
    }

    // Upload, command, removal of the upload: what the settings manager does.
    // The decoded answer of the command.
    void save(xfQuovane400Response& answer, const Owners& o, const QString& action, const QString& name,
              const QByteArray& stored, const QString& library = kLibrary)
    {
        const QString local = qv::test::freshFolder(QStringLiteral("stg")) + QStringLiteral("/@XF0001.xml");
        qv::test::writeFile(local, saveDocument(o, action, stored));
        const QString hostPath = QStringLiteral("/quovane400/temp/stg") + kJobKey + QStringLiteral(".xml");
        // The upload has to come first, since the command carries the path of the document and not
        // its content.
        ASSERT_EQ(1, session->PutFileInIFS(local, hostPath, 0));
        // The five values are passed in one arg call, which replaces them in a single pass. With
        // chained calls, a percent sign and digit in a setting's name could be taken for a later
        // placeholder.
        const QString command = QStringLiteral("CALL QSSFLSTGS PARM(%1 %2 %3 %4 %5)")
                                    .arg(quoted(library), quoted(kDspf), quoted(kFormat), quoted(name),
                                         quoted(hostPath));
        ASSERT_EQ(1, session->ExecuteCommand(command, QString()));
        // Decoded before the removal below, because that is another request on the same session,
        // whose buffer holds the reply.
        answer.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength());
        session->RemoveIFSObject(hostPath);
    }

    // GETDFT; the decoded stored document in `stored`, the action code.
    int download(const Owners& o, const QString& name, int standard, QByteArray* stored)
    {
        // Returns -1 when the request itself fails, and then leaves `stored` untouched. Otherwise
        // `stored` is overwritten, with an empty array if the reply has no document, and the
        // action code is returned.
        const QString target = qv::test::freshFolder(QStringLiteral("dft")) + QStringLiteral("/@QV0001.xml");
        // The owner keys go in the order user, group, language, company, while DeleteDefaults
        // takes user, company, group, language. They are all strings, so a mix-up would still
        // compile.
        if (session->GetDefaults(kLibrary, o.user, o.group, o.language, o.company, defaultsKey(name), QString(),
                                 QString(), standard, target, 1) <= 0)
            return -1;
        const QByteArray body = qv::test::readFile(target);
        // The reply file is read in two ways: parseAnswer gives access to the encoded document,
        // and the client's own decoder below supplies the action code.
        const Answer a = parseAnswer(body);
        *stored = QByteArray::fromBase64(a.head.value(QStringLiteral("ENCODEDXML")).toLatin1());
        xfQuovane400Response decoded;
        return decoded.DecodeHostResponseBuffer(body.constData(), body.size());
    }

    // Builds, sends and decodes one request. A result of -1 means that it could not be built or
    // sent; a refusal by the host comes back as an action code instead.
    int postRequest(const QString& action, const xfRequestPairs& pairs)
    {
        xfQuovane400Request request;
        QByteArray buffer;
        int length = 0;
        if (request.BuildRequest(buffer, length, action, pairs) <= 0)
            return -1;
        if (session->Post(buffer) <= 0)
            return -1;
        xfQuovane400Response answer;
        return answer.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength());
    }

    // Sequence numbers above 4999 belong to owners: they use QVDELCATR and put the four owner keys
    // before the rule's keys. Up to 4999 the request is QVDELATR without an owner. The limit is
    // tested twice, for the pairs and for the action, and both must agree.
    int deleteRule(const Owners& o, int sequence)
    {
        xfRequestPairs pairs;
        if (sequence > 4999)
            pairs = {{QStringLiteral("XFCOMP"), o.company}, {QStringLiteral("XFLANG"), o.language},
                     {QStringLiteral("XFGRP"), o.group}, {QStringLiteral("XFUSER"), o.user}};
        pairs += {{QStringLiteral("DSPFLIB"), kLibrary}, {QStringLiteral("XDSPFN"), kDspf},
                  {QStringLiteral("XFFMTN"), kFormat}, {QStringLiteral("XFATYP"), QStringLiteral("7000")},
                  {QStringLiteral("XFSEQA"), QString::number(sequence)}, {QStringLiteral("XFRULE"), QString()}};
        return postRequest(sequence > 4999 ? QStringLiteral("QVDELCATR") : QStringLiteral("QVDELATR"), pairs);
    }

    QString data;
    SimProcess sim;
    // Declared after sim and therefore destroyed before it, so the session goes while the process
    // object still exists.
    std::unique_ptr<xfQuovane400Session> session;
};

TEST_F(SubfileSettingsSim, SavedSettingComesBackUnchangedAndSurvivesARestart)
{
    const Owners me;
    // The description mixes an apostrophe, angle brackets, double quotes, an ampersand and an
    // accented letter, so a fault in escaping or encoding on the way there or back would show in
    // the byte comparison.
    const QByteArray stored =
        settingsDocument(QStringLiteral("Vista d'insieme <con> \"città\" & saldo"),
                         QStringLiteral("R(SFLCOLS=QVCUSTSFLNAME;QVCUSTSFLCITY);R(SFLSORT=QVCUSTSFLBAL D)"));
    xfQuovane400Response answer;
    save(answer, me, QStringLiteral("QVWRTSFLSATR"), QStringLiteral("L'ordine di Bob"), stored);
    ASSERT_EQ(answer.m_actionCode, xfActionProceed);
    // "<sequence>;<name>": a user's setting is numbered from 5000 up.
    EXPECT_EQ(answer.m_commandResult, QStringLiteral("5000;L'ordine di Bob"));

    QByteArray back;
    EXPECT_EQ(download(me, QStringLiteral("L'ordine di Bob"), 0, &back), xfActionProceed);
    EXPECT_EQ(back, stored);

    // A second setting of the same owner gets the next number; saving the
    // first again keeps its number and replaces its document.
    xfQuovane400Response second;
    save(second, me, QStringLiteral("QVWRTSFLSATR"), QStringLiteral("Altro"), settingsDocument(QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_EQ(second.m_commandResult, QStringLiteral("5001;Altro"));
    const QByteArray changed = settingsDocument(QStringLiteral("Nuova descrizione"), QStringLiteral("R(SFLSORT=QVCUSTSFLCODE)"));
    xfQuovane400Response again;
    save(again, me, QStringLiteral("QVWRTSFLSATR"), QStringLiteral("L'ordine di Bob"), changed);
    EXPECT_EQ(again.m_commandResult, QStringLiteral("5000;L'ordine di Bob"));

    // The upload was removed by the client; the entry lives in the data folder.
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/ifs/quovane400/temp/stg") + kJobKey + QStringLiteral(".xml")));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/settings/QVDEMO/CUSTLIST/CUSTSFL.json")));
    // After the restart the document can only come from the data folder. Expecting `changed` and
    // not `stored` also shows that the second save replaced the first on disk.
    sim.stop();
    startSim();
    EXPECT_EQ(download(me, QStringLiteral("L'ordine di Bob"), 0, &back), xfActionProceed);
    EXPECT_EQ(back, changed);
}

// A filter saved with the company action is numbered from 1, not 5000, and is read back with the
// standard flag set to 1. Changing the user alone is enough to get no record.
TEST_F(SubfileSettingsSim, ACompanyFilterIsStandardAndOwnersDoNotSeeEachOthersEntries)
{
    const Owners me;
    const QByteArray rows = "<QVDOC><QVHEAD><ROWS><ROW><F O=\"QVCUSTSFLNAME\" A=\"N\">O'NEIL</F></ROW></ROWS></QVHEAD></QVDOC>";
    xfQuovane400Response answer;
    save(answer, me, QStringLiteral("QVWRTCSFLSFLT"), QStringLiteral("Clienti O'Neil"), rows);
    EXPECT_EQ(answer.m_commandResult, QStringLiteral("1;Clienti O'Neil"));

    QByteArray back;
    EXPECT_EQ(download(me, QStringLiteral("Clienti O'Neil"), 1, &back), xfActionProceed);
    EXPECT_EQ(back, rows);
    Owners other;
    other.user = QStringLiteral("VGOJORDI");
    // Emptied so that the check below sees the result of this download and not the rows of the
    // previous one.
    back.clear();
    EXPECT_EQ(download(other, QStringLiteral("Clienti O'Neil"), 1, &back), xfActionNoRecord);
    EXPECT_TRUE(back.isEmpty());
    EXPECT_EQ(download(me, QStringLiteral("Nessuno"), 1, &back), xfActionNoRecord);

    // The same name may not turn a filter into a setting behind its back.
    xfQuovane400Response clash;
    save(clash, me, QStringLiteral("QVWRTCSFLSATR"), QStringLiteral("Clienti O'Neil"), "<QVDOC/>");
    // The refusal shows as an empty command result with one message. The download that follows
    // makes sure the filter kept its rows.
    EXPECT_TRUE(clash.m_commandResult.isEmpty());
    ASSERT_EQ(clash.m_messages.GetCount(), 1);
    EXPECT_EQ(download(me, QStringLiteral("Clienti O'Neil"), 1, &back), xfActionProceed);
    EXPECT_EQ(back, rows);
}

// Follows the client's two steps, first the rule and then the stored entry, and then repeats both
// to see that nothing is left to delete.
TEST_F(SubfileSettingsSim, DeletingTheRuleThenTheEntry)
{
    const Owners me;
    xfQuovane400Response answer;
    save(answer, me, QStringLiteral("QVWRTSFLSATR"), QStringLiteral("Da cancellare"), settingsDocument(QStringLiteral("d"), QStringLiteral("s")));
    ASSERT_EQ(answer.m_commandResult, QStringLiteral("5000;Da cancellare"));

    // The client sends only the owner keys that are not empty.
    Owners partial = me;
    // The entry was saved with language IT, and the rule is still found when the language is
    // empty.
    partial.language.clear();
    EXPECT_EQ(deleteRule(partial, 5000), xfActionProceed);
    // The one save above received 5000, so 5001 does not exist and the host answers that there is
    // no record.
    EXPECT_EQ(deleteRule(me, 5001), xfActionNoRecord);
    // A positive return means that the exchange worked, not that something was deleted. The
    // outcome is the action in the body: PROCEED here, ENOREC for the same call further down.
    EXPECT_GT(session->DeleteDefaults(kLibrary, me.user, me.company, me.group, me.language,
                                      defaultsKey(QStringLiteral("Da cancellare")), QString(), QString(), 0, QString()),
              0);
    EXPECT_EQ(parseAnswer(session->GetBody()).action(), QStringLiteral("PROCEED"));
    QByteArray back;
    EXPECT_EQ(download(me, QStringLiteral("Da cancellare"), 0, &back), xfActionNoRecord);
    EXPECT_EQ(deleteRule(me, 5000), xfActionNoRecord);
    EXPECT_GT(session->DeleteDefaults(kLibrary, me.user, me.company, me.group, me.language,
                                      defaultsKey(QStringLiteral("Da cancellare")), QString(), QString(), 0, QString()),
              0);
    EXPECT_EQ(parseAnswer(session->GetBody()).action(), QStringLiteral("ENOREC"));
}

TEST_F(SubfileSettingsSim, BadCommandsAndFilesGiveHostMessagesAndStoreNothing)
{
    const QString hostPath = QStringLiteral("/quovane400/temp/stgBAD.xml");
    const QString local = qv::test::freshFolder(QStringLiteral("bad")) + QStringLiteral("/bad.xml");
    struct Case {
        const char* what;
        QByteArray file;   // uploaded first when not empty
        QString command;
    };
    // A valid document, so in the cases that use it the refusal must come from the command text.
    const QByteArray good = saveDocument(Owners(), QStringLiteral("QVWRTSFLSATR"), "<QVDOC/>");
    // Each case breaks one thing. For the Base64 case, "x" encodes to eA==, and the replacement
    // puts in an exclamation mark, which is outside the Base64 alphabet.
    const Case cases[] = {
        {"unclosed quote", good, QStringLiteral("CALL QSSFLSTGS PARM('QVDEMO' 'CUSTLIST' 'CUSTSFL' 'x' '/quovane400/temp/stgBAD.xml)")},
        {"four parameters", good, QStringLiteral("CALL QSSFLSTGS PARM('QVDEMO' 'CUSTLIST' 'CUSTSFL' '/quovane400/temp/stgBAD.xml')")},
        {"text after the list", good, QStringLiteral("CALL QSSFLSTGS PARM('QVDEMO' 'CUSTLIST' 'CUSTSFL' 'x' '/quovane400/temp/stgBAD.xml') ; DLTLIB QGPL")},
        {"library escapes", good, QStringLiteral("CALL QSSFLSTGS PARM('../..' 'CUSTLIST' 'CUSTSFL' 'x' '/quovane400/temp/stgBAD.xml')")},
        {"library and file climb out", good, QStringLiteral("CALL QSSFLSTGS PARM('..' '..' 'EVIL' 'x' '/quovane400/temp/stgBAD.xml')")},
        {"names of one dot", good, QStringLiteral("CALL QSSFLSTGS PARM('.' '.' 'EVIL' 'x' '/quovane400/temp/stgBAD.xml')")},
        {"path escapes", good, QStringLiteral("CALL QSSFLSTGS PARM('QVDEMO' 'CUSTLIST' 'CUSTSFL' 'x' '/quovane400/../../users')")},
        {"missing file", QByteArray(), QStringLiteral("CALL QSSFLSTGS PARM('QVDEMO' 'CUSTLIST' 'CUSTSFL' 'x' '/quovane400/temp/none.xml')")},
        {"not XML", "garbage", QStringLiteral("CALL QSSFLSTGS PARM('QVDEMO' 'CUSTLIST' 'CUSTSFL' 'x' '/quovane400/temp/stgBAD.xml')")},
        {"bad Base64", saveDocument(Owners(), QStringLiteral("QVWRTSFLSATR"), "x").replace("eA==", "e!A="),
         QStringLiteral("CALL QSSFLSTGS PARM('QVDEMO' 'CUSTLIST' 'CUSTSFL' 'x' '/quovane400/temp/stgBAD.xml')")},
        {"unknown save action", saveDocument(Owners(), QStringLiteral("QVWRTXXX"), "<QVDOC/>"),
         QStringLiteral("CALL QSSFLSTGS PARM('QVDEMO' 'CUSTLIST' 'CUSTSFL' 'x' '/quovane400/temp/stgBAD.xml')")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Uploads go to one host path and stay there between cases. The case without a file
        // therefore names none.xml, which is never uploaded.
        if (!c.file.isEmpty()) {
            qv::test::writeFile(local, c.file);
            ASSERT_EQ(1, session->PutFileInIFS(local, hostPath, 0));
        }
        ASSERT_EQ(1, session->ExecuteCommand(c.command, QString()));
        xfQuovane400Response answer;
        // A failed command still decodes as a reply to proceed. The failure is told by the empty
        // result, the positive error number and the single message.
        EXPECT_EQ(answer.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength()), xfActionProceed);
        EXPECT_TRUE(answer.m_commandResult.isEmpty());
        EXPECT_GT(answer.m_errorCodeText.toInt(), 0); // a number, as the client reads it
        EXPECT_EQ(answer.m_messages.GetCount(), 1);
    }
    // Entries are stored as settings/library/display file/format.json. The data folder is new, so
    // the mere existence of the settings folder would mean that a case had stored something.
    EXPECT_FALSE(QDir(data + QStringLiteral("/settings")).exists());
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/users.json")));
    // With '..' for both library and display file, settings/../../EVIL.json would land beside the
    // data folder, which is why its parent is checked too.
    const QString parent = QFileInfo(data).absolutePath();
    EXPECT_FALSE(QFile::exists(parent + QStringLiteral("/EVIL.json")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/EVIL.json")));
}

// A library or display file of ".." never reads a store file outside the
// store, not even one planted where such a name would lead.
TEST_F(SubfileSettingsSim, DefaultsNamesNeverLeadOutOfTheStore)
{
    xfQuovane400Response saved;
    // Saved to obtain a genuine store file, which is then copied to the outside place. A read that
    // got there would find a valid entry, so the ENOREC below cannot be due to a malformed file.
    save(saved, Owners(), QStringLiteral("QVWRTSFLSATR"), QStringLiteral("x"), settingsDocument("d", "t"));
    ASSERT_FALSE(saved.m_commandResult.isEmpty());
    const QString stored = data + QStringLiteral("/settings/QVDEMO/CUSTLIST/CUSTSFL.json");
    ASSERT_TRUE(QFile::exists(stored));
    const QString planted = QFileInfo(data).absolutePath() + QStringLiteral("/EVIL.json");
    ASSERT_TRUE(QFile::copy(stored, planted));

    const Owners o;
    const QString target = qv::test::freshFolder(QStringLiteral("evil")) + QStringLiteral("/@QV0001.xml");
    // Built by hand because defaultsKey fixes the display file and format. The name "x" is the one
    // in the planted copy.
    const QString key = QStringLiteral("%1%2%3").arg(QStringLiteral(".."), -10).arg(QStringLiteral("EVIL"), -10).arg(QStringLiteral("x"));
    session->GetDefaults(QStringLiteral(".."), o.user, o.group, o.language, o.company, key, QString(), QString(), 1,
                         target, 1);
    const Answer a = parseAnswer(qv::test::readFile(target));
    EXPECT_EQ(a.action(), QStringLiteral("ENOREC"));
    EXPECT_TRUE(a.head.value(QStringLiteral("ENCODEDXML")).isEmpty());
    // The copy lies outside the test's data folder, and QFile::copy does not overwrite, so one
    // left behind could make the ASSERT on copying fail in a later run.
    QFile::remove(planted);
}

} // namespace
