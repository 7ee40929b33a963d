#pragma once

// A subfile grid on a small subfile of the extended model, in a plain host
// widget on the fixed screen: the root format, its subfile, a format
// viewport in the host and the grid created by it, as the splitter pane
// does it.

#include "common/UiTestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "model/SubfileTestSupport.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "model/xfModelObserver.h"
#include "model/xfSubfileServices.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/xfFormatViewport.h"

#include <QApplication>
#include <QWidget>

#include <memory>
#include <vector>

namespace qv::test {

// Records every window message a format tells its observers.
class WindowMessageRecorder : public xfModelObserver
{
public:
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override
    {
        (void)model;
        if (message && message->GetMessageID() == xfModelMessage::WindowMessage) {
            auto* window = static_cast<xfWindowMessage*>(message);
            messages.push_back({window->m_message, window->m_wParam});
        }
    }
    std::vector<std::pair<unsigned, qintptr>> messages;
};

class SubfileGridFixture
{
public:
    SubfileGridFixture()
    {
        fixedTestFont();
        root = std::make_unique<xfFormatModel>();
        static int serial = 0;
        root->m_Name = QStringLiteral("GRID%1").arg(++serial);
        root->m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QGPL");
        subfile = new xfSubfileModelEx;
        subfile->SetName(QStringLiteral("QVSFL01"));
        root->AddFormat(subfile);
        subfile->SetPixelRect({0, 40, 580, 400});
        subfile->SetDisplayed(1);
    }
    ~SubfileGridFixture()
    {
        delete grid;
        viewport.reset();
        host.reset();
        root.reset();
    }

    xfFieldModel* addField(const QString& name, char type, int length, int x)
    {
        xfFieldModel* field = subfileField(name, type, length, x, 5);
        field->DefW().m_ControlType = 0;
        subfile->AddField(field);
        return field;
    }

    // Creates the grid (of class `Grid`) the way the splitter pane does and
    // loads it; a viewport set beforehand is used.
    template <class Grid = xfSubfileControlEx>
    Grid& create(int width = 600, int height = 440)
    {
        subfile->BuildSettingsPath();
        subfile->BuildColumnTable();
        host = std::make_unique<QWidget>();
        host->setObjectName(QStringLiteral("host"));
        host->setGeometry(0, 0, width, height);
        host->setFont(fixedTestFont());
        if (!viewport)
            viewport = std::make_unique<xfFormatViewport>();
        viewport->Create(host.get(), nullptr);
        viewport->SetModel(root.get());
        auto* made = new Grid;
        grid = made;
        grid->SetModel(subfile);
        EXPECT_EQ(grid->CreateGrid(subfile, viewport.get()), 1);
        grid->OnInitialUpdate();
        grid->DoDataExchange(0);
        host->show();
        grid->ShowViewport();
        QApplication::processEvents();
        return *made;
    }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatModel> root;
    xfSubfileModelEx* subfile = nullptr; // owned by root
    std::unique_ptr<xfFormatViewport> viewport;
    xfSubfileControlEx* grid = nullptr;
};

// Grid switches of the environment back to their defaults after a test.
class GridSwitches
{
public:
    GridSwitches() { reset(); }
    ~GridSwitches() { reset(); }
    static void reset()
    {
        xf400EnvironmentControl* env = xfGetEnvironment();
        env->m_mouseWheelMode.clear();
        env->m_fitToFrame = 0;
        env->m_gridZoom = 0;
        env->m_gridSelection = 1;
        env->m_minHeadingWidth = 0;
        env->m_pivoraModeOverride = 0;
        env->m_focusFrame = 1;
        env->m_inputFieldMarking = 0;
        env->m_inputFieldMarkLetter.clear();
    }
};

// The integrated look on or off as a test wants it, everything else as
// before; installed while it lives.
class LookServices : public xfSubfileServices
{
public:
    LookServices()
        : m_next(xfGetSubfileServices())
    {
        xfSetSubfileServices(this);
    }
    ~LookServices() override { xfSetSubfileServices(&m_next); }
    bool IsIntegratedLook() const override { return integrated; }
    quint32 StyleBackground(const QString& library) const override { return m_next.StyleBackground(library); }
    quint32 StyleAlternateRow(const QString& library) const override { return m_next.StyleAlternateRow(library); }
    void RowsChanged(xfSubfileModel* subfile) override { m_next.RowsChanged(subfile); }
    bool integrated = false;
    xfSubfileServices& m_next;
};

// Records grouped by two fields G1 and G2: A/X holds ROSSI and VERDI,
// A/Y holds NERI, B/X holds BIANCHI; folders of a level below `openLevel`
// stand open.
inline void groupInTwoLevels(SubfileGridFixture& fx, int openLevel)
{
    fx.addField(QStringLiteral("G1"), 'A', 3, 2);
    fx.addField(QStringLiteral("G2"), 'A', 3, 6);
    fx.addField(QStringLiteral("NAME"), 'A', 10, 10);
    const char* rows[][3] = {{"A", "X", "ROSSI"}, {"A", "X", "VERDI"}, {"A", "Y", "NERI"}, {"B", "X", "BIANCHI"}};
    int number = 0;
    for (const auto& r : rows)
        addRow(*fx.subfile, ++number,
               {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2])});
    fx.subfile->m_groupFieldNames = QStringList{QStringLiteral("G1"), QStringLiteral("G2")};
    fx.subfile->m_orderFieldNames = QStringList{QStringLiteral("G1"), QStringLiteral("G2")};
    fx.subfile->SetFolderMode(0);
    fx.subfile->m_openLevel = openLevel;
}

} // namespace qv::test

