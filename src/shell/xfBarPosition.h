#pragma once

#include <QString>

// The place of a docked bar as the settings keep it: row, column, dock
// side, width fraction (1.0 is the whole side) and height, written as
// "%d;%d;%d;%f;%d" under the bar's key of the application's section.
struct xfBarPosition
{
    enum Side { Top = 59419, Left = 59420, Right = 59421, Bottom = 59422, Floating = 59423 };

    int row = 0;
    int column = 0;
    int side = Top;
    double fraction = 1.0;
    int height = 0;

    bool operator==(const xfBarPosition& o) const
    {
        return row == o.row && column == o.column && side == o.side && fraction == o.fraction && height == o.height;
    }
    // All of row, column, fraction and height 0: the bar was saved hidden.
    bool IsSavedHidden() const { return row == 0 && column == 0 && fraction == 0.0 && height == 0; }
    QString ToText() const;
    // Parses `text` over the values already in place, each value only when
    // its ";" is there; then a top bar in row 1 with a fraction and a
    // height moves to row 2.
    void Parse(const QString& text);
};

// The keys and defaults of the bars whose places are kept.
namespace xfBarKeys {
inline constexpr const char* kToolBar = "ToolBar";
inline constexpr const char* kServicesCommandsBar = "ServicesCommandsBarPosition";
inline constexpr const char* kFKeysBar = "FKeysBarPosition";
inline constexpr const char* kOptionsBar = "OptionsBarPosition";
inline constexpr const char* kMenuBar = "MenuBar";
xfBarPosition DefaultToolBar();
xfBarPosition DefaultServicesCommandsBar();
xfBarPosition DefaultFKeysBar();
xfBarPosition DefaultOptionsBar();
xfBarPosition DefaultMenuBar();
} // namespace xfBarKeys

// Reads the record of `key` from the application's section over `place`
// (which holds the defaults).
void xfReadBarPosition(xfBarPosition& place, const QString& key);
void xfWriteBarPosition(const xfBarPosition& place, const QString& key);

// What the docking answers for one bar at close.
struct xfBarState
{
    bool exists = false;
    bool visible = false;
    xfBarPosition place;
};

// The records the close writes (and the restore after minimising keeps)
// for the tool bar, the function-key, options and command-services bars,
// with their corrections: rows of bottom bars measured from the bottom
// rows before them, fractions below 0.5 raised (the tool bar and the
// function-key and options bars keep theirs when all three command bars
// are at the left), top rows one further down, hidden function-key and
// options bars all zero. A flag is clear when nothing is written for it.
struct xfBarRecords
{
    bool hasToolBar = false, hasFKeys = false, hasOptions = false, hasCmdSrv = false;
    xfBarPosition toolBar, fkeys, options, cmdSrv;
};
xfBarRecords xfComputeBarRecords(const xfBarState& toolBar, const xfBarState& fkeys, const xfBarState& options,
                                 const xfBarState& cmdSrv);
