#pragma once

#include <QString>

#include <functional>
#include <vector>

// Dispatches every pending event of the calling thread. Answers 1.
int xfPumpMessages();
// Drop the keyboard or mouse input given while a request ran. Input events
// belong to the user interface, which installs the handlers; without one
// (tests, qv400up) there is no input to drop. Both answer 1.
int xfDiscardKeyboardMessages();
int xfDiscardMouseMessages();
void xfSetInputDiscardHandlers(std::function<void()> keyboard, std::function<void()> mouse);

// Replaces the first "&QVCOMPID", "&QVUSRID", "&QVDISPLAY" and "&QVFORMAT"
// of `command` by the information system, the user, `display` and `format`,
// the first two between apostrophes with `quoteIdentity`, the last two with
// `quoteNames` (apostrophes inside are doubled when quoted).
void xfExpandRequestKeywords(QString& command, int quoteIdentity, const QString& display, const QString& format,
                             int quoteNames);

// Reads a whole text file: UTF-16 when it starts with FF FE, else 8-bit
// lines each followed by "\r\n". `text` is empty when the file cannot be read.
void xfReadTextFile(const QString& path, QString& text);

// Excel's major version from the machine hive; 0 here when none is recorded.
int xfGetExcelVersion();

class xfBaseModel;
class xfTimerEvent;
// One poll of a model's timer list (the frames poll the environment's):
// appends every event that is due now, in list order. Each due event has
// recorded the poll as its last firing.
void xfCollectDueTimerEvents(const xfBaseModel& model, std::vector<xfTimerEvent*>& due);
