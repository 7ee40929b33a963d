// Window formats as popups over the demo customer list: the movable list of
// the viewport that opens them, their placement and caption, their keys,
// the confirmation window of option 4 and the rewind of a display stack.
#include "DemoSimSupport.h"

#include "common/UiTestSupport.h"
#include "controls/xfEditControl.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfQuovane400Session.h"
#include "model/xfAttribute.h"
#include "model/xfAttributeList.h"
#include "model/xfDisplayFile.h"
#include "model/xfFieldModel.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModelEx.h"
#include "queries/core/xfJobModel.h"
#include "subfile/xfSubfileControl.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/xfFormatController.h"
#include "views/xfPopupForm.h"
#include "views/xfPopupServices.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace qv::test;

namespace {

// Fixture for window formats over the customer list. openList() puts the list on screen,
// writeOption() stands in for typing an option into its grid, and controller() is the list's own
// controller. Popups have controllers of their own, which the tests take from each popup's
// GetController().
class PopupFormSim : public DemoListSimTest
{
protected:
    void SetUp() override
    {
        DemoListSimTest::SetUp();
        // The base set-up may skip the test, and a skip ends the function that raised it, not this
        // one, so it is asked for here before going on.
        if (!IsSkipped())
            xfInstallSubfileGrid();
    }
    void openList()
    {
        DemoListSimTest::openList();
        // Checked here because writeOption() and the tests need the grid. A failing ASSERT leaves
        // this helper, not the test that called it.
        ASSERT_NE(host->findChild<xfSubfileControlEx*>(), nullptr);
    }
    // A null viewport gives a null widget, so a test can assert on the result before it uses it.
    static QWidget* windowOf(xfFormatViewport* v) { return v ? v->GetWindow() : nullptr; }
    // The result is null when the viewport has no controller or one of another class.
    xfFormatController* controller() const { return dynamic_cast<xfFormatController*>(viewport->GetController()); }

