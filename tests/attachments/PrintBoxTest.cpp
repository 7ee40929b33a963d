// The print box: its list file, the link a document is fetched through and
// the host command; then the dialog against the simulator's print box.
#include "AttachmentsSimSupport.h"
#include "DesktopOpenSupport.h"
#include "attachments/core/xfPrintBox.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Tests the print box from its parts up to the dialog. The first tests call the core functions
// directly: reading a list document into entries, choosing between an entry's two links and
// building the host command. The simulator tests then open the attachments dialog, press its spool
// button and run a callback inside the print box, which returns the dialog result. What they
// compare is the grid, the file taken over and the simulator's request log. The callback has to be
// in place before the dialog opens, and the log is read once the dialog has closed.
TEST(PrintBoxList, EntriesOfTheListFile)
{
    struct Case
    {
        const char* name;
        QByteArray document;
        // Serves as the expected order and, through its size, as the expected return value. The
        // rows show that the first child of QVDOC decides: a comment or HEAD there gives nothing,
        // while after a PRINT a SPOOL counts as well.
        QStringList descriptions;
    } cases[] = {
        {"two entries", "<QVDOC>\n  <PRINT><DSXPRTXT>Fattura</DSXPRTXT></PRINT>\n  <PRINT><DSXPRTXT>Listino</DSXPRTXT></PRINT></QVDOC>",
         {"Fattura", "Listino"}},
        {"a sibling of another name is an entry too",
         "<QVDOC><PRINT><DSXPRTXT>A</DSXPRTXT></PRINT><SPOOL><DSXPRTXT>B</DSXPRTXT></SPOOL></QVDOC>", {"A", "B"}},
        {"a comment first: nothing", "<QVDOC><!-- list --><PRINT><DSXPRTXT>A</DSXPRTXT></PRINT></QVDOC>", {}},
        {"another first element: nothing", "<QVDOC><HEAD/><PRINT><DSXPRTXT>A</DSXPRTXT></PRINT></QVDOC>", {}},
        {"no QVDOC", "<LIST><PRINT><DSXPRTXT>A</DSXPRTXT></PRINT></LIST>", {}},
        {"not XML", "<QVDOC><PRINT>", {}},
        {"blank values stay empty", "<QVDOC><PRINT><DSXPRTXT>   </DSXPRTXT></PRINT></QVDOC>", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xfPrintBoxList list;
        EXPECT_EQ(xfReadPrintBoxList(c.document, list), c.descriptions.size());
        QStringList seen;
        for (const auto& e : list)
            seen << e->m_description;
        EXPECT_EQ(seen, c.descriptions);
    }

    // Every field, and entries appended to what the list held.
    xfPrintBoxList list;
    // An entry put in by hand, to show that reading does not clear the list.
    list.push_back(std::make_unique<xfPrintBox>());
    const QByteArray all = "<QVDOC><PRINT><DSXPRTXT>d</DSXPRTXT><DSXUSRDT>n</DSXUSRDT><DSXPDATA>1/2/26</DSXPDATA>"
                           "<DSXPTIME>t</DSXPTIME><DSXSPLNB>7</DSXSPLNB><DSXJOBNA>j</DSXJOBNA><DSXJOBNU>9</DSXJOBNU>"
                           "<DSXPSTAT>RDY</DSXPSTAT><DSXPIMG1>/A/B.PDF</DSXPIMG1><DSXPIMG2>EXEI://X</DSXPIMG2>"
                           "<OTHER>o</OTHER></PRINT></QVDOC>";
    // The result is the size of the whole list and not the number added: one entry by hand and one
    // read give 2.
    ASSERT_EQ(xfReadPrintBoxList(all, list), 2);
    const xfPrintBox& e = *list.back();
    // The fields are compared in the order of the XML elements, each with a different text, so two
    // swapped fields would show. The unknown element OTHER does no harm.
    EXPECT_EQ(QStringList({e.m_description, e.m_name, e.m_date, e.m_time, e.m_spoolNumber, e.m_jobName, e.m_jobNumber,
                           e.m_status, e.m_image1, e.m_image2}),
              QStringList({"d", "n", "1/2/26", "t", "7", "j", "9", "RDY", "/A/B.PDF", "EXEI://X"}));
}

TEST(PrintBoxList, TheLinkADocumentIsFetchedThrough)
{
    // The first link wins if it names '*PDF' or if there is no second; otherwise the second is
    // taken, even when it is a plain path like the first, as in /SPOOL/A.TXT with /SPOOL/B.TXT.
    struct Case
    {
        const char* first;
        const char* second;
        const char* chosen;
    } cases[] = {
        {"EXEI://A '*PDF'", "EXEI://B '*PDF'", "EXEI://A '*PDF'"},
        {"EXEI://A '*SCS'", "EXEI://B '*PDF'", "EXEI://B '*PDF'"},
        {"/SPOOL/A.TXT", "EXEI://B '*PDF'", "EXEI://B '*PDF'"},
        {"/SPOOL/A.TXT", "/SPOOL/B.TXT", "/SPOOL/B.TXT"},
        {"/SPOOL/A.TXT", "", "/SPOOL/A.TXT"},
    };
    for (const Case& c : cases) {
        xfPrintBox e;
        e.m_image1 = QLatin1String(c.first);
        e.m_image2 = QLatin1String(c.second);
        EXPECT_EQ(xfChoosePrintBoxLink(e), QLatin1String(c.chosen)) << c.first << " / " << c.second;
    }
}

TEST(PrintBoxList, TheListCommandTakesOnlyAUserName)
{
    // The user name is put in upper case, and the second argument becomes the start of the list's
    // file name: K18A gives K18Aprtr.xml.
    EXPECT_EQ(xfPrintBoxListCommand(QStringLiteral("qvdemo"), QStringLiteral("K18A")),
              QStringLiteral("CALL PGM(QVGPRTR) PARM('*LOCAL' 'QVDEMO' 'K18Aprtr.xml')"));
    // An empty command is the refusal. Refused are an empty name, a quote, a blank, path
    // characters and a name of 12 characters, where an IBM i user name has at most 10.
    for (const char* bad : {"", "A'B", "TOOLONGNAME1", "A B", "../X"})
        EXPECT_TRUE(xfPrintBoxListCommand(QLatin1String(bad), QStringLiteral("K")).isEmpty()) << bad;
    // A quote in the key is doubled and not refused, so K'1 stays inside its CL string as K''1.
    EXPECT_EQ(xfPrintBoxListCommand(QStringLiteral("QVDEMO"), QStringLiteral("K'1")),
              QStringLiteral("CALL PGM(QVGPRTR) PARM('*LOCAL' 'QVDEMO' 'K''1prtr.xml')"));
}

using D = xfAttachmentsDialog;

class PrintBoxSimTest : public AttachmentsSimTest
{
protected:
    static QTableWidget* grid(xfPrintBoxSelectDialog& box) { return &box.Grid(); }
    // Reads the cells as shown, top to bottom. Each row needs an item in this column, as item()
    // answers null for a cell without one.
    static QStringList column(xfPrintBoxSelectDialog& box, int c)
    {
        QStringList out;
        for (int r = 0; r < grid(box)->rowCount(); ++r)
            out << grid(box)->item(r, c)->text();
        return out;
    }
    // Opens the print box from a fresh addition (class and title given) and
    // runs `body` with it up.
    void withPrintBox(std::function<int(xfPrintBoxSelectDialog&)> body, std::function<void(D&)> after = {})
    {
        // Stored first, because the click on the spool button further down is what makes the
        // services run it.
        services.printBox = std::move(body);
        openDialog(1, [&](D& d) {
            auto* c = qobject_cast<QComboBox*>(d.Control(D::IdClassCombo));
            c->setCurrentIndex(0);
            // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the
            // test emits it for the dialog to take the class.
            Q_EMIT c->activated(0);
            typeInto(d, D::IdTitle, QStringLiteral("Stampa"));
            auto* spool = qobject_cast<QPushButton*>(d.Control(D::IdSpool));
            // Inside the lambda a failed assertion leaves only the lambda, not the test that
            // called withPrintBox.
            ASSERT_TRUE(spool && spool->isEnabled());
            QTest::mouseClick(spool, Qt::LeftButton);
            // The click returns when the print box has closed, so at this point the attachments
            // dialog already holds what was taken from it.
            if (after)
                after(d);
        });
    }
    // Writes the profile setting; the test that needs it calls this before it opens the box.
    void setSwitch(const char* value)
    {
        xfWriteProfileString(QString::fromLatin1(xfSettings::kSectionApplications),
                             QString::fromLatin1(xfSettings::kPrintBoxSwitch), QLatin1String(value));
    }
};

TEST_F(PrintBoxSimTest, ListsTheSignedOnUsersSpoolDocuments)
{
    withPrintBox([&](xfPrintBoxSelectDialog& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Quovane400 - PrintBox"));
        EXPECT_EQ(column(box, 0), (QStringList{QStringLiteral("Fattura 12/2026"), QStringLiteral("Listino prezzi"),
                                               QStringLiteral("Ordine cliente 7")}));
        // The switch is off: the user stays the signed-on one.
        EXPECT_FALSE(box.findChild<QWidget*>(QStringLiteral("ctl7380"))->isEnabled());
        EXPECT_FALSE(box.findChild<QWidget*>(QStringLiteral("ctl7382"))->isEnabled());
        // With QV_GRAB set in the environment a picture of the box is saved as well; it plays no
        // part in the result.
        if (qEnvironmentVariableIsSet("QV_GRAB"))
            box.grab().save(QStringLiteral("/tmp/print_box.png"));
        EXPECT_TRUE(compareWithGolden(QStringLiteral("print_box"), dumpWidgetTree(&box)));
        // Rejected closes the box without taking a document, so this test is about the list alone.
        return int(QDialog::Rejected);
    });
    const QStringList lists = matching(requests(), QStringLiteral("EXECSCMD CALL PGM(QVGPRTR)"));
    ASSERT_EQ(lists.size(), 1);
    // The match ends at the opening quote of the third parameter, leaving the list's file name
    // open.
    EXPECT_TRUE(lists.first().contains(QStringLiteral("PARM('*LOCAL' 'QVDEMO' '"))) << lists.first().toStdString();
}

TEST_F(PrintBoxSimTest, TheUserEditWithTheSwitchOn)
{
    setSwitch("Y");
    withPrintBox([&](xfPrintBoxSelectDialog& box) {
        auto* user = box.findChild<QLineEdit*>(QStringLiteral("ctl7380"));
        auto* modify = box.findChild<QPushButton*>(QStringLiteral("ctl7382"));
        EXPECT_TRUE(user->isEnabled());
        EXPECT_EQ(user->text(), QStringLiteral("QVDEMO"));
        // An empty user is the signed-on user: the list comes again.
        user->clear();
        QTest::mouseClick(modify, Qt::LeftButton);
        EXPECT_EQ(grid(box)->rowCount(), 3);
        // Another user's list is the host's to give: QVDEMO gets none.
        user->setText(QStringLiteral("VGOJORDI"));
        QTest::mouseClick(modify, Qt::LeftButton);
        EXPECT_EQ(grid(box)->rowCount(), 0);
        // What is no user name never reaches the host.
        user->setText(QStringLiteral("A') X('"));
        QTest::mouseClick(modify, Qt::LeftButton);
        // The grid was empty before this click too, so it is the request count below that shows
        // nothing was sent.
        EXPECT_EQ(grid(box)->rowCount(), 0);
        return int(QDialog::Rejected);
    });
    const QStringList lists = matching(requests(), QStringLiteral("EXECSCMD CALL PGM(QVGPRTR)"));
    // One list on opening, one for the empty user and one for VGOJORDI; the refused name adds
    // none.
    ASSERT_EQ(lists.size(), 3) << lists.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lists.at(1).contains(QStringLiteral("'QVDEMO'")));
    EXPECT_TRUE(lists.at(2).contains(QStringLiteral("'VGOJORDI'")));
}

