// The grid's attachments check, the signing of a cell's document and the
// root certificates taken from the gateway, against the simulator's demo
// customer list (three customers).
#include "SubfileGridDemoSupport.h"

#include "DemoCustomers.h"
#include "attachments/SigningSupport.h"
#include "attachments/xfAttachmentsServices.h"
#include "attachments/xfDocLinkDetailsDialog.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfSettingsCatalogue.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "model/xfSubfileRow.h"
#include "subfile/xfSubfileControlEx.h"

#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>

namespace qv::test {
namespace {

// Runs the grid's attachment features from the request that leaves the grid to what comes back.
// The check builds a line for each record in view, sends them in one command and colours the row
// headers from the answer. Signing writes a request file and starts a program, here a script that
// records what it was given. The certificate tests count fetches in the simulator's request log.
// Each fixture changes settings that outlive it and puts them back in TearDown.
TEST(SubfileAttachmentCheckLine, KeepsTheFirstTwoLiteralsOfTheCommand)
{
    struct Case
    {
        const char* command;
        const char* line;
    } cases[] = {
        {"CALL P PARM('A' 'B' 'C')", "'A' 'B' "},
        // A doubled apostrophe stays inside its literal.
        {"CALL P PARM('D''ARCO' 'B' 'C')", "'D''ARCO' 'B' "},
        {"CALL P PARM('A' 'O''NEIL' 'C' 'D')", "'A' 'O''NEIL' "},
        // Fewer literals: the rest of the text from the first one.
        {"CALL P PARM('A' 'B')", "'A' 'B')"},
        {"CALL P", "CALL P"},
    };
    // The line keeps the blank after the second literal, but only if a third one follows. With
    // two, the closing bracket stays in, as in 'A' 'B'), and with none the whole command comes
    // back.
    for (const Case& c : cases)
        EXPECT_EQ(xfSubfileControl::AttachmentCheckLine(QString::fromUtf8(c.command)), QString::fromUtf8(c.line))
            << c.command;
}

class SubfileAttachmentsSim : public SubfileGridDemoSim
{
protected:
    void SetUp() override
    {
        m_data = demoDataCopy();
        // The number of customers must match the one given to generateDemoCustomers below, so that
        // the codes worked out here are those in the rows of the list.
        m_simArguments << QStringLiteral("--data") << m_data << QStringLiteral("--demo-customers")
                       << QStringLiteral("3");
        SubfileGridDemoSim::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each message is noted and answered at once, so that no box can hold up the test and a
        // test can check that none came.
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
        // The check's command does not apply to the second customer.
        const QList<qvsim::DemoCustomer> customers = qvsim::generateDemoCustomers(3);
        codes.clear();
        for (const qvsim::DemoCustomer& c : customers)
            codes << QString::number(c.code);
        // The condition on CODE leaves out the second customer. SECOND is filled in with replace
        // rather than arg, because arg would use up the %1 that belongs to the command.
        const QByteArray xml = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<XFCMDDOC>
  <XFCMD><CMDKEY>CUSTATT</CMDKEY><TEXT>Allegati/Documenti del cliente</TEXT>
    <QVCMD>CALL PGM(QVATTCHK) PARM('%1' 'CLIENTI' 'DOC')</QVCMD><QVCMDCATG>5</QVCMDCATG>
    <DSPFLIB>QVDEMO</DSPFLIB><DSPF>CUSTLIST</DSPF>
    <V1 N="CODE" T="N" LF="1" LT="6" D="0" M="Y" R="&lt;&gt; SECOND"/></XFCMD>
</XFCMDDOC>
)").replace(QLatin1String("SECOND"), codes.value(1)).toUtf8();
        loadHostCommands(m_data, xml.constData());
        // A fatal failure inside the helper only leaves the helper, so it has to be looked for
        // here before the list is opened.
        if (HasFatalFailure())
            return;
        grid = openCustomerList();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->GetSubfileModel()->GetRowCount(), 3);
    }
    void TearDown() override
    {
        // The function set in SetUp refers to this fixture, so one without a capture replaces it
        // before the fixture goes away.
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        // The command map is reached through a global function and outlives the fixture; it is
        // emptied so that the next test does not find this command.
        xfGetCommandMap().RemoveAll();
        SubfileGridDemoSim::TearDown();
    }

