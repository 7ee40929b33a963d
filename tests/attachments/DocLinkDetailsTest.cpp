// The details of a document link: its stored versions on the simulator's
// IFS, listed, viewed, saved and deleted.
#include "AttachmentsSimSupport.h"
#include "DesktopOpenSupport.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/xfQuovane400Session.h"

#include <QHeaderView>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Puts the document link details dialog through listing, viewing, saving and deleting against the
// simulator. The fixture starts the simulator on its own copy of the demo data, so a test can
// place files under the IFS folder and look there afterwards for what is gone. Most tests skip the
// host call: dialog() writes an answer by hand, has it parsed and shows the window, then tick()
// and press() work it with real mouse clicks. Files fetched and folders shown land in the shared
// services object, message texts in boxes. The last test takes the whole road through a connected
// session.
class DocLinkDetailsTest : public AttachmentsSimTest
{
protected:
    // One stored version as the host's answer names it. The exists flag is only what the answer
    // claims; whether the file is really on the IFS depends on put().
    struct Version
    {
        // Used as the XML element name, so it must be spelled as the parser expects, such as
        // ORIGINAL_PATH.
        const char* kind;
        const char* path;
        bool exists;
    };

    void SetUp() override
    {
        AttachmentsSimTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // No file is changed, but the call is needed: it sets m_simData, on which ifs() builds its
        // paths, and restarts the simulator on that copy. Deletions therefore stay out of the
        // original demo data.
        useAttachData({});
        xfSetXmlUtf8Mode(1);
        // Yes/No questions get the current value of answer, read when the question comes up, so a
        // test can change it between two dialogs. Other boxes get the headless default.
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            boxes << text;
            return (kind & xfMbButtonsMask) == xfMbYesNo ? answer : xfHeadlessMessageBoxAnswer(kind);
        });
    }
    // A file of the simulator's IFS.
    QString ifs(const QString& hostPath) const { return m_simData + QStringLiteral("/ifs") + hostPath; }
    // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
    void put(const QString& hostPath, const QByteArray& bytes) { ASSERT_TRUE(writeFile(ifs(hostPath), bytes)); }

    // The dialog over an answer naming `versions`, initialised and shown.
    std::unique_ptr<xfDocLinkDetailsDialog> dialog(const QList<Version>& versions, const char* deleteAuth = "S",
                                                   const char* signedAuth = "N")
    {
        QByteArray paths;
        for (const Version& v : versions)
            paths += QByteArray("<") + v.kind + " file_exist=\"" + (v.exists ? "Y" : "N") + "\">" + v.path + "</"
                     + v.kind + ">";
        const QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD><ACTION>PROCEED</ACTION>"
                               "</QVHEAD><QVDATA><LINKS><XKEYUN>1</XKEYUN></LINKS><LINKPATHS>"
                               + paths + "</LINKPATHS><LINKAUTH><XLKDDE>" + deleteAuth + "</XLKDDE><XLKAFI>" + signedAuth
                               + "</XLKAFI></LINKAUTH></QVDATA></QVDOC>\n";
        const QString file = QDir(freshFolder(QStringLiteral("answer"))).filePath(QStringLiteral("a.xml"));
        writeFile(file, doc);
        auto d = std::make_unique<xfDocLinkDetailsDialog>();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return the dialog. Links and environment are filled in before show(), so the dialog has
        // both when it comes up.
        EXPECT_EQ(d->m_links.ParseAnswer(file), 1);
        d->m_environment = m_env.get();
        d->show();
        QApplication::processEvents();
        return d;
    }
    // One line per row: the kind number from the vertical header, then the name and the host path,
    // as in "3 Public PDF /DL/PUB.PDF". Column 0 holds only the check box and is left out.
    static QStringList rows(xfDocLinkDetailsDialog& d)
    {
        QStringList out;
        QTableWidget& g = d.Grid();
        for (int r = 0; r < g.rowCount(); ++r)
            out << QStringLiteral("%1 %2 %3")
                       .arg(g.verticalHeaderItem(r)->text(), g.item(r, 1)->text(), g.item(r, 2)->text());
        return out;
    }
    // Ticks the rows with a click in their check box.
    static void tick(xfDocLinkDetailsDialog& d, std::initializer_list<int> rowsToTick)
    {
        QTableWidget& g = d.Grid();
        for (int r : rowsToTick) {
            // The item rectangle is in viewport coordinates, so the click goes to the viewport.
            // Ten pixels from the left edge lands on the check box and not on the rest of the
            // cell.
            const QRect cell = g.visualItemRect(g.item(r, 0));
            const QPoint box(cell.left() + 10, cell.center().y());
            QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, box);
            // A click toggles, so a row that was already ticked would end up unticked and fail
            // here.
            EXPECT_EQ(g.item(r, 0)->checkState(), Qt::Checked) << r;
        }
    }
    static void press(xfDocLinkDetailsDialog& d, int id)
    {
        auto* b = d.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id));
        ASSERT_TRUE(b && b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    int answer = xfIdYes;
};

