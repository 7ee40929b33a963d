// The demo screen DEMODOCS (option 5 of the menu) against the gateway
// simulator: its tab folder (one page per shown dynamic SQL field, a page's
// statement run when its tab is chosen, the folder shown with its record),
// its browser fields and its large object.
#include "DynamicSqlSimSupport.h"

#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "bars/xfBarButton.h"
#include "bars/xfCommandBarServices.h"
#include "bars/xfFKeysBar.h"
#include "controls/xfStaticBrowserControl.h"
#include "controls/xfFieldController.h"
#include "controls/xfStaticCallControl.h"
#include "common/TelephoneDesktop.h"
#include "controls/xfStaticFileBrowserControl.h"
#include "controls/xfStaticLobControl.h"
#include "filemanager/CZQDFileTransferDlg.h"
#include "filemanager/CxfQBrowserDlg.h"
#include "filemanager/CxfQEditFileChooser.h"
#include "filemanager/CxfQFileChooser.h"
#include "filemanager/core/CxfQFileManagerList.h"
#include "filemanager/core/CxfQFileManagerListItem.h"
#include "filemanager/xfFilePicker.h"
#include "views/xf3DTabControl.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTabBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>

#include <sys/stat.h>

using namespace qv::test;

namespace {

// Brings the screen up for each test: opens the menu, types option 5, presses Enter and finds the
// tab folder. When a test body starts, the first page has its answer and its statement has run
// once, which the query counts below build on.
class DemoDocuments : public DynamicSqlSimTest
{
protected:
    void SetUp() override
    {
        DynamicSqlSimTest::SetUp();
        // A fatal failure or a skip in the base set-up only returns from that function, so it has
        // to be asked for here before the screen is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
        ASSERT_TRUE(typeKeys(tab(), QStringLiteral("5")));
        ASSERT_TRUE(pressKey(tab(), Qt::Key_Return));
        folder = tab()->findChild<xf3DTabControl*>();
        ASSERT_NE(folder, nullptr);
        // Showing the folder starts the first page's statement. Without this wait a test could
        // take that run for one it caused itself.
        ASSERT_TRUE(waitForAnswer(folder->GetPageControl(0)));
    }
    xfDynamicSQLControl* page(int i) const { return folder->GetPageControl(i); }
    // Clicks the middle of the tab with the mouse, so the bar's own handling chooses the page as
    // it does for a user; events queued by the change are then delivered.
    void clickTab(int i)
    {
        QTabBar* bar = folder->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QApplication::processEvents();
    }
    // Goes from the folder's format to the format that owns it, which is the record. It gives null
    // when either model is of another kind, so callers check it.
    xfFormatModel* record() const
    {
        auto* f = dynamic_cast<xfFormatModel*>(folder->GetModel());
        return f ? dynamic_cast<xfFormatModel*>(f->GetOwnerModel()) : nullptr;
    }

