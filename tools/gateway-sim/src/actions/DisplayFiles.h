#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace qvsim {

struct ActionContext;

// The folder of the display-file definitions (dspf/ of the data folder, else
// the simulator's own) and the current time stamp of one definition, as
// GETDSPD reports it.
QString displayFileFolder(const ActionContext& c);
QDateTime displayFileStamp(const ActionContext& c, const QString& library, const QString& name);

// The sequences of the rules written in this run whose text is `rule`, in
// the attribute table `table` ("QVATR" or "QVATRC") of `library`.
QList<int> ruleSequences(const QString& table, const QString& library, const QString& rule);

// The SQL program's answer to "SELECT XFFMTN FROM <lib>/QVFMT WHERE XFFMTN =
// '<name>'" (the record formats of that name in the library's definitions);
// false for any other statement.
bool answerFormatTableQuery(const ActionContext& c, const QString& query, QByteArray* document);

// Whether the signed-on user may write help: the user's session
// configuration (srvcfg/<USER>.xml, else DEFAULT.xml) must not set QVADDHLP
// to "N", and for standard help not QVADDHLS to "N" either. A refused
// request is answered with a program error; true when it may go on.
bool allowHelpWrite(ActionContext& c, bool standard);

} // namespace qvsim
