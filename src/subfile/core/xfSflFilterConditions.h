#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>

class xfSflFilterField;
class xfSflFilterList;
class xfSubfileRows;

// The condition language of one filter cell. The text is split at " OR "
// into OR parts and each OR part at " AND " into AND parts (both upper case,
// one blank each side; lower-case words are part of the value); every AND
// part is trimmed and normalized. `dataType` is the field's type letter:
// 'N' is numeric, anything else is character.

// Replaces the field's OR rules with those of its condition text.
void ParseFieldCondition(xfSflFilterField& field, QChar dataType);

// Takes the part of `text` from `pos` up to the next `separator` and moves
// `pos` past the separator; answers true while more parts may follow. For
// " AND ", a part that begins with "BETWEEN" keeps its first " AND ". When no
// separator follows, answers false and leaves `pos` where it was; a
// separator at the very start of `text` ends the splitting: `pos` moves past
// it and the rest of the text is the last part. After false the caller takes
// the text from `pos` on as the last part when it is not empty.
bool NextConditionToken(const QString& text, qsizetype& pos, const QString& separator, QString& part);

// One AND part as the client records it: an operator in front ("=" when it
// has none of BETWEEN, LIKE, IN, <>, >=, <=, >, <, =), then for a numeric
// field no apostrophes at all, for a character field the value (each bound
// of a BETWEEN) between apostrophes with its own apostrophes doubled, unless
// it already starts with one. Letters keep their case.
QString NormalizeCondition(const QString& part, QChar dataType);

// The filter list of a subfile's filter rows: one list row per changed row
// (status 'C') with at least one non-empty filterable cell (control type
// below 803), each cell parsed into its OR rules. Empty cells lose their
// advanced flag. The names of the filtered fields are put into
// `filteredNames` (emptied first). Null when no cell was taken.
std::unique_ptr<xfSflFilterList> BuildSflFilterList(xfSubfileRows& rows, QStringList& filteredNames);
