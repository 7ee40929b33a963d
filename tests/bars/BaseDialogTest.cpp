// The base dialog's captions and the owner-drawn popup menu, offscreen.
#include "bars/xfBaseDialog.h"
#include "bars/xfPopupMenu.h"
#include "environment/xfDrawingStyle.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A dialog with OK and Cancel (or OK alone) and one label.
class TestDialog : public xfBaseDialog
{
public:
    // Children carry object names of "ctl" plus the control id. That is how SetControlText() and
    // xfSetChildText() reach them below: id 7000 ends at the label "ctl7000".
    TestDialog(int titleId, bool withCancel)
        : xfBaseDialog(2230)
    {
        // A titleId of 0 leaves m_title unloaded, which is the untitled case. The default text
        // differs from the caption the test expects, so a failed lookup cannot pass for the string
        // from the table.
        if (titleId)
            m_title.LoadWithDefault(titleId, QStringLiteral("unused"));
        // This title has to be gone once the dialog is shown: the test expects either the loaded
        // string or an empty caption in its place.
        setWindowTitle(QStringLiteral("from the template"));
        // The buttons get no text here, so "Ok" and "Annulla" in the test can come only from the
        // dialog's own captioning.
        auto* ok = new QPushButton(this);
        ok->setObjectName(QStringLiteral("ctl1"));
        if (withCancel) {
            auto* cancel = new QPushButton(this);
            cancel->setObjectName(QStringLiteral("ctl2"));
        }
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("ctl7000"));
    }
};

TEST(BaseDialogTest, CaptionsComeFromTheStringTable)
{
    TestDialog changePassword(59005, true);
    // The base constructor runs before the buttons exist, so their captions cannot be set there.
    // They are checked only after show().
    changePassword.show();
    EXPECT_EQ(changePassword.windowTitle(), QStringLiteral("Modifica Password"));
    EXPECT_EQ(changePassword.findChild<QPushButton*>(QStringLiteral("ctl1"))->text(), QStringLiteral("Ok"));
    EXPECT_EQ(changePassword.findChild<QPushButton*>(QStringLiteral("ctl2"))->text(), QStringLiteral("Annulla"));

    // no title loaded: the caption is empty; no Cancel button: nothing fails
    TestDialog untitled(0, false);
    untitled.show();
    EXPECT_TRUE(untitled.windowTitle().isEmpty());

    // a missing string gives the default; a missing control is skipped
    untitled.SetControlText(7000, 1, QStringLiteral("Predefinito"));
    EXPECT_EQ(untitled.findChild<QLabel*>(QStringLiteral("ctl7000"))->text(), QStringLiteral("Predefinito"));
    // There is no child "ctl7001". This call and the next one have to return without effect, and
    // the label is then used again to show that the dialog still works.
    untitled.SetControlText(7001, 58029, QStringLiteral("x"));
    xfSetChildText(&untitled, 7001, QStringLiteral("x"));
    xfSetChildText(&untitled, 7000, QStringLiteral("Testo"));
    EXPECT_EQ(untitled.findChild<QLabel*>(QStringLiteral("ctl7000"))->text(), QStringLiteral("Testo"));
}

TEST(PopupMenuTest, ItemWidthIsSevenPixelsPerCharacterPlusOne)
{
    xfPopupMenu menu;
    xfPopupMenuItemInfo ten, none;
    ten.m_text = QStringLiteral("0123456789");
    // The one extra character is inside the product: 7 * (10 + 1) = 77 for ten characters, not 7 *
    // 10 + 1 = 71.
    xfMeasureItemStruct m;
    m.itemData = &ten;
    menu.MeasureItem(m);
    EXPECT_EQ(m.itemWidth, 77);
    EXPECT_EQ(m.itemHeight, xfPopupMenu::MenuLineHeight());
    // An item without text still gets the extra character's width: 7 * (0 + 1) = 7. The structure
    // is reused, so MeasureItem() must overwrite the earlier 77.
    m.itemData = &none;
    menu.MeasureItem(m);
    EXPECT_EQ(m.itemWidth, 7);
}

