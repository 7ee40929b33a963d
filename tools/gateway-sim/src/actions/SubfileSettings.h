#pragma once

#include <QString>

namespace qvsim {

struct ActionContext;

// The subfile settings the host program QSSFLSTGS keeps for the client:
// per library, display file, record format (without "QV"), name and owner.

// The command program's "CALL QSSFLSTGS PARM('lib' 'dspf' 'fmt' 'name'
// 'path')": answers `c` and returns true when the command calls QSSFLSTGS
// (also when its parameters are refused), else returns false untouched.
bool answerSettingsCommand(ActionContext& c, const QString& command);

// The attribute rule of a stored setting (its sequence number) deleted by
// QVDELATR/QVDELCATR: true when such a setting exists (the rule is gone; the
// entry itself goes with the delete-defaults request).
bool deleteSettingRule(const ActionContext& c, const QString& library, const QString& displayFile,
                       const QString& format, int sequence);

// The definition document `xml` of a display file with the settings and
// filters stored for its record formats added to each format's ATTRS, as the
// host lists them: rules 7000 (7001 for a default entry) for settings, 7100
// (7101) for filters, "R(name::name)" with the entry's owner keys.
QByteArray withStoredSettings(const ActionContext& c, const QString& library, const QString& displayFile,
                              const QByteArray& xml);

} // namespace qvsim