    // Option `option` written into the selected row `record` of the grid.
    void writeOption(int record, const QString& option)
    {
        auto* grid = host->findChild<xfSubfileControlEx*>();
        ASSERT_NE(grid, nullptr);
        QItemSelectionModel* selection = grid->selectionModel();
        // Select adds to what is already selected, so without this an earlier row would still be
        // selected beside the new one.
        selection->clearSelection();
        // The model row is one past the record number: record 3 selects model row 4. Column 1
        // merely names a cell, as the Rows flag widens the selection to the whole row.
        selection->select(grid->model()->index(record + 1, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        xfSubfileModelEx* model = grid->GetSubfileModelEx();
        ASSERT_NE(model, nullptr);
        // The text travels as the address of `option` held in an integer, so the message is good
        // only while this call runs. The update has to be sent from here and not kept for later.
        xfSubfileMessage message(1, reinterpret_cast<std::uintptr_t>(&option));
        model->UpdateAllObservers(nullptr, &message);
    }
};

// Both windows are opened from the list's viewport and so stand in the same list. While one is
// open the host stays disabled, and of the popups the newest alone takes input.
TEST_F(PopupFormSim, OnlyTheNewestOfTwoWindowsIsEnabledAndDestroyingItEnablesTheOneBelow)
{
    openList();
    // The last argument asks for the window to be shown at once. With 0 it is listed but stays
    // hidden, as AWindowOpenedWithoutShowNowIsListedButNotShown checks.
    xfFormatViewport* first = viewport->CreateMovableComponent(window("QVCUSTWIN", "QVCUSTCNF"), 0, 1);
    ASSERT_NE(first, nullptr);
    xfFormatViewport* second = viewport->CreateMovableComponent(window("QVCUSTWDT", "QVCUSTDET"), 0, 1);
    ASSERT_NE(second, nullptr);
    // Window activation arrives through events, so the loop has to run before activeWindow() can
    // tell which popup is in front.
    QApplication::processEvents();
    EXPECT_EQ(viewport->GetMovableComponentCount(), 2);
    EXPECT_TRUE(viewport->HasActivePopup());
    EXPECT_FALSE(host->isEnabled());
    EXPECT_FALSE(windowOf(first)->isEnabled());
    EXPECT_TRUE(windowOf(second)->isEnabled());
    EXPECT_TRUE(windowOf(second)->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), windowOf(second));
    // The popups float over the viewport's window.
    EXPECT_EQ(windowOf(second)->parentWidget(), host.get());
    // parentWidget() would be the host for an embedded child too. isWindow() is what tells a
    // floating popup from a widget inside the list's window.
    EXPECT_TRUE(windowOf(second)->isWindow());

    viewport->DestroyMovableComponent(second);
    QApplication::processEvents();
    EXPECT_EQ(viewport->GetMovableComponentCount(), 1);
    EXPECT_TRUE(windowOf(first)->isEnabled());
    // Destroying the newest popup enables the one below and nothing further down. The host has to
    // wait for the last popup to go.
    EXPECT_FALSE(host->isEnabled());
    EXPECT_EQ(QApplication::activeWindow(), windowOf(first));

    viewport->DestroyMovableComponent(first);
    QApplication::processEvents();
    EXPECT_EQ(viewport->GetMovableComponentCount(), 0);
    EXPECT_TRUE(host->isEnabled());
    // A popup not in the list is left alone.
    viewport->DestroyMovableComponent(viewport.get());
    // The call above passes the list's own viewport, which is not one of its popups. With the host
    // already enabled and the list empty, nothing may change.
    EXPECT_TRUE(host->isEnabled());
}

// Closing is observed from outside, through the Hide events of the popup windows, so the order
// checked is what a user would see and not the order of an internal list.
TEST_F(PopupFormSim, ClosingAllPopupsTakesThemOldestFirstAndAPopupsOwnPopupsBeforeIt)
{
    openList();
    QStringList closed;
    // An event filter needs a QObject but no signals, so a local class without Q_OBJECT is enough.
    struct HideRecorder : QObject
    {
        QStringList* out = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Hide)
                *out << watched->property("tag").toString();
            // False passes the event on to the window, so recording does not alter how the popup
            // closes.
            return false;
        }
    } recorder;
    recorder.out = &closed;
    // ASSERT macros need a function that returns void, which this lambda is. The tag is set before
    // the filter, so a recorded Hide has a name to report.
    const auto tag = [&](xfFormatViewport* v, const char* name) {
        ASSERT_NE(v, nullptr);
        windowOf(v)->setProperty("tag", QLatin1String(name));
        windowOf(v)->installEventFilter(&recorder);
    };
    xfFormatViewport* first = viewport->CreateMovableComponent(window("QVCUSTWIN", "QVCUSTCNF"), 0, 1);
    tag(first, "first");
    // Opened from `first`, not from the list, so it belongs to the popups of `first`. `second`
    // below is a sibling of `first`. That gives the expected order: "over first" before its owner,
    // then `first`, then the newer `second`.
    xfFormatViewport* overFirst = first->CreateMovableComponent(window("QVCUSTWDT", "QVCUSTDET"), 0, 1);
    tag(overFirst, "over first");
    xfFormatViewport* second = viewport->CreateMovableComponent(window("QVCUSTWDT", "QVCUSTDET"), 0, 1);
    tag(second, "second");

