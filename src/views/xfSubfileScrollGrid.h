#pragma once

// What the page rolls of the format controller read and move on a subfile
// grid. Record positions are 1-based places in the loaded rows (the first
// loaded row is 1), not relative record numbers, except where a name says
// so. The subfile grid implements it.
class xfSubfileScrollGrid
{
public:
    virtual ~xfSubfileScrollGrid() = default;

    // False for a grid that shares the subfile but shows no records of it
    // (the filter rows above the records).
    virtual bool ShowsRecords() const = 0;
    // Rows loaded in the grid.
    virtual int LoadedRecordCount() const = 0;
    // The first and the last loaded row visible in the grid; 0 when none.
    virtual int FirstVisibleRecord() const = 0;
    virtual int LastVisibleRecord() const = 0;
    // The grid's copy of the subfile's flat column arrangement.
    virtual bool IsFlatArrangement() const = 0;
    // Scrolls so that the row at `position` is the first one shown.
    virtual void ScrollToPosition(int position) = 0;
    // Scrolls so that the row with relative record number `rrn` is the
    // first one shown; false when no loaded row has it.
    virtual bool ScrollToRecordNumber(int rrn) = 0;
    // Chooses the cell that takes the focus again (fromTop, record number,
    // keep focus).
    virtual void RefocusAfterScroll(int fromTop, int recordNumber, int keepFocus) = 0;
    // Redraws the grid after a page the host sent was placed (`mode` 2:
    // the whole grid, `flag` 1: now).
    virtual void UpdateGrid(int mode, int flag)
    {
        (void)mode;
        (void)flag;
    }
    // The scroll the controller handled is over (`code` 0: the scroll
    // message's end code). Nothing to do for a grid without a pending
    // scroll state.
    virtual void EndScroll(int code) { (void)code; }
};