TEST_F(DocLinkDetailsTest, RowsOfTheVersionsOnTheIfs)
{
    // Kinds 5, 6 and 9 are never listed, whatever the mask says.
    auto none = dialog({{"PUBLIC_SIGNED_PDF_LASTREV_PATH", "/DL/A", true},
                        {"PUBLIC_SIGNED_PDF_DETACH_PATH", "/DL/B", true},
                        {"PUBLIC_SIGNED_LASTREV_PATH", "/DL/C", true}});
    // Each version marked "Y" sets the bit of its kind number: 0x20 for 5, 0x40 for 6 and 0x200
    // for 9 make 0x260. The mask is full, yet the grid stays empty.
    EXPECT_EQ(none->m_links.m_paths.m_existsMask, 0x260u);
    EXPECT_EQ(none->Grid().rowCount(), 0);

    // Five versions give four rows: the second is marked "N" and is dropped. The header keeps the
    // kind number, so the rows read 1, 3, 4 and 12 and not 1 to 4.
    auto d = dialog({{"ORIGINAL_PATH", "/DL/ORIG.DOC", true},
                     {"ORIGINAL_LASTREV_PATH", "/DL/ORIG-REV2.DOC", false},
                     {"PUBLIC_PDF_PATH", "/DL/PUB.PDF", true},
                     {"PUBLIC_PDF_LASTREV_PATH", "/DL/PUB-REV2.PDF", true},
                     {"PUBLIC_SIGNED_TIMESTAMP_PATH", "/DL/PUB.P7M.TSR", true}});
    EXPECT_EQ(rows(*d), (QStringList{QStringLiteral("1 Original /DL/ORIG.DOC"), QStringLiteral("3 Public PDF /DL/PUB.PDF"),
                                     QStringLiteral("4 Public PDF Last Rev /DL/PUB-REV2.PDF"),
                                     QStringLiteral("12 Public Timestamp /DL/PUB.P7M.TSR")}));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Dettagli Documento Collegato"));
    EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("ctl7187"))->isEnabled());
    // With XLKDDE "N" control 7187 is disabled; the dialog above, with the default "S", has it
    // enabled.
    auto locked = dialog({{"ORIGINAL_PATH", "/DL/ORIG.DOC", true}}, "N");
    EXPECT_FALSE(locked->findChild<QWidget*>(QStringLiteral("ctl7187"))->isEnabled());
}

