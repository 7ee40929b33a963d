// "Formati Abilitati": the record formats active on a screen, as text lines,
// or as a grid of the formats while lists read their own pages.
#include "SubfileGridDemoSupport.h"

#include "common/UiTestSupport.h"
#include "subfile/xfActiveFormatsDlg.h"

#include <QListWidget>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Checks the text line made for one active format, and the dialog filled from a screen's format
// tree in its two displays. The plain tests need no host. The fixture's tests open the demo
// customer list, hand its root format to xfFillActiveFormats and then look at which of the
// dialog's two widgets is visible and what it holds.
TEST(ActiveFormatLines, AFormatIsListedWithoutItsPrefixAndItsRowAndHeightInThreeDigits)
{
    // The first two characters go, and the rest is padded or cut to ten: SFL01 gets five blanks,
    // while CUSTHEADERLONG, 14 long, becomes CUSTHEADER.
    EXPECT_EQ(xfActiveFormatLine(QStringLiteral("ABSFL01"), 5, 12), QStringLiteral("SFL01     ; PosY = 005; SizeY = 012"));
    EXPECT_EQ(xfActiveFormatLine(QStringLiteral("QVCUSTHEADERLONG"), 123, 1),
              QStringLiteral("CUSTHEADER; PosY = 123; SizeY = 001"));
}

TEST(ActiveFormatLines, AScreenWithoutActiveFormatsOpensNothing)
{
    xfFormatModel root;
    xfActiveFormatsDlg dialog;
    EXPECT_FALSE(xfFillActiveFormats(dialog, &root));
    // A null root is answered like a tree without active formats.
    EXPECT_FALSE(xfFillActiveFormats(dialog, nullptr));
}

class ActiveFormatsDemo : public SubfileGridDemoSim
{
};

TEST_F(ActiveFormatsDemo, TheListShowsALineForEachActiveFormatOfTheCustomerList)
{
    ASSERT_NE(openCustomerList(), nullptr);
    xfActiveFormatsDlg dialog;
    ASSERT_TRUE(xfFillActiveFormats(dialog, job->GetRootFormat()));
    dialog.show();
    QListWidget* list = dialog.list();
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(dialog.grid()->isVisible());
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    // The widget has to show the dialog's own lines unchanged and in the same order.
    EXPECT_EQ(lines, dialog.m_lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("CUSTHDR   ; PosY = 001; SizeY = 001"),
                                  QStringLiteral("CUSTCTL   ; PosY = 003; SizeY = 002"),
                                  QStringLiteral("CUSTSFL   ; PosY = 006; SizeY = 003"),
                                  QStringLiteral("CUSTFTR   ; PosY = 027; SizeY = 001")}));
}

TEST_F(ActiveFormatsDemo, InPivoraModeTheFormatsAreAGridOfNameLibraryFileAndPosition)
{
    // Read before the list is opened; this is the step that sets this test apart from the one
    // above, which gets the text list.
    readDemoProfile();
    ASSERT_NE(openCustomerList(), nullptr);
    xfActiveFormatsDlg dialog;
    ASSERT_TRUE(xfFillActiveFormats(dialog, job->GetRootFormat()));
    dialog.show();
    EXPECT_FALSE(dialog.list()->isVisible());
    xfActiveFormatDialogGrid* grid = dialog.grid();
    ASSERT_TRUE(grid->isVisible());
    // Called for the widgets of the dumped tree: one that is not the formats grid adds no text.
    // Column 0 is left out of the dump.
    const auto cells = [](const QWidget* w) -> QString {
        auto* g = qobject_cast<const xfActiveFormatDialogGrid*>(w);
        if (!g)
            return {};
        QStringList rows;
        for (int r = 0; r < g->GetRowCount(); ++r) {
            QStringList row;
            for (int c = 1; c < xfActiveFormatDialogGrid::ColumnCount; ++c)
                row << g->CellText(r, c);
            rows << QStringLiteral("  | ") + row.join(QStringLiteral(" | "));
        }
        return rows.join(QLatin1Char('\n'));
    };
    EXPECT_TRUE(compareWithGolden(QStringLiteral("active_formats_demo_list"), dumpWidgetTree(&dialog, cells)));
}

} // namespace