    // Found in the widget tree by SetUp and owned by its parent there, so the fixture never
    // deletes it.
    xf3DTabControl* folder = nullptr;
};

TEST_F(DemoDocuments, ShownFieldsBecomeTabsInModelOrderAndTheFirstRunsOnce)
{
    ASSERT_EQ(folder->count(), 2);
    EXPECT_EQ(folder->tabText(0), QStringLiteral("Clienti di Milano"));
    EXPECT_EQ(folder->tabText(1), QStringLiteral("Clienti di Roma"));
    ASSERT_EQ(folder->GetPageControlCount(), 2);
    // Control i is the grid of tab i, and the hidden field has none.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(folder->widget(i)->isAncestorOf(page(i))) << i;
    // The search covers the whole screen, so a control made for the hidden field would be counted
    // even if it were in no tab.
    EXPECT_EQ(tab()->findChildren<xfDynamicSQLControl*>().size(), 2);
    // Only the page on show has queried the host: one run for Milano, none for Roma, and none for
    // Torino, which has no tab here.
    EXPECT_EQ(queries(QStringLiteral("MILANO")), 1);
    EXPECT_EQ(queries(QStringLiteral("ROMA")), 0);
    EXPECT_EQ(queries(QStringLiteral("TORINO")), 0);
    EXPECT_GT(rowCount(page(0)), 0);
    EXPECT_TRUE(page(0)->isVisible());
    EXPECT_FALSE(page(1)->isVisible());
    // Setting QV_SHOT to a file name saves a picture of the window there; it has no part in the
    // checks.
    if (qEnvironmentVariableIsSet("QV_SHOT"))
        frame->grab().save(qEnvironmentVariable("QV_SHOT"));
    // The golden text joins two dumps, the screen's tab and the view's surface, so their order
    // matters when it is renewed.
    EXPECT_TRUE(compareWithGolden(QStringLiteral("demo_documents"),
                                  dumpWidgetTree(tab()) + dumpWidgetTree(view()->GetSurface())));
}

TEST_F(DemoDocuments, AnotherTabRunsItsStatementOnceTheCurrentOneNothing)
{
    clickTab(0);
    // No run may be under way right after the click, and the count stays at the one run made by
    // SetUp.
    EXPECT_EQ(page(0)->GetCurrentRun(), nullptr);
    EXPECT_EQ(queries(QStringLiteral("MILANO")), 1);

    clickTab(1);
    EXPECT_EQ(folder->currentIndex(), 1);
    EXPECT_EQ(folder->GetCurrentTab(), 1);
    ASSERT_TRUE(waitForAnswer(page(1)));
    EXPECT_EQ(queries(QStringLiteral("ROMA")), 1);
    const int roma = rowCount(page(1));
    EXPECT_GT(roma, 0);
    EXPECT_LT(roma, 300);
    EXPECT_TRUE(page(1)->isVisible());

    // The second click falls on the tab that is now current, so Roma's count must stay at 1.
    clickTab(1);
    EXPECT_EQ(page(1)->GetCurrentRun(), nullptr);
    EXPECT_EQ(queries(QStringLiteral("ROMA")), 1);
}

// Argument 0 loads the controls from the model and 1 saves them back. A load by itself finds the
// active page already run and starts nothing.
TEST_F(DemoDocuments, ALoadAfterASaveRunsTheActivePageAgainALoadAloneNothing)
{
    folder->DoDataExchange(0);
    EXPECT_EQ(page(0)->GetCurrentRun(), nullptr);

    folder->DoDataExchange(1);
    // The save forgets the current tab, so the load that follows treats the first page as newly
    // chosen and runs it again: Milano goes from 1 to 2, while Roma stays at 0.
    EXPECT_EQ(folder->GetCurrentTab(), -1);
    folder->DoDataExchange(0);
    ASSERT_TRUE(waitForAnswer(page(0)));
    EXPECT_EQ(queries(QStringLiteral("MILANO")), 2);
    EXPECT_EQ(queries(QStringLiteral("ROMA")), 0);
}

// A list's row change re-runs the active page when its statement names the
// list as a field reference: "&QVORDERS." or the name without its "QV".
TEST_F(DemoDocuments, ANamedListRerunsOnlyTheActivePageThatRefersToIt)
{
    struct Case {
        // The reference needs the ampersand, the full list name and the dot. "&QVORDER." is a
        // different, shorter name, and 'QVORDERS' without an ampersand is plain text, so neither
        // starts a run. Case does not matter.
        const char* statement;
        bool runs;
    } const cases[] = {
        {"SELECT * FROM QVDEMO/CUSTOMERS WHERE CODE = '&QVORDERS.CODE'", true},
        {"select * from QVDEMO/CUSTOMERS where code = '&orders.code'", true},
        {"SELECT * FROM QVDEMO/CUSTOMERS WHERE CODE = '&QVORDER.CODE'", false},
        {"SELECT * FROM QVDEMO/CUSTOMERS WHERE CODE = 'QVORDERS'", false},
    };
    xfDynamicSQLModel* active = page(0)->GetDynamicModel();
    xfDynamicSQLModel* inactive = page(1)->GetDynamicModel();
    ASSERT_TRUE(active && inactive);
    // The inactive page gets a statement that does refer to the list, so only its being inactive
    // can keep it from running.
    inactive->m_ownerField->SetValue(QLatin1String(cases[0].statement), true);
    // The count starts from whatever has been logged so far and grows by one for each case that
    // runs, so it ends two higher after the four cases.
    int expected = queries(QStringLiteral("CUSTOMERS"));
    for (const Case& c : cases) {
        active->m_ownerField->SetValue(QLatin1String(c.statement), true);
        // From the screen's top, as a list's row change starts it.
        xfApplyToTabComponents(*view(), QStringLiteral("QVORDERS"));
        // Looked at before waiting, while a run that was wrongly started would still be under way.
        EXPECT_EQ(page(1)->GetCurrentRun(), nullptr) << c.statement;
        EXPECT_EQ(page(0)->GetCurrentRun() != nullptr, c.runs) << c.statement;
        ASSERT_TRUE(waitForAnswer(page(0)));
        expected += c.runs ? 1 : 0;
        EXPECT_EQ(queries(QStringLiteral("CUSTOMERS")), expected) << c.statement;
    }
}

TEST_F(DemoDocuments, TheFolderHidesWithItsRecordAndReturnsWhenAnAnswerWritesIt)
{
    xfFormatModel* top = record() ? record()->GetTopFormat() : nullptr;
    ASSERT_NE(top, nullptr);
    // A copy, because the list itself is changed on the next line and has to be restored for the
    // second half.
    const QStringList written = top->m_answerFormats;
    // Taking the record's name out imitates an answer of the host that did not write this record.
    // The folder acts on it only at ShowViewport.
    top->m_answerFormats.removeAll(record()->m_Name);
    folder->ShowViewport();
    EXPECT_FALSE(folder->isVisible());
    EXPECT_FALSE(page(0)->isVisible());

    top->m_answerFormats = written;
    folder->ShowViewport();
    EXPECT_TRUE(folder->isVisible());
    EXPECT_TRUE(page(0)->isVisible());
}

TEST_F(DemoDocuments, ThePageGridIsTheFieldsCellsTrimmedAndItsModelOneCellLarger)
{
    xfDynamicSQLModel* model = page(0)->GetDynamicModel();
    ASSERT_NE(model, nullptr);
    xfFieldModel* field = model->m_ownerField;
    ASSERT_NE(field, nullptr);
    // The field's cells converted without the form's margin, from the
    // page's own origin.
    xfPixelRect cells{field->GetXPos(), field->GetYPos(), field->GetXPos() + field->GetWidth(),
                      field->GetYPos() + field->GetHeight()};
    xfPixelRect r;
    folder->ConvertRect(cells, r, 17);
    const xfPixelRect& given = field->GetPixelRect();
    // The field's rectangle is the converted one less 15 pixels on the right and 2 at the bottom:
    // 200 by 100 would become 185 by 98. The page control below must have the same geometry.
    EXPECT_EQ(QRect(given.left, given.top, given.right - given.left, given.bottom - given.top),
              QRect(r.left, r.top, r.right - 15 - r.left, r.bottom - 2 - r.top));
    EXPECT_EQ(page(0)->geometry(), QRect(r.left, r.top, r.right - 15 - r.left, r.bottom - 2 - r.top));
    EXPECT_EQ(page(0)->parentWidget(), folder->widget(0));
    // The model starts one cell before the field in both directions and is one cell larger, so the
    // far edges agree: a field at column 5 with width 10 gives a model at column 4 with width 11,
    // and both end at 15.
    EXPECT_EQ(model->GetX(), field->GetXPos() - 1);
    EXPECT_EQ(model->GetY(), field->GetYPos() - 1);
    EXPECT_EQ(model->GetWidth(), field->GetWidth() + 1);
    EXPECT_EQ(model->GetHeight(), field->GetHeight() + 1);
    EXPECT_EQ(model->m_Name, QStringLiteral("DSF_") + field->m_Name);
}

} // namespace