QColor colourOf(int index)
{
    // The colour number holds red in its lowest byte, then green, then blue, the reverse of QRgb.
    // For example 0xFF8000 becomes QColor(0, 128, 255).
    const quint32 c = xfGetStyleColourSource().SystemColour(index);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TEST(PopupMenuTest, SelectedItemIsPaintedInTheHighlightColours)
{
    xfPopupMenu menu;
    xfPopupMenuItemInfo first, second;
    first.m_text = QStringLiteral("Copia");
    second.m_text = QStringLiteral("Incolla");
    QAction* a = menu.AppendOwnerDrawnItem(&first);
    QAction* b = menu.AppendOwnerDrawnItem(&second);
    menu.addAction(QStringLiteral("Semplice"));
    // The action gives back the very address it was appended with, so the item info must stay
    // alive while the menu uses it. A plain entry has none and gives nullptr, which tells the two
    // kinds apart.
    EXPECT_EQ(xfPopupMenu::ItemInfo(a), &first);
    EXPECT_EQ(xfPopupMenu::ItemInfo(menu.actions().last()), nullptr);
    // popup() returns at once, where exec() would block the test until the menu closed.
    menu.popup(QPoint(10, 10));
    menu.setActiveAction(a);
    // The wait runs the event loop, so the pending show and paint events are handled before the
    // menu is grabbed.
    QTest::qWait(10);
    const QImage shot = menu.grab().toImage();
    const QRect ra = menu.actionGeometry(a), rb = menu.actionGeometry(b);
    EXPECT_EQ(ra.height(), xfPopupMenu::MenuLineHeight());
    // the right end of each item holds no text: only its background
    EXPECT_EQ(QColor(shot.pixel(ra.right() - 2, ra.center().y())), colourOf(xfColHighlight));
    EXPECT_EQ(QColor(shot.pixel(rb.right() - 2, rb.center().y())), colourOf(xfColMenu));
    // the selected caption is drawn in the highlight text colour
    bool highlightText = false;
    // The scan starts past the icon column so that only the caption counts. One exact match is
    // enough, since smoothed glyph edges have mixed colours.
    for (int x = ra.left() + xfPopupMenu::SmallIconSize(); x < ra.right(); ++x)
        for (int y = ra.top(); y <= ra.bottom(); ++y)
            highlightText |= QColor(shot.pixel(x, y)) == colourOf(xfColHighlightText);
    EXPECT_TRUE(highlightText);

    // moving off repaints it in the menu colour
    menu.setActiveAction(b);
    QTest::qWait(10);
    const QImage after = menu.grab().toImage();
    EXPECT_EQ(QColor(after.pixel(ra.right() - 2, ra.center().y())), colourOf(xfColMenu));
    EXPECT_EQ(QColor(after.pixel(rb.right() - 2, rb.center().y())), colourOf(xfColHighlight));
    menu.hide();
}

// An owner-drawn entry lines its text up with the menu's plain entries and
// shows its icon codes in the icon column.
TEST(PopupMenuTest, OwnerDrawnTextStartsWhereThePlainEntriesDo)
{
    const QColor iconColour(0x43, 0x80, 0xF1);
    // A solid fill stands in for the real icons, so the icon area can be found by its colour. The
    // painter is global and stays installed until it is replaced.
    xfSetPopupIconCodesPainter([&](QPainter& p, const QRect& r, const QString&) { p.fillRect(r, iconColour); });
    xfPopupMenu menu;
    xfPopupMenuItemInfo info;
    info.m_text = QStringLiteral("Informazioni");
    info.m_iconCodes = QStringLiteral("#Minf");
    QAction* drawn = menu.AppendOwnerDrawnItem(&info);
    QAction* plain = menu.addAction(QStringLiteral("Informazioni"));
    menu.popup(QPoint(10, 10));
    QTest::qWait(10);
    const QImage shot = menu.grab().toImage();
    // The first column from the left that holds a text pixel (darker than
    // the background), past the icon column.
    const auto textStart = [&](const QRect& r) {
        // The search begins four pixels past the icon width so that the icon is not taken for
        // text. It goes column by column, so the first hit is the leftmost dark pixel; -1 means
        // there was none.
        for (int x = r.left() + xfPopupMenu::SmallIconSize() + 4; x < r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (qGray(shot.pixel(x, y)) < 100)
                    return x;
        return -1;
    };
    const QRect rd = menu.actionGeometry(drawn);
    const QRect rp = menu.actionGeometry(plain);
    // Without this check two entries with no visible text would both give -1 and compare as equal.
    ASSERT_GT(textStart(rp), 0);
    EXPECT_EQ(textStart(rd), textStart(rp));
    bool icon = false;
    for (int x = rd.left(); x < rd.left() + 2 * xfPopupMenu::SmallIconSize(); ++x)
        icon |= QColor(shot.pixel(x, rd.center().y())) == iconColour;
    EXPECT_TRUE(icon);
    menu.hide();
    // The painter holds references to this test's locals, so it has to be removed before they go
    // out of scope.
    xfSetPopupIconCodesPainter({});
}

TEST(PopupMenuTest, PercentInIconCodesIsDrawnAndStoredAsHash)
{
    QString drawn;
    // Keeps the codes as the painter receives them, so what is drawn and what is stored can be
    // checked separately.
    xfSetPopupIconCodesPainter([&](QPainter&, const QRect&, const QString& codes) { drawn = codes; });
    xfPopupMenu menu;
    xfPopupMenuItemInfo info;
    info.m_text = QStringLiteral("Apri");
    info.m_iconCodes = QStringLiteral("a%1;b%2");
    QImage image(100, 20, QImage::Format_RGB32);
    QPainter p(&image);
    xfDrawItemStruct d;
    d.itemData = &info;
    d.painter = &p;
    d.rect = image.rect();
    // DrawItem() is called directly with a hand-filled structure, so no menu has to be shown. It
    // reaches the item through itemData and changes it there: "a%1;b%2" becomes "a#1;b#2" in the
    // caller's own info.
    menu.DrawItem(d);
    EXPECT_EQ(drawn, QStringLiteral("a#1;b#2"));
    EXPECT_EQ(info.m_iconCodes, QStringLiteral("a#1;b#2"));
    xfSetPopupIconCodesPainter({});
}

} // namespace