TEST_F(DocLinkDetailsTest, DeletingKeepsOriginalsAndSignedCopiesWithoutTheirAuthorisation)
{
    for (const char* p : {"/DL/ORIG.DOC", "/DL/ORIG-REV2.DOC", "/DL/PUB.PDF", "/DL/PUB-REV2.PDF", "/DL/PUB.P7M"})
        put(QLatin1String(p), "x");
    // All five are listed, so the row numbers ticked below follow this order: 0 and 1 the
    // originals, 2 and 3 the public PDFs, 4 the signed copy.
    const QList<Version> versions{{"ORIGINAL_PATH", "/DL/ORIG.DOC", true},
                                  {"ORIGINAL_LASTREV_PATH", "/DL/ORIG-REV2.DOC", true},
                                  {"PUBLIC_PDF_PATH", "/DL/PUB.PDF", true},
                                  {"PUBLIC_PDF_LASTREV_PATH", "/DL/PUB-REV2.PDF", true},
                                  {"PUBLIC_SIGNED_PATH", "/DL/PUB.P7M", true}};
    // Only the originals: asked, nothing removed, closed.
    auto d = dialog(versions);
    tick(*d, {0, 1});
    press(*d, xfDocLinkDetailsDialog::IdDelete);
    // Exactly one box: the question is asked, and no second message says that the originals were
    // kept.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Do you really want to delete selected files?")});
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(QFile::exists(ifs(QStringLiteral("/DL/ORIG.DOC"))));
    EXPECT_TRUE(QFile::exists(ifs(QStringLiteral("/DL/ORIG-REV2.DOC"))));

    // The public PDF goes; the signed copy needs XLKAFI "S".
    d = dialog(versions);
    tick(*d, {2, 4});
    press(*d, xfDocLinkDetailsDialog::IdDelete);
    EXPECT_FALSE(QFile::exists(ifs(QStringLiteral("/DL/PUB.PDF"))));
    EXPECT_TRUE(QFile::exists(ifs(QStringLiteral("/DL/PUB.P7M"))));

    // "Public PDF Last Rev" acts on its own path; No removes nothing.
    answer = xfIdNo;
    // PUB.PDF is already gone from the IFS, but the answer still marks it "Y", so it keeps its row
    // and row 3 is still PUB-REV2.PDF.
    d = dialog(versions);
    tick(*d, {3});
    press(*d, xfDocLinkDetailsDialog::IdDelete);
    EXPECT_TRUE(QFile::exists(ifs(QStringLiteral("/DL/PUB-REV2.PDF"))));
    answer = xfIdYes;
    d = dialog(versions, "S", "S");
    tick(*d, {3, 4});
    press(*d, xfDocLinkDetailsDialog::IdDelete);
    EXPECT_FALSE(QFile::exists(ifs(QStringLiteral("/DL/PUB-REV2.PDF"))));
    EXPECT_FALSE(QFile::exists(ifs(QStringLiteral("/DL/PUB.P7M"))));
}

TEST_F(DocLinkDetailsTest, ViewAndSave)
{
    put(QStringLiteral("/DL/PUB.P7M.TSR"), "stamp");
    put(QStringLiteral("/DL/ORIG.DOC"), "original");
    put(QStringLiteral("/DL/PUB.PDF"), "%PDF-1.4 pub");
    // A time stamp whose signed copy is not on the IFS: only the stamp.
    auto d = dialog({{"PUBLIC_SIGNED_PATH", "/DL/PUB.P7M", false}, {"PUBLIC_SIGNED_TIMESTAMP_PATH", "/DL/PUB.P7M.TSR", true}});
    tick(*d, {0});
    press(*d, xfDocLinkDetailsDialog::IdView);
    ASSERT_EQ(services.received.size(), 1);
    EXPECT_TRUE(services.received.first().endsWith(QStringLiteral("/Signed/PUB.P7M.TSR")));
    EXPECT_EQ(readFile(services.received.first()), QByteArrayLiteral("stamp"));
    // The stamp is alone in its folder: no empty or partial PUB.P7M is left beside it.
    EXPECT_EQ(QDir(QFileInfo(services.received.first()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("PUB.P7M.TSR")});
    // Viewing clears the tick, which the save step further down relies on.
    EXPECT_EQ(d->Grid().item(0, 0)->checkState(), Qt::Unchecked);

    // Two rows ticked: the upper one is opened.
    services.received.clear();
    d = dialog({{"ORIGINAL_PATH", "/DL/ORIG.DOC", true}, {"PUBLIC_PDF_PATH", "/DL/PUB.PDF", true}});
    tick(*d, {0, 1});
    press(*d, xfDocLinkDetailsDialog::IdView);
    ASSERT_EQ(services.received.size(), 1);
    EXPECT_EQ(readFile(services.received.first()), QByteArrayLiteral("original"));

    // Save: every ticked version into the chosen folder, which is shown.
    services.destination = freshFolder(QStringLiteral("saved"));
    // Same dialog as for the view. Both rows must be unticked by now, or these clicks would clear
    // them and tick() would fail.
    tick(*d, {0, 1});
    press(*d, xfDocLinkDetailsDialog::IdSave);
    EXPECT_EQ(QDir(services.destination).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("ORIG.DOC"), QStringLiteral("PUB.PDF")}));
    EXPECT_EQ(services.foldersShown, QStringList{services.destination});
}

