#pragma once

#include "environment/xfSyncInfo.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class xfFormatModel;
class xfFormatViewport;

// Binding loaded synchronisation records to the open screens of the
// workbook, filing them in groups and applying a group: the record is
// posted (window message 1068) to every session view, and its popups, that
// shows the screen it was bound to.

// The format's visible shown-format list: the names shown with it that are
// child formats of its own and not hidden, sorted.
QStringList xfVisibleShownFormats(const xfFormatModel& format);

// The workbook's views as the walks see them, in document order, each view
// followed by its popups. Tests and the shell may install another walk.
using xfSyncViewWalk = std::function<void(const std::function<void(xfFormatViewport&)>&)>;
void xfSetSyncViewWalk(xfSyncViewWalk walk);

// Binds `record` to the open screen it fits: its job key becomes the last
// fitting document's K18. Answers 1.
int xfResolveSyncInfo(xfSyncInfo& record);

struct xfSyncInfoGroups
{
    // Files `record` in the environment's groups (a new group for a new
    // key); 0 for null, else 1.
    static int AddSyncInfo(std::shared_ptr<xfSyncInfo> record);
};

// Posts each record of `group` to the views whose screen it was bound to.
// The number of posts (for the trace and the tests).
int xfApplySyncInfo(xfSyncInfoList* group);