    QAction* checkEntry()
    {
        // Opens the menu and looks one level down: the slash in the command's text makes Allegati
        // the submenu and Documenti del cliente the entry. The result is null when there is no
        // menu or no such entry.
        grid->OnCheckAttachments();
        QMenu* menu = grid->m_attachmentMenu;
        if (!menu)
            return nullptr;
        for (QAction* a : menu->actions())
            if (QMenu* sub = a->menu())
                for (QAction* entry : sub->actions())
                    if (entry->text() == QLatin1String("Documenti del cliente"))
                        return entry;
        return nullptr;
    }

    // The row header's colour of a record, as the screen shows it.
    QColor headerColour(int record)
    {
        // Row headers are frozen: the left view paints them.
        QTableView* left = grid->FrozenLeftView();
        // The record number is turned into its first grid row, and column 0 is the row header.
        const QRect cell = left->visualRect(grid->Model().index(grid->GetFirstRowOfRecord(record), 0));
        left->viewport()->update();
        // The rectangle is in viewport coordinates, so the picture is taken of the viewport and
        // not of the whole view.
        const QImage shot = left->viewport()->grab().toImage();
        // The colour most of the cell shows: its interior.
        QHash<QRgb, int> seen;
        // Starts one pixel in and stops before the last one, so that the cell's border is not
        // counted.
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            for (int x = cell.left() + 1; x < cell.right(); ++x)
                ++seen[shot.pixel(x, y)];
        // A colour that was not seen counts as 0, so the first one met replaces this start value.
        // If the cell has no pixels in range the result is black.
        QRgb most = 0;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (it.value() > seen.value(most))
                most = it.key();
        return QColor(most);
    }

    QString m_data;
    QStringList codes;
    QStringList boxes;
    xfSubfileControlEx* grid = nullptr;
};

TEST_F(SubfileAttachmentsSim, TheCheckMarksTheRecordsWithDocumentsAndTheClearRemovesTheMarks)
{
    ASSERT_FALSE(HasFatalFailure());
    QAction* entry = checkEntry();
    ASSERT_NE(entry, nullptr);
    // The entry carries its command id, which the grid later keeps in order to repeat the check.
    const int id = entry->data().toInt();
    ASSERT_GE(id, 15000);
    ASSERT_LE(id, 15999);

    // One line per record in view; the second does not take the command.
    const QStringList lines = grid->BuildAttachmentCheckLines(grid->m_attachmentMarksMap, id);
    ASSERT_EQ(lines.size(), 3);
    // The code is padded with zeros to six places: 42 would be sent as '000042'.
    EXPECT_EQ(lines[0], QStringLiteral("'%1' 'CLIENTI' ").arg(codes[0], 6, QLatin1Char('0')));
    // A record the command does not apply to still takes up a line, so that line and record keep
    // the same index.
    EXPECT_EQ(lines[1], QLatin1String("INVALID"));
    EXPECT_EQ(lines[2], QStringLiteral("'%1' 'CLIENTI' ").arg(codes[2], 6, QLatin1Char('0')));

    // Taken from the second record before the check and compared with the first one after the
    // clear, so it relies on unmarked headers sharing one colour.
    const QColor plain = headerColour(1);
    const int before = count("EXECSCMD");
    entry->trigger();
    // The answer arrives through the event loop, so the test waits for it, for up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(grid->m_attachmentMarks, 1, 10000);
    // One command serves all three records.
    EXPECT_EQ(count("EXECSCMD"), before + 1);
    EXPECT_EQ(grid->m_attachmentCommandId, id);
    // The flags are narrowed to 16 while marks are shown; clearing the marks sets them back to
    // 255.
    EXPECT_EQ(grid->m_selectionFlags, 16);
    xfSubfileModel* model = grid->GetSubfileModel();
    EXPECT_EQ(model->GetRow(0)->m_attachmentMark, 1);
    // Record 1 gets mark 2 because its line was INVALID. Only mark 1 is painted in the marked
    // colour, as the header checks below show.
    EXPECT_EQ(model->GetRow(1)->m_attachmentMark, 2);
    EXPECT_EQ(model->GetRow(2)->m_attachmentMark, 1);
    // Lets pending paint work run before the headers are looked at.
    QApplication::processEvents();
    const QColor marked(255, 207, 159);
    EXPECT_EQ(headerColour(0), marked);
    EXPECT_NE(headerColour(1), marked);
    EXPECT_EQ(headerColour(2), marked);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();

    // A click on the corner while the marks are shown asks again.
    grid->RepeatAttachmentCheck();
    // There is no wait here: the repeated check has to be sent before the call returns.
    EXPECT_EQ(count("EXECSCMD"), before + 2);
    EXPECT_EQ(model->GetRow(0)->m_attachmentMark, 1);

    // 9083: no marks, every selection again.
    grid->OnClearAttachmentMarks();
    EXPECT_EQ(grid->m_attachmentMarks, 0);
    EXPECT_TRUE(grid->m_attachmentMarksMap.isEmpty());
    EXPECT_EQ(grid->m_selectionFlags, 255);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(model->GetRow(r)->m_attachmentMark, 0);
    QApplication::processEvents();
    EXPECT_EQ(headerColour(0), plain);
    // Without marks the corner asks nothing.
    grid->RepeatAttachmentCheck();
    EXPECT_EQ(count("EXECSCMD"), before + 2);
}

