#pragma once

#include <QStringList>

class xfFormatModel;
struct xfQvCmd;

// The format model's drill-down check: the format a drill-down command
// applies to on the screen that `format` belongs to, or null. A command
// bound to other display files (its library and files) applies nowhere
// here; a command without keys goes to the job's window format, else its
// active format, else the main one; a command with keys goes to the first
// format whose fields fill them all (the window or active format first,
// then the other formats of the answer), and `values` receives the key
// values found. `values` always ends with ten entries.
xfFormatModel* xfCheckDrillDown(xfFormatModel& format, const xfQvCmd& entry, QStringList& values);
