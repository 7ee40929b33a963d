/*
 * Converts bar places to and from their settings text and corrects them before they are saved. A
 * read lays the stored text over a place that already holds defaults, so a short or absent record
 * changes only what it contains. The save side first counts the bars at the bottom and at the
 * left, because the row and fraction corrections of each bar depend on those totals.
 */
#include "shell/xfBarPosition.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProfileSettings.h"

#include <cmath>

QString xfBarPosition::ToText() const
{
    return QString::asprintf("%d;%d;%d;%f;%d", row, column, side, fraction, height);
}

void xfBarPosition::Parse(const QString& text)
{
    qsizetype from = 0;
    // Hands out the text before the next ";" and steps past it. Without a ";" it fails and leaves
    // both the value and the position alone, which ends the chain below.
    auto next = [&](QString& value) {
        const qsizetype sep = text.indexOf(QLatin1Char(';'), from);
        if (sep < 0)
            return false;
        value = text.mid(from, sep - from);
        from = sep + 1;
        return true;
    };
    QString value;
    if (next(value)) {
        row = int(xfTextToLong(value));
        if (next(value)) {
            column = int(xfTextToLong(value));
            if (next(value)) {
                side = int(xfTextToLong(value));
                if (next(value)) {
                    fraction = xfTextToDouble(value);
                    // The height is whatever follows the fourth ";" and needs none of its own, as
                    // in "2;0;59419;0.500000;63".
                    height = int(xfTextToLong(text.mid(from)));
                }
            }
        }
    }
    // A top bar read as row 1, fraction 0.5 and height 63 moves to row 2. Row 0 is left alone.
    if (side == Top && row != 0 && row < 2 && fraction != 0.0 && height != 0)
        row = 2;
}

namespace xfBarKeys {
xfBarPosition DefaultToolBar() { return {2, 0, xfBarPosition::Top, 0.5, 63}; }
xfBarPosition DefaultServicesCommandsBar() { return {2, 1, xfBarPosition::Top, 0.5, 63}; }
xfBarPosition DefaultFKeysBar() { return {0, 0, xfBarPosition::Left, 1.0, 76}; }
xfBarPosition DefaultOptionsBar() { return {0, 1, xfBarPosition::Left, 1.0, 76}; }
xfBarPosition DefaultMenuBar() { return {0, 0, xfBarPosition::Right, 1.0, 350}; }
} // namespace xfBarKeys

void xfReadBarPosition(xfBarPosition& place, const QString& key)
{
    place.Parse(xfGetProfileString(xfGetEnvironment()->GetSettingsSection(), key, QString()));
}

void xfWriteBarPosition(const xfBarPosition& place, const QString& key)
{
    xfWriteProfileString(xfGetEnvironment()->GetSettingsSection(), key, place.ToText());
}

namespace {

double bottomShare(const xfBarPosition& p)
{
    // Only a full-width bar takes a whole bottom row; any other counts as half, so two of them
    // fill one.
    return p.fraction == 1.0 ? 1.0 : 0.5;
}

// A bottom bar beyond the first row counts its row from the bottom rows
// the bars before it take.
void measureFromBottom(xfBarPosition& p, double bottomRows)
{
    if (p.side == xfBarPosition::Bottom && p.row != 0)
        p.row = qMax(0, int(std::fabs(p.row - bottomRows)));
}

} // namespace

xfBarRecords xfComputeBarRecords(const xfBarState& toolBar, const xfBarState& fkeys, const xfBarState& options,
                                 const xfBarState& cmdSrv)
{
    xfBarRecords out;
    double bottomRows = 0.0;
    if (toolBar.exists && toolBar.place.side == xfBarPosition::Bottom)
        bottomRows = bottomShare(toolBar.place);
    int leftCount = 0;
    // Both totals must be final before any record is made. A bar counts here as soon as it exists,
    // even when it is hidden.
    for (const xfBarState* bar : {&fkeys, &options, &cmdSrv}) {
        if (!bar->exists)
            continue;
        if (bar->place.side == xfBarPosition::Bottom)
            bottomRows += bottomShare(bar->place);
        else if (bar->place.side == xfBarPosition::Left)
            ++leftCount;
    }
    const bool allLeft = leftCount == 3;

    if (toolBar.exists) {
        out.hasToolBar = true;
        out.toolBar = toolBar.place;
        if (out.toolBar.fraction < 0.5 && !allLeft)
            out.toolBar.fraction = 0.5;
        if (out.toolBar.side == xfBarPosition::Top)
            ++out.toolBar.row;
    }
    auto commandBar = [&](const xfBarState& bar, bool& has, xfBarPosition& place) {
        if (!bar.exists)
            return;
        has = true;
        place = bar.place;
        if (!bar.visible) {
            // The side keeps its value, which is why IsSavedHidden does not look at it.
            place.row = place.column = place.height = 0;
            place.fraction = 0.0;
            return;
        }
        measureFromBottom(place, bottomRows);
        if (place.fraction < 0.5 && !allLeft)
            place.fraction = 0.5;
        if (place.side == xfBarPosition::Top)
            ++place.row;
    };
    commandBar(fkeys, out.hasFKeys, out.fkeys);
    commandBar(options, out.hasOptions, out.options);
    // Unlike the two bars above, a hidden command-services bar gets no record at all, not a zero
    // one.
    if (cmdSrv.exists && cmdSrv.visible) {
        out.hasCmdSrv = true;
        out.cmdSrv = cmdSrv.place;
        measureFromBottom(out.cmdSrv, bottomRows);
        if (out.cmdSrv.fraction < 0.5)
            out.cmdSrv.fraction = 0.5;
        if (out.cmdSrv.side == xfBarPosition::Top) {
            // At the top this bar is either full width or half: 0.7 becomes 0.5 and 1.0 stays.
            if (out.cmdSrv.fraction < 1.0)
                out.cmdSrv.fraction = 0.5;
            ++out.cmdSrv.row;
        }
    }
    return out;
}