TEST_F(SubfileAttachmentsSim, ADismissedCheckMenuRunsNothingAndKeepsItsAnswer)
{
    ASSERT_FALSE(HasFatalFailure());
    // An old id is planted so that the 0 expected at the end shows a real reset and not a value
    // that was never set.
    grid->m_attachmentCommandId = 15007;
    const int before = count("EXECSCMD");
    ASSERT_NE(checkEntry(), nullptr);
    // A QPointer turns null when its object is deleted, which shows that the closed menu is not
    // left behind.
    QPointer<QMenu> menu = grid->m_attachmentMenu;
    menu->close();
    // The menu is deleted through the event loop, after close has returned.
    QTest::qWait(100);
    EXPECT_TRUE(menu.isNull());
    EXPECT_EQ(count("EXECSCMD"), before);
    // The menu's answer, none, is what a corner click would repeat: nothing.
    EXPECT_EQ(grid->m_attachmentCommandId, 0);
    EXPECT_EQ(grid->m_attachmentMarks, 0);
}

// The signer's stand-in: keeps the request file, its mode and what came on
// standard input, then removes the request as the signer does.
class SubfileSigningSim : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        out = freshFolder(QStringLiteral("signer"));
        script = QDir(out).filePath(QStringLiteral("signer.sh"));
        // The script takes the path from its first argument after /F and records the request, its
        // mode and the standard input. The input is written under another name and renamed in the
        // last step, so once the file stdin exists the other two are complete as well.
        ASSERT_TRUE(writeFile(script, QStringLiteral("#!/bin/sh\nf=\"${1#/F}\"\ncp \"$f\" '%1/request.xml'\n"
                                                     "stat -c %a \"$f\" > '%1/mode'\ncat > '%1/stdin.part'\n"
                                                     "rm -f \"$f\"\nmv '%1/stdin.part' '%1/stdin'\n")
                                          .arg(out)
                                          .toUtf8()));
        // The script can only be started as a program if it has the execute permission.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Slot 25 is where signing looks for its program: it has to be marked as found as well as
        // given a path.
        m_env->m_componentFound[25] = 1;
        m_env->m_componentPaths[25] = script;
        // Signing works on the current cell. The code cell of the first record is linked to
        // MANUALE.PDF, the name the request must contain.
        grid->SetCurrentCell(grid->GetFirstRowOfRecord(0), columnOf("CODE"));
    }
    void TearDown() override
    {
        // After a skipped or failed base SetUp there may be no environment. Otherwise the slot is
        // emptied, so that later tests do not find this script.
        if (m_env) {
            m_env->m_componentFound[25] = 0;
            m_env->m_componentPaths[25].clear();
        }
        CustomerListGridTest::TearDown();
    }
    QString out, script;
};

TEST_F(SubfileSigningSim, TheRequestHoldsNoPasswordWhichGoesOnTheSignersInput)
{
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(columnOf("CODE"), 0);
    // The index is the kind passed to SignDocumentOfKind: 0 asks for S, 1 for T and 2 for both.
    const char* operations[] = {"S", "T", "S+T"};
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        // Left over from the round before, this file would end the wait at once and the old
        // request would be checked.
        QFile::remove(QDir(out).filePath(QStringLiteral("stdin")));
        grid->SignDocumentOfKind(kind);
        const QString stdinFile = QDir(out).filePath(QStringLiteral("stdin"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(stdinFile), 10000);
        const QString request = QString::fromUtf8(readFile(QDir(out).filePath(QStringLiteral("request.xml"))));
        EXPECT_TRUE(request.contains(QStringLiteral("SIGNFILE"))) << request.toStdString();
        EXPECT_TRUE(request.contains(QStringLiteral(">%1<").arg(QLatin1String(operations[kind]))))
            << request.toStdString();
        // Neither a field for the password nor its value may be in the file.
        EXPECT_FALSE(request.contains(QLatin1String("PWD"))) << request.toStdString();
        EXPECT_FALSE(request.contains(m_env->GetPassword())) << request.toStdString();
        EXPECT_TRUE(request.contains(QLatin1String("MANUALE.PDF"))) << request.toStdString();
        // Mode 600: only the owner can read or write the request.
        EXPECT_EQ(readFile(QDir(out).filePath(QStringLiteral("mode"))).trimmed(), QByteArray("600"));
        // The password is sent as one line, so the signer finds a line feed after it.
        EXPECT_EQ(readFile(stdinFile), m_env->GetPassword().toUtf8() + '\n');
    }
}