// The browser fields of the same screen: the gateway's page, and its MHTML
// guide downloaded with the user's credentials into a private temporary
// file and shown with its picture.
TEST_F(DemoDocuments, TheBrowserFieldsShowTheGatewaysPages)
{
    auto* info = tab()->findChild<xfStaticBrowserControl*>(QStringLiteral("QVDOCFMTINFO"));
    auto* guide = tab()->findChild<xfStaticBrowserControl*>(QStringLiteral("QVDOCFMTGUIDA"));
    ASSERT_TRUE(info && guide);
    // The port is asked of the running simulator, so the expected address follows whatever port it
    // uses.
    EXPECT_EQ(info->GetAddress(), QStringLiteral("http://127.0.0.1:%1/quovane400/doc/info.html").arg(m_sim.port()));
    EXPECT_TRUE(info->GetBrowser()->toPlainText().contains(QStringLiteral("Quovane400 dimostrativo")));

    const QFileInfo file(guide->GetDownloadedFile());
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("@QV"))) << file.fileName().toStdString();
    EXPECT_TRUE(file.fileName().endsWith(QStringLiteral(".mht")));
    // Gives the mode with the special bits included, or -1 when the file cannot be examined, so
    // that a missing file never passes for one with the right mode.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    EXPECT_EQ(mode(file.absoluteFilePath()), 0600);
    EXPECT_EQ(mode(file.absolutePath()), 0700);
    EXPECT_TRUE(guide->GetBrowser()->toPlainText().contains(QStringLiteral("Guida rapida")));
    // The picture is looked up as the page itself would do it, by resolving its relative name
    // against the document's base address. A picture that was not found would give an empty image,
    // not one of 24 by 16.
    const QVariant picture = guide->GetBrowser()->document()->resource(
        QTextDocument::ImageResource, guide->GetBrowser()->document()->baseUrl().resolved(QUrl(QStringLiteral("logo.png"))));
    EXPECT_EQ(picture.value<QImage>().size(), QSize(24, 16));
    // The guide went out with the user's name; the information page too:
    // both are the gateway's own.
    int withUser = 0;
    // Counts the requests for the guide that carry the user's name; exactly one means that it was
    // fetched once and with credentials.
    for (const QJsonObject& o : simtest::readRequestLog(m_log))
        if (o.value(QStringLiteral("path")).toString().endsWith(QLatin1String("guida.mht"))
            && o.value(QStringLiteral("user")).toString() == QLatin1String("QVDEMO"))
            ++withUser;
    EXPECT_EQ(withUser, 1);
}

