// The session choice list offscreen: Up and Down move the one chosen line
// with the caret and stop at the ends.
#include "host/ui/xfSessionDlg.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList chosen(const xfSessionDlg& dialog)
{
    return dialog.SelectedLines();
}

TEST(SessionDlgKeys, UpAndDownMoveTheChoiceAndStopAtTheEnds)
{
    xfSessionDlg dialog;
    dialog.SetLines({QStringLiteral("A - UNO"), QStringLiteral("B - DUE"), QStringLiteral("C - TRE")});
    dialog.show();
    dialog.activateWindow();
    QApplication::processEvents();
    QListWidget* list = dialog.list();
    ASSERT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(chosen(dialog), QStringList{QStringLiteral("A - UNO")});
    struct Step {
        Qt::Key key;
        const char* expected;
    };
    const Step steps[] = {
        {Qt::Key_Up, "A - UNO"},   // Up from the first moves nothing
        {Qt::Key_Down, "B - DUE"}, {Qt::Key_Down, "C - TRE"},
        {Qt::Key_Down, "C - TRE"}, // Down from the last likewise
        {Qt::Key_Up, "B - DUE"},
    };
    for (const Step& s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_EQ(chosen(dialog), QStringList{QString::fromLatin1(s.expected)}) << s.expected;
    }
}

} // namespace