TEST_F(SubfileSigningSim, ARequestIsRemovedWhenTheSignerDoesNotStart)
{
    ASSERT_FALSE(HasFatalFailure());
    m_env->m_componentPaths[25] = QDir(out).filePath(QStringLiteral("missing-signer"));
    // Lists the request files by the start of their name. Comparing two lists allows for files
    // that were already in the folder.
    const auto requests = [] {
        return QDir(xfGetPrivateTempFolder()).entryList({QStringLiteral("@QV*")}, QDir::Files);
    };
    const QStringList before = requests();
    grid->SignDocumentOfKind(0);
    // Checked straight after the call, so the request must be removed before SignDocumentOfKind
    // returns and not by a later event.
    EXPECT_EQ(requests(), before);
}

// 9240 on a grid cell asks for the versions of the cell's own link, and
// the details dialog shows them.
TEST_F(SubfileSigningSim, TheDetailsOfTheCellsLinkAreAskedForThatLink)
{
    ASSERT_FALSE(HasFatalFailure());
    struct Services : xfAttachmentsServices
    {
        // Counts the dialog instead of running it, so nothing waits for a user.
        int RunDocLinkDetails(xfDocLinkDetailsDialog&) override
        {
            ++shown;
            return 0;
        }
        int shown = 0;
    } services;
    xfSetAttachmentsServices(&services);
    grid->ShowDocumentLinkDetails();
    // The object is a local of this test, so the hook is cleared before any assertion can leave
    // the function.
    xfSetAttachmentsServices(nullptr);
    QStringList notes;
    for (const QJsonObject& o : simtest::readRequestLog(m_log))
        if (o.value(QStringLiteral("note")).toString().contains(QLatin1String("QVATTDTL")))
            notes << o.value(QStringLiteral("note")).toString();
    // Exactly one request for details must be in the log, and only then can notes[0] be read.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(QLatin1String("/QUOVANE400/OBJECTS/MANUALE.PDF"))) << notes[0].toStdString();
    // The library is the job's document-link library, found in its list.
    EXPECT_TRUE(notes[0].contains(QLatin1String("'QVDEMO"))) << notes[0].toStdString();
    EXPECT_EQ(services.shown, 1);
}