namespace qv::test {

// The grid as text: counts, frozen parts, covered ranges, column widths
// and, for the first `maxRows` rows, each row's height, hidden state and
// the values of its cells (the header band included).
inline QString dumpGrid(GridView& grid, int maxRows)
{
    QString out;
    out += QStringLiteral("rows %1 cols %2 frozen rows %3 cols %4\n")
               .arg(grid.GetRowCount())
               .arg(grid.GetColCount())
               .arg(grid.GetFrozenRows())
               .arg(grid.GetFrozenCols());
    for (const GridRange& range : grid.GetCoveredRanges())
        out += QStringLiteral("covered %1,%2 - %3,%4\n").arg(range.top).arg(range.left).arg(range.bottom).arg(range.right);
    const GridView::PatternSpans& pattern = grid.GetPatternSpans();
    if (pattern.period > 0) {
        out += QStringLiteral("record spans from row %1 every %2 rows:").arg(pattern.first).arg(pattern.period);
        for (const GridRange& range : pattern.ranges)
            out += QStringLiteral(" %1,%2 - %3,%4").arg(range.top).arg(range.left).arg(range.bottom).arg(range.right);
        out += QLatin1Char('\n');
    }
    QStringList widths;
    for (int c = 0; c < grid.GetColCount(); ++c)
        widths << QStringLiteral("%1%2").arg(grid.GetColWidth(c)).arg(grid.IsColHiddenInGrid(c) ? "h" : "");
    out += QStringLiteral("widths ") + widths.join(QLatin1Char(' ')) + QLatin1Char('\n');
    for (int r = 0; r < grid.GetRowCount() && r < maxRows; ++r) {
        QStringList cells;
        for (int c = 0; c < grid.GetColCount(); ++c) {
            // A repeated range shows once, at its top-left cell.
            GridRange span;
            // In a grid of repeated ranges, every covered range does.
            if (pattern.period > 0 && grid.GetCoveredCells(r, c, span) && (span.top != r || span.left != c))
                continue;
            const CellStyle style = grid.Model().GetCellStyle(r, c);
            cells << style.GetValue();
        }
        out += QStringLiteral("%1 h=%2%3 | %4\n")
                   .arg(r)
                   .arg(grid.GetRowHeight(r))
                   .arg(grid.IsRowHiddenInGrid(r) ? QStringLiteral(" hidden") : QString())
                   .arg(cells.join(QStringLiteral(" | ")));
    }
    return out;
}

} // namespace qv::test