    // The event loop is not run between this call and the checks, so the windows must be hidden
    // within the call itself.
    viewport->RemoveMovableComponents();
    EXPECT_EQ(closed, (QStringList{QStringLiteral("over first"), QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(viewport->GetMovableComponentCount(), 0);
    // The job keeps the last popup parked (its controller may still be
    // running); the ones parked before go with the event loop.
    EXPECT_EQ(job->GetMovableComponentCount(), 1);
}

// Opening and showing are two steps: a popup takes its place in the list as soon as it is created,
// whether or not its window has been seen.
TEST_F(PopupFormSim, AWindowOpenedWithoutShowNowIsListedButNotShown)
{
    openList();
    xfFormatViewport* popup = viewport->CreateMovableComponent(window("QVCUSTWIN", "QVCUSTCNF"), 0, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(viewport->GetMovableComponent(0), popup);
    EXPECT_FALSE(windowOf(popup)->isVisible());
    // CreateMovableComponent hands out the general viewport type. The cast reaches what the popup
    // class alone offers, here whether it was ever shown.
    EXPECT_FALSE(static_cast<xfPopupForm*>(popup)->IsShownOnce());
    // Without a window format nothing is listed.
    EXPECT_EQ(viewport->CreateMovableComponent(nullptr, 0, 1), nullptr);
    EXPECT_EQ(viewport->GetMovableComponentCount(), 1);
}

TEST_F(PopupFormSim, ADefinitionReadFromAFileGivesAPopupThatOwnsItsModel)
{
    openList();
    // The definition as the client keeps it in its cache.
    const QString container = QDir(m_env->GetUserXmlDirectory()).filePath(QStringLiteral("CUSTLIST.zdf"));
    {
        // This model and the display file end with the inner block, before the popup is made, so
        // the popup cannot be leaning on them and must read the copied container.
        xfFormatModel loaded;
        xfDisplayFile file;
        // Load answers 1 on success. It is what makes the container that GetContainerPath() names
        // on the next line.
        ASSERT_EQ(file.Load(job->GetSession(), QStringLiteral("QVDEMO"), QStringLiteral("CUSTLIST"), 280, &loaded), 1);
        // QFile::copy never overwrites and gives false when the target exists, so this also
        // requires that the directory holds no CUSTLIST.zdf yet.
        ASSERT_TRUE(QFile::copy(file.GetContainerPath(), container));
    }
    xfFormatViewport* popup = viewport->CreateMovableComponentFromFile(container);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_ownsModel, 1);
    ASSERT_NE(popup->GetFormatModel(), nullptr);
    // The list shows the same display file, so a model equal to root() would mean that the popup
    // shared the list's model instead of reading its own.
    EXPECT_NE(popup->GetFormatModel(), root());
    EXPECT_FALSE(windowOf(popup)->isVisible());
    // A path that cannot be read gives no popup and leaves no entry behind, which is why the count
    // below is still one.
    EXPECT_EQ(viewport->CreateMovableComponentFromFile(container + QStringLiteral(".missing")), nullptr);
    EXPECT_EQ(viewport->GetMovableComponentCount(), 1);
}

TEST_F(PopupFormSim, ResettingClearsTheCreatedMarksAtEveryDepthButNotTheSubfileFields)
{
    openList();
    xfFormatModel* subfile = root()->FindFormatByName(QStringLiteral("QVCUSTSFL"));
    ASSERT_NE(subfile, nullptr);
    xfBaseModel* subfileField = nullptr;
    // The loop runs on without a break, so the last member that is not a format is taken. Which
    // one it is does not matter to the test.
    for (xfBaseModel* m : subfile->GetMembers())
        if (m->GetKind() != xfBaseModel::FormatModel)
            subfileField = m;
    ASSERT_NE(subfileField, nullptr);
    // Marked by hand, so that the mark seen after the reset is known to be one the reset passed
    // over.
    subfileField->SetComponentCreated(1);
    std::vector<xfBaseModel*> formats;
    int created = 0;
    // Gathers the models of the viewport's subformats and of the components one level below them.
    // They are kept in a list before the reset, so that the later check does not walk the
    // components again.
    for (int i = 0; i < viewport->GetComponentCount(); ++i)
        if (auto* sub = dynamic_cast<xfFormatViewport*>(viewport->GetComponent(i))) {
            formats.push_back(sub->GetModel());
            created += sub->GetModel()->IsComponentCreated();
            for (int j = 0; j < sub->GetComponentCount(); ++j)
                if (xfBaseViewport* c = sub->GetComponent(j); c && c->GetModel()) {
                    formats.push_back(c->GetModel());
                    created += c->GetModel()->IsComponentCreated();
                }
        }
    // Several marks must be set beforehand. If none were, finding zeros after the reset would
    // prove nothing.
    ASSERT_GT(created, 3);
    viewport->ResetMovableComponents();
    for (xfBaseModel* m : formats)
        EXPECT_EQ(m->IsComponentCreated(), 0) << m->GetModelName().toStdString();
    // The subfile format loses its mark while its field keeps it, so the reset reaches the subfile
    // and stops there.
    EXPECT_EQ(subfile->IsComponentCreated(), 0);
    EXPECT_EQ(subfileField->IsComponentCreated(), 1);
}

// Pure arithmetic on rectangles: no simulator, host or window is involved, so the screen can have
// whatever size the cases need.
TEST(PopupPlacement, APopupMovesBackOnTheScreenWithoutBeingCut)
{
    const QSize screen(1024, 768);
    const QRect owner(100, 50, 800, 600);
    struct Case
    {
        const char* name;
        QRect rect;
        // The main frame's client rectangle in workbook mode, and an empty rectangle otherwise,
        // when the owner's bottom edge counts.
        QRect frame;
        QRect expected;
        bool adjusted;
    };
    // Worked through: 900 + 300 = 1200 passes 1024, so x becomes the owner's 100. At 100 a width
    // of 1100 overhangs by 176, more than there is room for, so x stops at 0. Downwards, 600 + 300
    // = 900 passes 768 and the owner ends at 650, giving y = 350. In workbook mode 500 + 200 = 700
    // fits the screen but not the frame, which ends at 630, so y = 430. A height of 900 cannot end
    // at 650, so y stops at 0.
    const Case cases[] = {
        {"fits", QRect(200, 100, 300, 200), QRect(), QRect(200, 100, 300, 200), false},
        // Wider than the screen: to the owner's client left edge, then left
        // by the overhang; the width stays.
        {"overhang right", QRect(900, 100, 300, 200), QRect(), QRect(100, 100, 300, 200), true},
        {"wider than the screen", QRect(300, 100, 1100, 200), QRect(), QRect(0, 100, 1100, 200), true},
        // Taller than the screen: it ends at the owner's client bottom.
        {"overhang bottom", QRect(200, 600, 300, 300), QRect(), QRect(200, 350, 300, 300), true},
        // In workbook mode it ends at the main frame's client bottom.
        {"workbook", QRect(200, 500, 300, 200), QRect(0, 30, 1024, 600), QRect(200, 430, 300, 200), true},
        {"taller than everything", QRect(200, 100, 300, 900), QRect(), QRect(200, 0, 300, 900), true},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a true from one case cannot carry over into the next.
        bool adjusted = false;
        EXPECT_EQ(xfPlacePopupRect(c.rect, screen, owner, c.frame, adjusted), c.expected) << c.name;
        EXPECT_EQ(adjusted, c.adjusted) << c.name;
    }
}

TEST_F(PopupFormSim, APopupIsPlacedOverItsOwnerAndIgnoresACloseFromTheWindowManager)
{
    openList();
    // With the host in the corner the popup has room, so its place can be checked without any
    // adjustment.
    host->move(0, 0);
    xfFormatViewport* popup = viewport->CreateMovableComponent(window("QVCUSTWIN", "QVCUSTCNF"), 0, 1);
    ASSERT_NE(popup, nullptr);
    QWidget* w = windowOf(popup);
    const xfPixelRect& at = popup->GetFormatModel()->GetPixelRect();
    // The model's rectangle counts from the host's top left corner, while a popup is a window of
    // its own and sits in screen coordinates. mapToGlobal joins the two.
    EXPECT_EQ(w->geometry().topLeft(), host->mapToGlobal(QPoint(at.left, at.top)));
    EXPECT_GT(w->width(), 40 * popup->GetCellWidth());
    EXPECT_FALSE(static_cast<xfPopupForm*>(popup)->IsRectangleAdjusted());
    // No close button, and the window manager's close is ignored.
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    // close() gives false when the window ignores the close event. The popup goes through its
    // viewport's list instead, which also enables the window below again.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());

    // Moved to the screen's right edge, the popup comes back whole.
    host->move(900, 0);
    // The place is worked out when the popup is shown, so it is shown again to take account of the
    // host's new position.
    popup->ShowViewport();
    EXPECT_TRUE(static_cast<xfPopupForm*>(popup)->IsRectangleAdjusted());
    // QRect::right() is left + width - 1, so 1023 is the last column of a screen 1024 wide.
    EXPECT_LE(w->geometry().right(), 1023);
    // The same bound as before the move: the popup was shifted back, not narrowed to fit.
    EXPECT_GT(w->width(), 40 * popup->GetCellWidth());
}

TEST_F(PopupFormSim, TheCaptionComesFromTheLaterActiveCaptionOfTheWrittenRecords)
{
    openList();
    xfFormatModel* header = root()->FindFormatByName(QStringLiteral("QVCUSTHDR"));
    xfFormatModel* control = root()->FindFormatByName(QStringLiteral("QVCUSTCTL"));
    xfFormatModel* footer = root()->FindFormatByName(QStringLiteral("QVCUSTFTR"));
    ASSERT_TRUE(header && control && footer);
    // Set by xfPopupCaption: it tells that some written record carries a caption at all, even one
    // that sets no text. An empty result with `any` true therefore differs from having no caption.
    bool any = false;
    // The footer's caption is "*FKEY:...": it sets nothing.
    EXPECT_EQ(xfPopupCaption(root(), any), QString());
    EXPECT_TRUE(any);
    // The & names a field, and the caption is that field's text, here "Elenco clienti". Without
    // the &, as in R(Clienti) below, the words in the brackets are the caption.
    header->AddAttribute(std::make_unique<xfAttribute>(2172, QStringLiteral("R(&QVCUSTHDRTITLE)")));
    EXPECT_EQ(xfPopupCaption(root(), any), QStringLiteral("Elenco clienti"));
    // Of two written records with active captions the later one wins (the
    // control record comes after the header in the child list).
    control->AddAttribute(std::make_unique<xfAttribute>(2172, QStringLiteral("R(Clienti)")));
    EXPECT_EQ(xfPopupCaption(root(), any), QStringLiteral("Clienti"));
    // "*fkey:" in any case sets nothing; an inactive condition is skipped.
    control->AddAttribute(std::make_unique<xfAttribute>(2172, QStringLiteral("R(*fKeY:F3=Fine)")));
    // The last attribute added would win if it counted. It is passed over, and the control
    // record's earlier caption stays.
    EXPECT_EQ(xfPopupCaption(root(), any), QStringLiteral("Clienti"));

    // All conditions false: an empty caption, not the job's title.
    xfFormatModel* w = window("QVCUSTWIN", "QVCUSTCNF");
    xfFormatModel* record = root()->FindFormatByName(QStringLiteral("QVCUSTCNF"));
    xfFormatViewport* popup = viewport->CreateMovableComponent(w, 0, 1);
    ASSERT_NE(popup, nullptr);
    const xfAttributeList& attributes = record->GetAttributes();
    // The captions are changed in place instead of adding one more, so that no unconditional
    // caption is left on the record to supply a text.
    for (qsizetype i = 0; i < attributes.GetSize(); ++i)
        if (attributes.GetAt(i)->m_identifier == 2172)
            attributes.GetAt(i)->SetValue(QStringLiteral("T(77);R(Mai)"));
    // The popup was created with its former caption. Showing it again makes it work out the title
    // from the changed attributes.
    popup->ShowViewport();
    EXPECT_EQ(windowOf(popup)->windowTitle(), QString());
}

TEST_F(PopupFormSim, InAPopupCtrlCIsNotRefusedAndTheKeypadDecimalTypesAComma)
{
    openList();
    xfFormatViewport* popup = viewport->CreateMovableComponent(window("QVCUSTWIN", "QVCUSTCNF"), 0, 1);
    ASSERT_NE(popup, nullptr);
    auto* code = windowOf(popup)->findChild<QLineEdit*>(QStringLiteral("QVCUSTCNFCODE"));
    ASSERT_NE(code, nullptr);
    code->setFocus();
    code->setText(QStringLiteral("12"));
    code->selectAll();
    // Emptied first, so that the text found after the key can only have come from this copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(code, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12"));

    // The setting belongs to the session and not to the popup, so it is put back to 0 straight
    // after the key and before the check.
    xfCurrentSessionConfig().QVENPTV = 1;
    code->clear();
    // The modifier is what marks the decimal key of the keypad. Without it this would be the
    // ordinary full stop.
    QTest::keyClick(code, Qt::Key_Period, Qt::KeypadModifier);
    xfCurrentSessionConfig().QVENPTV = 0;
    // The comma is what matters, so blanks that the field may hold around it are left out of the
    // comparison.
    EXPECT_EQ(code->text().trimmed(), QStringLiteral(","));
}

TEST_F(PopupFormSim, OptionFourThenEnterOpensTheConfirmationWindowOverTheList)
{
    openList();
    writeOption(3, QStringLiteral("4"));
    // OnEnterKey is called directly on the list's controller. The answer 1 says the key was dealt
    // with, and the opened window is checked separately.
    ASSERT_EQ(controller()->OnEnterKey(), 1);
    QApplication::processEvents();
    ASSERT_EQ(viewport->GetMovableComponentCount(), 1);
    xfFormatViewport* popup = viewport->GetMovableComponent(0);
    QWidget* w = windowOf(popup);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(host->isEnabled());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), w);
    // The cursor is on the window's input field.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(w->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("QVCUSTCNFCODE"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Conferma opzione 4"));
    EXPECT_TRUE(compareWithGolden(QStringLiteral("demo_confirm_window"), dumpWidgetTree(w)));

    // Enter in the window carries the option out: the window goes and the
    // list says so.
    auto* popupController = dynamic_cast<xfFormatController*>(popup->GetController());
    ASSERT_NE(popupController, nullptr);
    // The window is taken down during this call, so `popup`, `w` and the controller must not be
    // used from here on.
    ASSERT_EQ(popupController->OnEnterKey(), 1);
    QApplication::processEvents();
    EXPECT_EQ(viewport->GetMovableComponentCount(), 0);
    EXPECT_TRUE(host->isEnabled());
    // The outcome reaches the user through the job's message list and not in a box, so the text is
    // looked for here and `boxes` must stay empty.
    xfQuovane400MessageList* messages = job->GetMessageList();
    ASSERT_NE(messages, nullptr);
    QStringList texts;
    for (int i = 0; i < messages->GetCount(); ++i)
        texts << messages->GetAt(i)->m_text;
    EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Opzione 4 sul cliente"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
}

// F12 in the detail window brings the confirmation back: its own popup
// shows the answer again in place, measured afresh each time.
TEST_F(PopupFormSim, AWindowShownAgainInPlaceKeepsItsSize)
{
    openList();
    writeOption(2, QStringLiteral("4"));
    ASSERT_EQ(controller()->OnEnterKey(), 1);
    ASSERT_EQ(viewport->GetMovableComponentCount(), 1);
    xfFormatViewport* confirm = viewport->GetMovableComponent(0);
    // A QPointer turns null when its widget is deleted. With a plain pointer, a new window that
    // happened to get the old address would pass for the same one.
    QPointer<QWidget> window = windowOf(confirm);
    ASSERT_NE(window, nullptr);
    const QRect first = window->geometry();
    // Several rounds, because a size that grew a little with each showing might go unnoticed after
    // one.
    for (int round = 0; round < 3; ++round) {
        auto* confirming = dynamic_cast<xfFormatController*>(confirm->GetController());
        ASSERT_NE(confirming, nullptr);
        int handled = 0;
        // The command is 9000 plus the key's number: 9004 is F4, which opens the detail window,
        // and 9012 below is F12, which leads back.
        confirming->OnFunctionKeyCommand(9004, handled);
        QApplication::processEvents();
        ASSERT_EQ(handled, 1);
        // The detail window belongs to the confirmation window and not to the list, so it is
        // looked for there.
        ASSERT_EQ(confirm->GetMovableComponentCount(), 1);
        auto* detail = dynamic_cast<xfFormatController*>(confirm->GetMovableComponent(0)->GetController());
        ASSERT_NE(detail, nullptr);
        handled = 0;
        detail->OnFunctionKeyCommand(9012, handled);
        QApplication::processEvents();
        ASSERT_EQ(viewport->GetMovableComponentCount(), 1);
        // The popup is fetched afresh in each round, and its widget must still be the one from
        // before the loop.
        confirm = viewport->GetMovableComponent(0);
        ASSERT_EQ(windowOf(confirm), window.data()) << "round " << round;
        EXPECT_EQ(window->geometry(), first) << "round " << round;
    }
}

// Two windows are first opened by hand. Then an answer for the inner one is fetched and handed to
// the list's controller, which has to rebuild the whole stack from it.
TEST_F(PopupFormSim, ARewindOfTheStackRefreshesTheListAndReopensBothWindows)
{
    openList();
    writeOption(2, QStringLiteral("4"));
    ASSERT_EQ(controller()->OnEnterKey(), 1);
    ASSERT_EQ(viewport->GetMovableComponentCount(), 1);
    auto* first = dynamic_cast<xfFormatController*>(viewport->GetMovableComponent(0)->GetController());
    ASSERT_NE(first, nullptr);
    // F4 in the confirmation window opens the detail window over it.
    int handled = 0;
    first->OnFunctionKeyCommand(9004, handled);
    QApplication::processEvents();
    ASSERT_EQ(handled, 1);
    ASSERT_EQ(viewport->GetMovableComponent(0)->GetMovableComponentCount(), 1);

    // The host rewinds to the detail window: its stack is the list, the
    // confirmation window and the detail window.
    auto* session = dynamic_cast<xfQuovane400Session*>(root()->GetSession());
    ASSERT_NE(session, nullptr);
    ASSERT_GT(session->RefreshSubfile(job->GetDecoder().m_jobKey, job->GetDecoder().m_programKey, QStringLiteral("CUSTLIST"),
                                      QStringLiteral("QVCUSTDET"), QStringLiteral("QVDEMO"), QString()),
              0);
    // Decoded right after the request, while the session's buffer still holds that answer.
    xfQuovane400ResponseEx rewind;
    rewind.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength());
    ASSERT_TRUE(rewind.m_isWindow);
    ASSERT_EQ(rewind.m_stack.size(), 3);
    const int refreshes = count("REFRESH");
    controller()->DoActionRewind(rewind);
    QApplication::processEvents();