#ifdef QV_SIGNER_PATH
// The real signer's work on the file the grid hands it: the manual behind
// the code cell, signed with the test signer's keys, verified by openssl.
TEST_F(SubfileSigningSim, TheSignersP7mOfTheLinkedManualVerifiesAgainstTheTestCa)
{
    ASSERT_FALSE(HasFatalFailure());
    TestCertificates certs;
    ASSERT_TRUE(certs.make()) << certs.error.toStdString();
    // This still starts the recording script, which tells where the document is. The real signer
    // is run by hand further down.
    grid->SignDocumentOfKind(0);
    const QString stdinFile = QDir(out).filePath(QStringLiteral("stdin"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(stdinFile), 10000);
    const QString request = QString::fromUtf8(readFile(QDir(out).filePath(QStringLiteral("request.xml"))));
    // Takes the text that follows the INFILE name up to the next tag. Without a match the path is
    // empty, so the assertion below fails and prints the request.
    const QString input =
        QRegularExpression(QStringLiteral("INFILE\"?[^>]*>([^<]+)<")).match(request).captured(1).trimmed();
    ASSERT_TRUE(QFileInfo(input).isFile()) << request.toStdString();
    const QString work = freshFolder(QStringLiteral("p7m"));
    const QString manual = QDir(work).filePath(QStringLiteral("MANUALE.PDF"));
    // The signer works on a copy in its own folder, so its output lands there and the input stays
    // as it was for the comparison at the end.
    ASSERT_TRUE(QFile::copy(input, manual));
    QProcess signer;
    signer.start(QStringLiteral(QV_SIGNER_PATH),
                 {QStringLiteral("/AS+D"), QStringLiteral("/P") + certs.pkcs12(), QStringLiteral("/I") + work,
                  QStringLiteral("/X") + work, QStringLiteral("/Z") + manual});
    // The PIN is sent as a line on standard input. Closing the channel then gives the signer an
    // end of input, so it cannot go on waiting for more.
    signer.write(QByteArray(TestCertificates::kPin) + '\n');
    signer.closeWriteChannel();
    ASSERT_TRUE(signer.waitForFinished(60000));
    ASSERT_EQ(signer.exitCode(), 0) << signer.readAllStandardError().toStdString();
    QString error;
    EXPECT_TRUE(openssl({QStringLiteral("cms"), QStringLiteral("-verify"), QStringLiteral("-binary"),
                         QStringLiteral("-inform"), QStringLiteral("DER"), QStringLiteral("-in"), manual + ".p7m",
                         QStringLiteral("-CAfile"), certs.ca(), QStringLiteral("-out"),
                         QDir(work).filePath(QStringLiteral("content.pdf"))},
                        &error))
        << error.toStdString();
    // The signed file must contain the whole document: what openssl takes out of it is compared
    // byte for byte with the input.
    EXPECT_EQ(readFile(QDir(work).filePath(QStringLiteral("content.pdf"))), readFile(input));
}
#endif

// The gateway's RootCA folder holds the simulator's test CA and another
// root; only a fingerprint the settings name lets one in.
class SubfileRootCertificatesSim : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        CustomerListGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Turns the root certificate step on for this session; TearDown clears it again.
        xfCurrentSessionConfig().QVPRCA = QStringLiteral("Y");
        const QString source = fixturePath(QStringLiteral(
            "../../tools/gateway-sim/data/objects/quovane400/RootCA/quovane400-test-ca.pem"));
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("x509"), QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
                 QStringLiteral("-sha256"), QStringLiteral("-in"), source});
        ASSERT_TRUE(p.waitForFinished(30000));
        // openssl prints a label, an equals sign and the fingerprint, so the part after the sign
        // is the value to put in the settings.
        fingerprint = QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char('='), 1).trimmed();
        // Empty if the file could not be read or openssl printed nothing. The tests would then be
        // setting no fingerprint at all.
        ASSERT_FALSE(fingerprint.isEmpty());
    }
    void TearDown() override
    {
        xfCurrentSessionConfig().QVPRCA.clear();
        // An empty value leaves no trusted fingerprint in the profile for the tests that follow.
        xfWriteProfileString(QString::fromLatin1(xfSettings::kSectionClientServer),
                             QString::fromLatin1(xfSettings::kTrustedRootFingerprints), QString());
        CustomerListGridTest::TearDown();
    }
    int fetches(const QString& name) const
    {
        int n = 0;
        // Counts requests in the simulator's log, not files on disk, so fetching an identical copy
        // again would show. The folder in front of the name is ignored.
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.value(QStringLiteral("action")).toString() == QLatin1String("GETIFSOBJ")
                && o.value(QStringLiteral("object")).toString().endsWith(name))
                ++n;
        return n;
    }
    QString fingerprint;
};

TEST_F(SubfileRootCertificatesSim, OnlyATrustedRootIsTakenAndAnUnchangedOneIsNotFetchedAgain)
{
    ASSERT_FALSE(HasFatalFailure());
    const QDir roots(m_env->GetRootCADirectory());
    const QString testCa = QStringLiteral("quovane400-test-ca.pem");
    const QString other = QStringLiteral("other-root-ca.pem");

    // No trusted fingerprint: nothing is taken.
    grid->RefreshRootCertificates();
    EXPECT_FALSE(roots.exists(testCa));
    EXPECT_FALSE(roots.exists(other));

    // Only the test CA's fingerprint is named, so the other root in the same folder must still be
    // left out.
    xfWriteProfileString(QString::fromLatin1(xfSettings::kSectionClientServer),
                         QString::fromLatin1(xfSettings::kTrustedRootFingerprints), fingerprint);
    grid->RefreshRootCertificates();
    EXPECT_TRUE(roots.exists(testCa));
    EXPECT_FALSE(roots.exists(other));
    const int fetched = fetches(testCa);
    // The count covers both refreshes so far, so it also shows that the first one, with no
    // fingerprint set, did not fetch this file.
    EXPECT_EQ(fetched, 1);

    // The local copy has the gateway's time: not fetched again.
    grid->RefreshRootCertificates();
    EXPECT_EQ(fetches(testCa), fetched);
    EXPECT_TRUE(roots.exists(testCa));
}

} // namespace
} // namespace qv::test
