#pragma once

#include <QByteArray>
#include <QString>

namespace qvsim {

struct ActionContext;

// The demo's document-link programs and tables, played from the data
// folder's "attach/" files (each line "NAME=value|NAME=value|..."):
//   classes.txt      the class table QVDEMO/QVATTCLT and the class-list
//                    program QVATTCLS (unless classlist.xml gives that
//                    program's answer as it stands);
//   templates.txt    the template table QVDEMO/QVATTTMP (with the marker
//                    file templates8 it has only the ids XLICD1 to XLICD8:
//                    a query of another id column fails with SQLCPF);
//   datasources.txt  the data-source table QVDEMO/QVATTDSF;
//   records.txt      "<customer>|NAME=value|..." the link record QVT2 that
//                    option 7 on that customer shows (default: an addition);
//   revisions.txt    "<stored path>|<revision>" for the revision-level
//                    program QVATTREV.
// The link programs QVATTAFT (after the exchange), QVATTDEL and QVATTDL2
// (deletions) and the data-source program QVATTDSP only answer PROCEED.
// Every call is noted in the request log with its command.

// EXECSCMD: answers and returns true when `command` calls one of the link
// programs; false, untouched, for any other command.
bool answerAttachmentCommand(ActionContext& c, const QString& command);

// EXECSCMD "CALL PGM(QVGPRTR) PARM('*LOCAL' user file)": writes the print
// box of `user` (data attach/printbox.txt, one "OWNER|FIELD=value|..." line
// an entry) to /quovane400/temp/<file>. The signed-on user gets another
// user's list only when a "*ALLOW|<user>=<owner,...>" line lets it;
// otherwise the list is empty.
bool answerPrintBoxCommand(ActionContext& c, const QString& command);
// EXECI "CALL PGM(QVGSPLF) PARM(job number spool form)": makes the spool
// document on the IFS (a PDF for "*PDF", text for "*SCS") and answers
// OPENDELETE with its path in CMDRES; false for any other command.
bool answerSpoolFileCommand(ActionContext& c, const QString& command);

// SQLI: the query answer document of a statement on one of the three
// tables; false for any other statement.
bool attachmentQueryAnswer(const ActionContext& c, const QString& statement, QByteArray* document);

// The format data of QVT2 for customer record `record`.
QByteArray attachmentRecordXml(const ActionContext& c, int record);

} // namespace qvsim