// The client's own opener: the fetched copy reaches the desktop once.
TEST_F(DocLinkDetailsTest, ViewHandsTheFetchedCopyToTheDesktopOnce)
{
    // Must be in place before View is pressed; its destructor gives back the file URL handler and
    // the search path.
    DesktopOpenRecorder desktop;
    services.realOpener = true;
    put(QStringLiteral("/DL/ORIG.DOC"), "original");
    auto d = dialog({{"ORIGINAL_PATH", "/DL/ORIG.DOC", true}});
    tick(*d, {0});
    press(*d, xfDocLinkDetailsDialog::IdView);
    ASSERT_EQ(services.received.size(), 1);
    // opened() joins the URL handler's files with the xdg-open log, so a copy handed over by both
    // roads would appear twice and fail the comparison.
    EXPECT_EQ(desktop.opened(), services.received);
    EXPECT_EQ(readFile(services.received.first()), QByteArrayLiteral("original"));
}

TEST_F(DocLinkDetailsTest, TheAgentKeepsToTheEnvironmentsScheme)
{
    for (int ssl : {0, 1}) {
        m_env->SetSSL(ssl);
        // A new dialog for each setting, made after SetSSL, so its agent takes the scheme from the
        // environment as it is then.
        auto d = dialog({{"ORIGINAL_PATH", "/DL/ORIG.DOC", true}});
        EXPECT_EQ(d->Agent().IsSSL(), ssl);
        EXPECT_EQ(d->Agent().GetHost(), m_env->GetHostAndPort());
    }
    m_env->SetSSL(0);
}

TEST_F(DocLinkDetailsTest, TheFieldsLinkAsksTheHostsDetailsProgram)
{
    QStringList shown;
    // The rows are copied while the dialog is up, since the test holds no dialog of its own here.
    services.details = [&](xfDocLinkDetailsDialog& d) { shown = rows(d); };
    xfQuovane400Session session;
    session.SetURL(m_sim.displayUrl());
    session.m_user = m_env->GetUser();
    session.m_password = m_env->GetPassword();
    ASSERT_TRUE(session.Connect(0));
    EXPECT_EQ(xfShowDocumentLinkDetails(&session, QStringLiteral("DOC'1"), nullptr), 1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("1 Original /QUOVANE400/OBJECTS/MANUALE.PDF")});
    // The link text in its 256 places, its apostrophe doubled.
    bool asked = false;
    // The library name is padded to ten places. The blank after DOC''1 shows that the link text is
    // padded too, though its full length is not checked.
    for (const QString& line : requests())
        asked |= line.contains(QStringLiteral("CALL PGM(QVDEMO/QVATTDTL) PARM('QVDEMO    ' 'DOC''1 "));
    EXPECT_TRUE(asked) << requests().join(QLatin1Char('\n')).toStdString();
}

} // namespace