// A guide that cannot be downloaded shows an empty page, not a local path.
TEST_F(DemoDocuments, AGuideThatCannotBeDownloadedShowsAnEmptyPage)
{
    auto* guide = tab()->findChild<xfStaticBrowserControl*>(QStringLiteral("QVDOCFMTGUIDA"));
    ASSERT_NE(guide, nullptr);
    auto* field = dynamic_cast<xfFieldModel*>(guide->GetModel());
    ASSERT_NE(field, nullptr);
    field->SetValue(QStringLiteral("/quovane400/doc/manca.mht"), false);
    // The save and load make the control take up the new address, and ShowViewport then has it on
    // show. The navigation still counts as done, but leads to the blank page and leaves no
    // downloaded file recorded.
    guide->DoDataExchange(1);
    guide->DoDataExchange(0);
    guide->ShowViewport();
    EXPECT_TRUE(guide->IsNavigated());
    EXPECT_EQ(guide->GetStartUrl(), QStringLiteral("about:blank"));
    EXPECT_TRUE(guide->GetDownloadedFile().isEmpty());
    EXPECT_TRUE(guide->GetBrowser()->toPlainText().isEmpty());
}

// The note is the simulator's text file; typed into and sent with the key
// bar's Enter, it goes back to the host as the changed file.
TEST_F(DemoDocuments, AnEditedNoteGoesBackWithTheRequest)
{
    auto* note = tab()->findChild<xfStaticLobControl*>();
    ASSERT_NE(note, nullptr);
    // The cast gives null if the large object is shown by another kind of editor, and the test
    // stops there.
    auto* editor = dynamic_cast<xfTEXTActiveXController*>(note->GetCurrentEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Note del cliente\nConsegna al mattino.\n"));
    // The click gives the editor the focus, which the typing needs. The caret is then moved to the
    // start, since the click may have put it elsewhere.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    editor->moveCursor(QTextCursor::Start);
    ASSERT_TRUE(typeKeys(tab(), QStringLiteral("Urgente. ")));
    xfFKeysBar* keys = xfGetFKeysBar();
    ASSERT_NE(keys, nullptr);
    // The button is looked up by its label, so the test does not depend on its place in the bar;
    // if there is none, the check below stops the test.
    xfBarButton* enter = nullptr;
    for (xfBarButton* b : keys->GetButtons())
        if (b->GetLabel() == QLatin1String("Enter"))
            enter = b;
    ASSERT_NE(enter, nullptr);
    QTest::mouseClick(enter, Qt::LeftButton);
    QDeadlineTimer deadline(10000);
    QString sent;
    // The request is answered while events run, so the log is read again every 50 milliseconds for
    // up to ten seconds. On a timeout the text stays empty and the comparison fails.
    while (sent.isEmpty() && !deadline.hasExpired()) {
        QTest::qWait(50);
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.value(QStringLiteral("note")).toString().startsWith(QLatin1String("QLOB_NOTE=")))
                sent = o.value(QStringLiteral("note")).toString();
    }
    // The logged note ends with the first line, so the second line of the text is not covered by
    // this comparison.
    EXPECT_EQ(sent, QStringLiteral("QLOB_NOTE=Urgente. Note del cliente"));
}

