// What a popup does with the cursor and the mouse: the control it gives the
// cursor when it opens, its tool tips, the help of the format under the
// mouse and the drags over it.
#include "DemoSimSupport.h"

#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModelEx.h"
#include "subfile/xfSubfileControl.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/xfFormatController.h"
#include "views/xfPopupForm.h"
#include "views/xfPopupServices.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QToolTip>

using namespace qv::test;

namespace {

class PopupPointSim : public DemoListSimTest
{
protected:
    void SetUp() override
    {
        DemoListSimTest::SetUp();
        if (!IsSkipped())
            xfInstallSubfileGrid();
    }
    xfFormatController* controller() const { return dynamic_cast<xfFormatController*>(viewport->GetController()); }
    // Option 4 on a customer row and Enter: the host answers the
    // confirmation window.
    xfPopupForm* confirmWindow()
    {
        openList();
        auto* grid = host->findChild<xfSubfileControlEx*>();
        EXPECT_NE(grid, nullptr);
        if (!grid)
            return nullptr;
        grid->selectionModel()->select(grid->model()->index(3, 1),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QString option = QStringLiteral("4");
        xfSubfileMessage message(1, reinterpret_cast<std::uintptr_t>(&option));
        grid->GetSubfileModelEx()->UpdateAllObservers(nullptr, &message);
        EXPECT_EQ(controller()->OnEnterKey(), 1);
        QApplication::processEvents();
        if (viewport->GetMovableComponentCount() != 1)
            return nullptr;
        return dynamic_cast<xfPopupForm*>(viewport->GetMovableComponent(0));
    }
    // A field of the confirmation record, by its name without the record's.
    xfFieldModel* field(const char* name) const
    {
        return dynamic_cast<xfFieldModel*>(root()->FindFieldInFormat(QStringLiteral("QVCUSTCNF"), QLatin1String(name)));
    }
    static QString controlName(xfFormatViewport* popup)
    {
        xfBaseViewport* current = popup ? popup->GetCurrentControl() : nullptr;
        return current && current->GetWindow() ? current->GetWindow()->objectName() : QString();
    }
};

TEST_F(PopupPointSim, TheConfirmationWindowGivesTheCursorToItsOwnInputField)
{
    xfPopupForm* popup = confirmWindow();
    ASSERT_NE(popup, nullptr);
    // The popup chose the control, not the list under it.
    EXPECT_EQ(controlName(popup), QStringLiteral("QVCUSTCNFCODE"));
    auto* code = popup->findChild<QLineEdit*>(QStringLiteral("QVCUSTCNFCODE"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(popup->GetCurrentControl()->GetWindow(), code);
    EXPECT_EQ(QApplication::focusWidget(), code);
    if (xfBaseViewport* under = viewport->GetCurrentControl()) {
        EXPECT_FALSE(popup->isAncestorOf(under->GetWindow()));
    }
}

TEST_F(PopupPointSim, AFieldTheHostPutsTheCursorOnWinsOverTheFirstInputField)
{
    openList();
    // The keys line becomes a second input field below the code, with the
    // cursor positioned on it by the host.
    xfFieldModel* keys = field("KEYS");
    ASSERT_NE(keys, nullptr);
    keys->DefW().m_ControlType = 1;
    xfFormatModel* w = window("QVCUSTWIN", "QVCUSTCNF");
    struct Case
    {
        const char* name;
        const char* cursor; // the cursor attribute's rule, none when empty
        const char* focused;
    };
    const Case cases[] = {
        {"no position: the first input field", "", "QVCUSTCNFCODE"},
        {"positioned on the later field", "R(CA)", "QVCUSTCNFKEYS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.cursor)
            keys->AddAttribute(std::make_unique<xfAttribute>(2054, QLatin1String(c.cursor)));
        auto* popup = dynamic_cast<xfPopupForm*>(viewport->CreateMovableComponent(w, 0, 1));
        ASSERT_NE(popup, nullptr);
        QApplication::processEvents();
        ASSERT_NE(popup->GetCurrentControl(), nullptr);
        EXPECT_EQ(controlName(popup), QLatin1String(c.focused));
        EXPECT_EQ(popup->focusWidget(), popup->GetCurrentControl()->GetWindow());
        viewport->DestroyMovableComponent(popup);
    }
}

TEST_F(PopupPointSim, AFieldWhoseDisplayConditionFailsDoesNotTakeTheCursor)
{
    openList();
    xfFieldModel* code = field("CODE");
    ASSERT_NE(code, nullptr);
    // Shown only under indicator 77, which is off.
    code->AddAttribute(std::make_unique<xfAttribute>(2041, QStringLiteral("T(77);R(D)")));
    ASSERT_FALSE(code->IsDisplayConditionMet());
    auto* popup = viewport->CreateMovableComponent(window("QVCUSTWIN", "QVCUSTCNF"), 0, 1);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetCurrentControl(), nullptr);
}

TEST_F(PopupPointSim, TheHitTestNamesTheControlUnderThePointAndItsTipShowsThere)
{
    xfPopupForm* popup = confirmWindow();
    ASSERT_NE(popup, nullptr);
    auto* code = popup->findChild<QLineEdit*>(QStringLiteral("QVCUSTCNFCODE"));
    ASSERT_NE(code, nullptr);
    const QRect g = code->geometry();
    xfToolHitInfo info;
    const int id = popup->OnToolHitTest(g.center(), &info);
    EXPECT_EQ(id, popup->GetCurrentControl()->GetModel()->GetRangeWord());
    EXPECT_EQ(info.tool, code);
    EXPECT_EQ(info.owner, popup);
    EXPECT_TRUE(info.textByCallback);
    EXPECT_EQ(info.flags, 0x80000002u);
    // The control's border and the popup's margin are no control.
    EXPECT_EQ(popup->OnToolHitTest(g.topLeft(), nullptr), -1);
    EXPECT_EQ(popup->OnToolHitTest(QPoint(1, 1), nullptr), -1);

    code->setToolTip(QStringLiteral("Codice di conferma"));
    const auto ask = [&](QWidget* receiver, const QPoint& inPopup) {
        QHelpEvent help(QEvent::ToolTip, receiver->mapFrom(popup, inPopup), popup->mapToGlobal(inPopup));
        QApplication::sendEvent(receiver, &help);
    };
    // On the border no tip shows.
    ask(code, g.topLeft());
    EXPECT_FALSE(QToolTip::isVisible());
    ask(code, g.center());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Codice di conferma"));
    QToolTip::hideText();
}

class HelpRecorder : public xfPopupServices
{
public:
    void ShowHelpProperties(xfFormatViewport& viewport, xfFormatModel* format) override
    {
        viewports << &viewport;
        formats << (format ? format->m_Name : QStringLiteral("(none)"));
    }
    QList<xfFormatViewport*> viewports;
    QStringList formats;
};

TEST_F(PopupPointSim, TheHelpPropertiesAreThoseOfTheFormatUnderTheMouse)
{
    xfPopupForm* popup = confirmWindow();
    ASSERT_NE(popup, nullptr);
    xfFormatModel* record = root()->FindFormatByName(QStringLiteral("QVCUSTCNF"));
    ASSERT_NE(record, nullptr);
    const xfPixelRect r = record->GetPixelRect();
    ASSERT_GT(r.right, r.left);
    const QPoint inside((r.left + r.right) / 2, (r.top + r.bottom) / 2);

    // The rectangle is open on the left and top edges, and on the right
    // only for the design commands.
    struct Case
    {
        QPoint point;
        bool openRight;
        bool found;
    };
    const Case cases[] = {
        {inside, false, true},
        {QPoint(r.left, inside.y()), false, false},
        {QPoint(inside.x(), r.top), false, false},
        {QPoint(inside.x(), r.bottom), false, false},
        {QPoint(r.right, inside.y()), false, false},
        {QPoint(r.right + 5, inside.y()), true, true},
        {QPoint(-1, inside.y()), true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(popup->FindFormatModelAtPoint(c.point.x(), c.point.y(), c.openRight), c.found ? record : nullptr)
            << c.point.x() << "," << c.point.y() << " open " << c.openRight;

    HelpRecorder help;
    xfSetPopupServices(&help);
    QCursor::setPos(popup->mapToGlobal(inside));
    popup->ShowHelp(0);
    // Outside every record nothing is described.
    popup->ShowHelpAt(QPoint(r.left, r.top));
    xfSetPopupServices(nullptr);
    EXPECT_EQ(help.formats, QStringList{QStringLiteral("QVCUSTCNF")});
    EXPECT_EQ(help.viewports, QList<xfFormatViewport*>{popup});
}

// A popup that records what its drop-target handlers hand to the viewport.
class DropRecordingPopup : public xfPopupForm
{
public:
    using xfPopupForm::xfPopupForm;
    // The drop as the window system hands it to the window.
    bool deliver(QEvent* e) { return event(e); }
    int OnDragOverComponents(const QPoint& point) override
    {
        overs << point;
        return accept;
    }
    int OnDropOnComponent(const QMimeData* data, int effect, const QPoint& point) override
    {
        drops << point;
        dropped = data ? data->text() : QString();
        effects << effect;
        return accept;
    }
    int accept = 0;
    QList<QPoint> overs, drops;
    QList<int> effects;
    QString dropped;
};

TEST_F(PopupPointSim, DragsOverThePopupGoToTheViewportAtTheirPoint)
{
    openList();
    auto popup = std::make_unique<DropRecordingPopup>(host.get());
    popup->SetOwner(viewport.get());
    ASSERT_EQ(popup->CreatePopup(window("QVCUSTWIN", "QVCUSTCNF"), viewport.get()), 1);
    popup->ShowViewport();
    EXPECT_TRUE(popup->acceptDrops());
    QMimeData data;
    data.setText(QStringLiteral("/tmp/drag.xml"));
    const QPoint at(30, 20);

    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);

    // The viewport refuses: so does the popup; it takes: copy.
    for (int accept : {0, 1}) {
        popup->accept = accept;
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(popup.get(), &move);
        EXPECT_EQ(move.isAccepted(), accept == 1);
        if (accept) {
            EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        }
    }
    EXPECT_EQ(popup->overs, (QList<QPoint>{at, at}));

    // Ctrl with Tab held belongs to the session switch: the viewport is not
    // asked, and without a session view over the chain nothing is taken.
    auto* code = popup->findChild<QLineEdit*>(QStringLiteral("QVCUSTCNFCODE"));
    ASSERT_NE(code, nullptr);
    QKeyEvent tabDown(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(code, &tabDown);
    EXPECT_TRUE(xfPopupForm::IsTabHeld());
    QDragMoveEvent switching(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(popup.get(), &switching);
    EXPECT_FALSE(switching.isAccepted());
    EXPECT_EQ(popup->overs.size(), 2);
    QKeyEvent tabUp(QEvent::KeyRelease, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(code, &tabUp);
    EXPECT_FALSE(xfPopupForm::IsTabHeld());
    // Ctrl alone is an ordinary drag.
    QDragMoveEvent ctrlOnly(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(popup.get(), &ctrlOnly);
    EXPECT_EQ(popup->overs.size(), 3);

    for (int accept : {0, 1}) {
        popup->accept = accept;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        popup->deliver(&drop);
        EXPECT_EQ(drop.isAccepted(), accept == 1);
    }
    EXPECT_EQ(popup->drops, (QList<QPoint>{at, at}));
    EXPECT_EQ(popup->effects, (QList<int>{int(Qt::CopyAction), int(Qt::CopyAction)}));
    EXPECT_EQ(popup->dropped, QStringLiteral("/tmp/drag.xml"));
    popup->CloseViewport();
}

TEST_F(PopupPointSim, TheFormatViewportTakesNoDropUntilFormatDragAndDropComes)
{
    openList();
    QMimeData data;
    data.setText(QStringLiteral("x"));
    EXPECT_EQ(viewport->OnDragOverComponents(QPoint(10, 10)), 0);
    EXPECT_EQ(viewport->OnDropOnComponent(&data, int(Qt::CopyAction), QPoint(10, 10)), 0);
}

// Qt's drag loop takes every key but Escape, so a Tab pressed during a drag
// is noted from the X server's own key events: press and release of Tab's key
// code (a sent event too), nothing for another key or another kind of event.
TEST(TabKeyOverADrag, TheXServersKeyEventsOfTabAreNoted)
{
    QKeyEvent learn(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, 23, 0xff09, 0);
    xfNoteTabKey(&learn);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, 23, 0xff09, 0);
    xfNoteTabKey(&up);
    ASSERT_FALSE(xfPopupForm::IsTabHeld());
    struct Case
    {
        const char* type;
        quint8 kind;
        quint8 code;
        bool held;
    };
    const Case cases[] = {
        {"xcb_generic_event_t", 2, 23, true},    // Tab down
        {"xcb_generic_event_t", 4, 23, true},    // a button press: no key
        {"xcb_generic_event_t", 3, 24, true},    // another key's release
        {"windows_generic_MSG", 3, 23, true},    // not an X event
        {"xcb_generic_event_t", 3, 23, false},   // Tab up
        {"xcb_generic_event_t", 0x82, 23, true}, // a sent press
        {"xcb_generic_event_t", 0x83, 23, false},
    };
    for (const Case& c : cases) {
        quint8 event[32] = {c.kind, c.code};
        xfNoteNativeTabKey(QByteArray(c.type), event);
        EXPECT_EQ(xfPopupForm::IsTabHeld(), c.held) << c.type << " kind " << int(c.kind) << " code " << int(c.code);
    }
}

} // namespace