    // The list and the confirmation window were asked again.
    EXPECT_EQ(count("REFRESH"), refreshes + 2);
    EXPECT_NE(host->findChild<xfSubfileControlEx*>(), nullptr);
    ASSERT_EQ(viewport->GetMovableComponentCount(), 1);
    // Popups are taken from the lists again, since those opened before the rewind may be gone.
    xfFormatViewport* confirm = viewport->GetMovableComponent(0);
    EXPECT_EQ(confirm->GetFormatModel()->m_Name, QStringLiteral("QVCUSTWIN"));
    ASSERT_EQ(confirm->GetMovableComponentCount(), 1);
    xfFormatViewport* detail = confirm->GetMovableComponent(0);
    EXPECT_EQ(detail->GetFormatModel()->m_Name, QStringLiteral("QVCUSTWDT"));
    // The rebuilt stack follows the same rule as one opened by keys: the window on top takes
    // input, while the host and the confirmation window wait.
    EXPECT_FALSE(host->isEnabled());
    EXPECT_FALSE(windowOf(confirm)->isEnabled());
    EXPECT_TRUE(windowOf(detail)->isEnabled());
    EXPECT_TRUE(windowOf(detail)->isVisible());
    EXPECT_EQ(windowOf(detail)->windowTitle(), QStringLiteral("Dettaglio cliente"));
}

} // namespace