TEST_F(DemoDocuments, EnterInAPagesListSendsTheScreen)
{
    // The user clicks a customer of the first page and presses Enter: the
    // screen goes to the host as from any other list.
    xfDynamicSQLControl* grid = page(0);
    const QRect cell = grid->visualRect(grid->model()->index(2, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    // Enter goes to whatever has the focus, so the click must have given it to the grid before the
    // key means anything here.
    ASSERT_EQ(keyboardFocus(tab()), grid);
    // Opening the screen may have logged such requests already, so what counts is the difference:
    // one more than before.
    const int before = simtest::countRequests(m_log, QStringLiteral("PROCEED"));
    ASSERT_TRUE(pressKey(tab(), Qt::Key_Return));
    QDeadlineTimer deadline(10000);
    while (simtest::countRequests(m_log, QStringLiteral("PROCEED")) == before && !deadline.hasExpired())
        QTest::qWait(50);
    EXPECT_EQ(simtest::countRequests(m_log, QStringLiteral("PROCEED")), before + 1);
}

TEST_F(DemoDocuments, TabGoesFromTheFoldersBarToTheShownPagesList)
{
    // Round the screen with Tab until the folder's bar has the focus: the
    // next Tab is the shown page's list, the one after leaves the folder.
    QTabBar* bar = folder->tabBar();
    // The limit of eight presses keeps the loop from running for ever if the bar is never reached;
    // the check after it tells the two endings apart.
    for (int i = 0; i < 8 && keyboardFocus(tab()) != bar; ++i)
        ASSERT_TRUE(pressKey(tab(), Qt::Key_Tab));
    ASSERT_EQ(keyboardFocus(tab()), bar);
    ASSERT_TRUE(pressKey(tab(), Qt::Key_Tab));
    EXPECT_EQ(keyboardFocus(tab()), page(0));
    ASSERT_TRUE(pressKey(tab(), Qt::Key_Tab));
    QWidget* after = keyboardFocus(tab());
    // The focus must be on neither the bar nor anything inside the folder, so the hidden page's
    // list is ruled out as well.
    EXPECT_FALSE(after == bar || folder->isAncestorOf(after));
    // Back with Shift+Tab: the list, then the bar.
    ASSERT_TRUE(pressKey(tab(), Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(keyboardFocus(tab()), page(0));
    ASSERT_TRUE(pressKey(tab(), Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_EQ(keyboardFocus(tab()), bar);
}

// The file fields of DEMODOCS against the simulator, whose IFS tree is kept
// in a folder of the test's.
class DemoDocumentFiles : public DemoDocuments
{
protected:
    // The order matters: the simulator's arguments and the field controller have to be in place
    // before the base set-up opens the screen, since the fields are made during that step.
    void SetUp() override
    {
        ASSERT_TRUE(ifs.isValid() && local.isValid());
        m_simArguments = {QStringLiteral("--ifs-root"), ifs.path()};
        // The fields' timers run their events, as in the client.
        xfInstallFieldController();
        DemoDocuments::SetUp();
    }
    // The runners and the picker are set through static or free functions and outlast a test, so
    // they are cleared here, before the screen is taken down, to keep them out of the next one.
    void TearDown() override
    {
        CxfQFileChooser::SetModalRunner(nullptr);
        CZQDFileTransferDlg::SetModalRunner(nullptr);
        xfSetFilePicker(nullptr);
        DemoDocuments::TearDown();
    }
    xfStaticFileBrowserControl* fileField(const char* name) const
    {
        return field<xfStaticFileBrowserControl>(name);
    }
    xfFieldModel* model(xfStaticFileBrowserControl* control) const { return control->GetFieldModel(); }

    // Both folders are members, so they are deleted only after TearDown, and the simulator's tree
    // stays in place until then.
    QTemporaryDir ifs;
    QTemporaryDir local;
};

TEST_F(DemoDocumentFiles, TheScreenShowsItsFileFieldsAndAnInertCallField)
{
    auto* upload = fileField("QVDOCFMTUPL");
    auto* pc = fileField("QVDOCFMTLOC");
    auto* ifsField = fileField("QVDOCFMTIFS");
    ASSERT_TRUE(upload && pc && ifsField);
    EXPECT_EQ(upload->IsUpload(), 1);
    // The kind of chooser decides where the user browses: the upload and PC fields pick from local
    // files, the IFS field from the host's tree, starting in the folder its option names.
    EXPECT_NE(dynamic_cast<CxfQLocalEditFileChooser*>(upload->GetChooser()), nullptr);
    EXPECT_NE(dynamic_cast<CxfQLocalEditFileChooser*>(pc->GetChooser()), nullptr);
    EXPECT_NE(dynamic_cast<CxfQRemoteEditFileChooser*>(ifsField->GetChooser()), nullptr);
    EXPECT_EQ(model(ifsField)->Rare().m_optionI, QStringLiteral("/home/demo"));
    auto* call = field<xfStaticCallControl>("QVDOCFMTCALL");
    ASSERT_NE(call, nullptr);
    // Without a call text the field has nothing to show and no call begins.
    EXPECT_FALSE(call->isVisible());
    EXPECT_FALSE(call->IsInCall());
}

// F7 asks the program to call: its answer puts a call text into the call
// field, which empties itself and, on the first tick after three seconds,
// hands the number to the desktop's telephone.
TEST_F(DemoDocumentFiles, F7MakesTheHostCallAndTheDesktopOpensTel)
{
    TelephoneDesktop desktop;
    const int before = simtest::countRequests(m_log, QStringLiteral("PROCEED"));
    ASSERT_TRUE(pressKey(tab(), Qt::Key_F7));
    QDeadlineTimer sent(10000);
    while (simtest::countRequests(m_log, QStringLiteral("PROCEED")) == before && !sent.hasExpired())
        QTest::qWait(50);
    ASSERT_EQ(simtest::countRequests(m_log, QStringLiteral("PROCEED")), before + 1);
    // This wait has to cover the three seconds before the call as well as the answer itself, hence
    // a limit well above three.
    QDeadlineTimer called(10000);
    while (desktop.opened.isEmpty() && !called.hasExpired())
        QTest::qWait(100);
    // The whole list is compared, so a number handed over twice would fail too.
    EXPECT_EQ(desktop.opened, QStringList{QStringLiteral("tel:0123456")});
    auto* call = field<xfStaticCallControl>("QVDOCFMTCALL");
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->IsInCall());
    EXPECT_EQ(call->GetDestination(), QStringLiteral("0123456"));
}

TEST_F(DemoDocumentFiles, AnUploadSendsTheFileUnderItsPlainNameAndTheFieldTakesTheHostPath)
{
    auto* upload = fileField("QVDOCFMTUPL");
    ASSERT_TRUE(upload && upload->GetChooser());
    // The length is given because of the zero byte inside. It adds up to 9 for the first line, 2
    // for the zero and 0xFF, 10 for the word with its line end and 1 for the literal's closing
    // zero: 22.
    const QByteArray bytes("%PDF-1.4\n\x00\xFFrelazione\n", 22);
    // The name has blanks and an accented letter on purpose. The host gets
    // "Relazione_e_finita.pdf": blanks become underscores and the accent is dropped.
    const QString chosen = local.filePath(QString::fromUtf8("Relazione è finita.pdf"));
    ASSERT_TRUE(writeFile(chosen, bytes));
    upload->GetChooser()->SetPath(chosen);
    // The mark is cleared first, so finding it set afterwards proves that the save did it.
    model(upload)->SetChanged(0);
    // The save carries out the upload before it returns: field, chooser and host file can be
    // checked at once, with no waiting loop.
    upload->DoDataExchange(1);

    const QString hostPath = QStringLiteral("/qvprivate/u/QVDEMO/temp/Relazione_e_finita.pdf");
    EXPECT_EQ(model(upload)->GetValue(), hostPath);
    EXPECT_TRUE(model(upload)->IsChanged());
    EXPECT_EQ(upload->GetChooser()->GetPath(), hostPath);
    // The simulator keeps host paths below its root folder, so the host path is simply appended to
    // it. The bytes must match, the zero byte included.
    EXPECT_EQ(readFile(ifs.path() + hostPath), bytes);
    EXPECT_EQ(count("*UPLOAD"), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DemoDocumentFiles, ARefusedUploadLeavesTheFieldAndSaysWhy)
{
    auto* upload = fileField("QVDOCFMTUPL");
    ASSERT_TRUE(upload && upload->GetChooser());
    const QString chosen = local.filePath(QStringLiteral("rifiutato.pdf"));
    ASSERT_TRUE(writeFile(chosen, "x"));
    // Set before the save, so that the one upload request is answered with status 500.
    fault("status=500&count=1&action=*UPLOAD");
    upload->GetChooser()->SetPath(chosen);
    model(upload)->SetChanged(0);
    upload->DoDataExchange(1);
    // After a refusal the field keeps its empty value and stays unmarked, so the next request
    // would not send a path to a file the host does not have.
    EXPECT_TRUE(model(upload)->GetValue().isEmpty());
    EXPECT_FALSE(model(upload)->IsChanged());
    EXPECT_FALSE(QFileInfo::exists(ifs.path() + QStringLiteral("/qvprivate/u/QVDEMO/temp/rifiutato.pdf")));
    // The count is asserted first because the next line reads the first box, which must exist.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, QStringLiteral("Si è verificato un errore nel trasferimento del file"));
}

TEST_F(DemoDocumentFiles, TheIfsFieldsChooserStartsInHomeDemoAndItsChoiceFillsTheField)
{
    auto* ifsField = fileField("QVDOCFMTIFS");
    ASSERT_TRUE(ifsField && ifsField->GetChooser());
    QString startedIn;
    QStringList listed;
    // The runner stands in for the dialog's own modal loop: it is called with the chooser during
    // the click below, plays the user and returns the dialog's result. It fills the two locals by
    // reference, so they can be read once the click returns.
    CxfQFileChooser::SetModalRunner([&](CxfQFileChooser& chooser) {
        chooser.show();
        CxfQBrowserDlg* browser = chooser.Browser();
        startedIn = browser->GetCurrentPath();
        CxfQFileManagerList* listing = browser->GetListing();
        CxfQFileManagerListItem* file = nullptr;
        for (int i = 0; listing && i < listing->GetCount(); ++i) {
            listed << listing->GetAt(i)->GetName();
            if (listing->GetAt(i)->GetName() == QLatin1String("a.txt"))
                file = listing->GetAt(i);
        }
        // Without a.txt there is nothing to select; 0 is returned as for a cancelled dialog, and
        // the checks below then show what was listed.
        if (!file)
            return 0;
        chooser.OnItemSelected(file);
        chooser.accept();
        return chooser.result();
    });
    QTest::mouseClick(ifsField->GetChooser()->Button(), Qt::LeftButton);
    EXPECT_EQ(startedIn, QStringLiteral("/home/demo"));
    EXPECT_TRUE(listed.contains(QStringLiteral("a.txt"))) << listed.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ifsField->GetChooser()->GetPath(), QStringLiteral("/home/demo/a.txt"));
    // Until now only the chooser holds the path; the save moves it to the model and marks the
    // field as changed.
    ifsField->DoDataExchange(1);
    EXPECT_EQ(model(ifsField)->GetValue(), QStringLiteral("/home/demo/a.txt"));
    EXPECT_TRUE(model(ifsField)->IsChanged());
}

// The picker of a local folder as the test answers it.
class FolderPicker : public xfFilePicker
{
public:
    // Answers at once with the folder set beforehand and opens no dialog; the file variant gives
    // an empty name, as if nothing had been chosen.
    QString ChooseFolder(QWidget*, const QString&) override { return folder; }
    QString ChooseFile(QWidget*, const QString&, const QString&) override { return QString(); }
    QString folder;
};

TEST_F(DemoDocumentFiles, ARightClickOnAFilledIfsFieldOffersTheFileCommandsAndDownloadTransfers)
{
    auto* ifsField = fileField("QVDOCFMTIFS");
    ASSERT_TRUE(ifsField && ifsField->GetChooser());
    model(ifsField)->SetValue(QStringLiteral("/home/demo/a.txt"), false);
    // The load puts the model's path into the chooser, so the right click below falls on a field
    // that is filled.
    ifsField->DoDataExchange(0);
    QLineEdit* edit = ifsField->GetChooser()->Edit();
    QTest::mouseClick(edit, Qt::RightButton, {}, edit->rect().center());
    QApplication::processEvents();
    QMenu* menu = ifsField->GetLastMenu();
    ASSERT_NE(menu, nullptr);
    // The texts are copied before the menu is closed. Separators are left out, and further entries
    // are allowed, since only the presence of the four names is checked.
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    menu->close();
    for (const char* entry : {"Apri", "Modifica", "Apri con...", "Download"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(entry))) << entry;

    FolderPicker picker;
    picker.folder = local.path();
    xfSetFilePicker(&picker);
    bool shown = false;
    // Plays the user of the transfer dialog. The close button becomes enabled when the transfer is
    // over, so the loop waits for that, ten seconds at most, before clicking it.
    CZQDFileTransferDlg::SetModalRunner([&](CZQDFileTransferDlg& dialog) {
        shown = true;
        dialog.show();
        QPushButton* close = dialog.findChild<QPushButton*>(QStringLiteral("ctl11029"));
        QDeadlineTimer deadline(10000);
        while (close && !close->isEnabled() && !deadline.hasExpired())
            QTest::qWait(20);
        if (close)
            close->click();
        return dialog.result();
    });
    const int before = count("GETIFSOBJ");
    // The command is run directly by its number instead of through the menu. The call returns
    // after the runner has closed the dialog, so the copy can be compared right away.
    EXPECT_TRUE(ifsField->RunFileCommand(33787));
    EXPECT_TRUE(shown);
    EXPECT_GT(count("GETIFSOBJ"), before);
    // The file lands under its own name in the folder the picker gave, with the same bytes as in
    // the simulator's tree.
    EXPECT_EQ(readFile(local.filePath(QStringLiteral("a.txt"))), readFile(ifs.path() + QStringLiteral("/home/demo/a.txt")));
}