TEST_F(PrintBoxSimTest, OkTakesThePdfOfTheSelectedSpoolDocument)
{
    withPrintBox(
        [&](xfPrintBoxSelectDialog& box) {
            // Selecting fetches nothing by itself here: the document comes when the box ends with
            // Accepted.
            grid(box)->selectRow(0);
            return int(QDialog::Accepted);
        },
        [&](D& d) {
            const QString taken = d.PathToArchive();
            EXPECT_TRUE(taken.endsWith(QStringLiteral(".PDF"), Qt::CaseInsensitive)) << taken.toStdString();
            // The content is checked as well as the extension, since a PDF begins with this
            // signature.
            EXPECT_TRUE(readFile(taken).startsWith("%PDF-"));
            EXPECT_EQ(edit(d, D::IdPathToArchive)->text(), taken);
        });
    // "*SCS" first, "*PDF" second: the second is fetched, and the host's
    // copy removed.
    const QStringList log = requests();
    EXPECT_EQ(matching(log, QStringLiteral("EXECI")),
              QStringList{QStringLiteral("EXECI CALL PGM(QVGSPLF) PARM('QPADEV0001' '123456' '1' '*PDF')")});
    EXPECT_EQ(matching(log, QStringLiteral("GETIFSOBJ /QVTMP/SPL")).size(), 1) << log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PrintBoxSimTest, DoubleClicks)
{
    // On a cell: the document is fetched there and then (the list's IFS
    // path); OK takes it without fetching again.
    withPrintBox(
        [&](xfPrintBoxSelectDialog& box) {
            // visualItemRect answers in viewport coordinates, so the mouse events go to the
            // viewport and not to the table.
            const QRect cell = grid(box)->visualItemRect(grid(box)->item(1, 0));
            // A double click is a press, a release, then the double click.
            QTest::mousePress(grid(box)->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseRelease(grid(box)->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid(box)->viewport(), Qt::LeftButton, {}, cell.center());
            // Compares addresses: the selection has to be the very entry the list owns, not an
            // equal one.
            EXPECT_EQ(box.Grid().SelectedEntry(), box.Grid().List().at(1).get());
            EXPECT_FALSE(box.Grid().List().at(1)->m_localFile.isEmpty());
            return int(QDialog::Accepted);
        },
        [&](D& d) { EXPECT_EQ(readFile(d.PathToArchive()).left(14), QByteArrayLiteral("LISTINO PREZZI")); });
    // One download for the double click and OK together: OK reuses the entry's m_localFile.
    EXPECT_EQ(matching(requests(), QStringLiteral("GETIFSOBJ /QVPUBLIC/SPOOL")).size(), 1)
        << requests().join(QLatin1Char('\n')).toStdString();
    // The document fetched by the double click was opened, once.
    ASSERT_EQ(services.received.size(), 1);
    EXPECT_EQ(readFile(services.received.first()).left(14), QByteArrayLiteral("LISTINO PREZZI"));
}

// The same with the client's own opener: the desktop gets the fetched copy
// once, for an IFS path and for a document a host program made.
TEST_F(PrintBoxSimTest, ADoubleClickHandsTheFetchedCopyToTheDesktopOnce)
{
    DesktopOpenRecorder desktop;
    services.realOpener = true;
    withPrintBox([&](xfPrintBoxSelectDialog& box) {
        // Row 1 goes first, so the received files are the one from the IFS path and then the PDF a
        // host program made.
        for (int row : {1, 0}) {
            const QRect cell = grid(box)->visualItemRect(grid(box)->item(row, 0));
            QTest::mousePress(grid(box)->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseRelease(grid(box)->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid(box)->viewport(), Qt::LeftButton, {}, cell.center());
        }
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(services.received.size(), 2);
    // Equal in number and order, so a copy handed to the desktop twice would fail here.
    EXPECT_EQ(desktop.opened(), services.received);
    EXPECT_TRUE(readFile(services.received.at(1)).startsWith("%PDF-"));
}

TEST_F(PrintBoxSimTest, ARowHeaderDoubleClickEndsWithThatRow)
{
    withPrintBox(
        [&](xfPrintBoxSelectDialog& box) {
            QHeaderView* header = grid(box)->verticalHeader();
            // The middle of the third row's header section, in the coordinates of the header's
            // viewport.
            const int y = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
            QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->width() / 2, y));
            // The double click itself accepts the box. The callback passes that result on instead
            // of choosing one, so the document is taken with no OK pressed.
            EXPECT_EQ(box.result(), int(QDialog::Accepted));
            return box.result();
        },
        [&](D& d) { EXPECT_TRUE(readFile(d.PathToArchive()).startsWith("%PDF-")); });
    // An IFS path without "*PDF" first, the PDF form second.
    EXPECT_EQ(matching(requests(), QStringLiteral("EXECI")),
              QStringList{QStringLiteral("EXECI CALL PGM(QVGSPLF) PARM('QPADEV0002' '123401' '3' '*PDF')")});
}

} // namespace