namespace {

class RecordingPopupServices : public xfPopupServices
{
public:
    // A missing format is recorded as an empty name, so such a call would still show in the list.
    void OpenFormatHelp(xfFormatModel* format) override { helped << (format ? format->m_Name : QString()); }
    void SpeakText(const QString& text, bool repeat) override
    {
        spoken << text;
        repeats << repeat;
    }
    QStringList helped, spoken;
    QList<bool> repeats;
};

TEST_F(PopupFormSim, AltTSpeaksTheCaptionAndTheHelpKeyAsksForTheWindowsHelp)
{
    RecordingPopupServices services;
    // The services live on the test's stack, so they are taken out again before the test ends. The
    // expectations afterwards read the recorded lists alone.
    xfSetPopupServices(&services);
    openList();
    writeOption(1, QStringLiteral("4"));
    ASSERT_EQ(controller()->OnEnterKey(), 1);
    ASSERT_EQ(viewport->GetMovableComponentCount(), 1);
    xfFormatViewport* popup = viewport->GetMovableComponent(0);
    QTest::keyClick(windowOf(popup), Qt::Key_T, Qt::AltModifier);
    popup->ShowHelp(1);
    xfSetPopupServices(nullptr);
    EXPECT_EQ(services.spoken, QStringList{QStringLiteral("Conferma opzione 4")});
    EXPECT_EQ(services.repeats, QList<bool>{false});
    // The help is asked for by the name of the window format, QVCUSTWIN, not by that of the record
    // shown inside it.
    EXPECT_EQ(services.helped, QStringList{QStringLiteral("QVCUSTWIN")});
}

} // namespace
