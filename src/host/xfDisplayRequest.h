#pragma once

#include "host/xfRequestConfig.h"

#include <QString>

#include <libxml/tree.h>

class xfFieldModel;
class xfFormatModel;
class xfJobModelLink;

// The steps of the display request that the request builder puts together
// and that tests reach one by one.

// Where the cursor stands on the screen (1-based column and row). With no
// cursor field (`field` null) the job's cursor column and row; otherwise the
// field's position in its format, moved to the cursor's record when the
// format is a subfile record format (records one below the other, or side
// by side when the subfile's control format carries attribute 2142).
void xfDisplayCursorPosition(const xfJobModelLink& job, const xfFieldModel* field, int& x, int& y);

// The rows of the cursor's record below the first record of a subfile page:
// records per page, lines per record, record number; `sideBySide` holds the
// text of attribute 2142 ("step;columns"), empty when records stand one
// below the other. Moves x and y.
void xfSubfileCursorOffset(int pageSize, int linesPerRecord, const QString& sideBySide, int recordNumber, int& x,
                           int& y);

// The lines one record of a subfile record format takes: how often the row
// changes along its fields that are neither hidden nor of control type 805.
int xfSubfileLinesPerRecord(const xfFormatModel& format);

// Writes format `format` under `parent` (QVFMTS): its element named by its
// XML name, its packed indicators and set marks, then its changed fields, or
// for a subfile record format its changed rows. `lastCommand` is the command
// code that ended the screen (for large objects).
void xfWriteDisplayFormat(xmlNodePtr parent, xfFormatModel& format, const xfRequestConfig& config, int lastCommand);

// Writes large-object field `field` under `parent` when it was changed or the
// command `lastCommand` selects one of its operations: the local file its
// value names, in Base64. The file is removed afterwards in every case. Only
// a regular file below the client's private temporary folder is read or
// removed; a missing or empty file sends nothing.
void xfWriteLargeObject(xmlNodePtr parent, xfFieldModel& field, int lastCommand);
// True when `path` names an entry directly in a folder at or below the
// client's private temporary folder; `resolved` is that entry with its
// folder resolved (the entry itself is not followed). Large objects are
// read and written only there.
bool xfInClientTempFolder(const QString& path, QString& resolved);
