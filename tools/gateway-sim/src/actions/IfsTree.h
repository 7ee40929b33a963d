#pragma once

#include <QByteArray>
#include <QString>

namespace qvsim {

struct ActionContext;
class SimData;

// The HTTP server's images folder, /QUOVANE400/IMAGES of the IFS: true
// when `requestPath` names a picture there (its bytes in `body`) or one
// that has moved (its new address in `location`, `body` empty).
bool serveServerImage(const SimData& data, const QString& requestPath, QByteArray* body, QByteArray* location);

// The HTTP server's documents folder, /quovane400/doc of the IFS: true when
// `requestPath` names a file there (its bytes in `body`, its content type
// from its extension in `contentType`).
bool serveServerDocument(const SimData& data, const QString& requestPath, QByteArray* body, QByteArray* contentType);
// Any other file the gateway's HTTP server publishes: `requestPath` under
// the data folder's "http" folder (spool files the host copied there, for
// one); false when there is none.
bool serveHttpRootFile(const SimData& data, const QString& requestPath, QByteArray* body, QByteArray* contentType);

// The simulated IFS: a folder on disk (the data folder's "ifs", or the
// folder given by --ifs-root) that host paths are resolved under.
void setIfsRoot(const QString& folder);
QString ifsRootFolder(const ActionContext& c);
// Writes a file of the simulated IFS (folders made); false on failure.
bool writeIfsFile(const ActionContext& c, const QString& ifsPath, const QByteArray& bytes);

// The command program's QVGDIRLST listing: answers `c` and returns true when
// `command` is "CALL QVGDIRLST PARM('<path>')", else returns false untouched.
bool answerDirectoryListing(ActionContext& c, const QString& command);
// The command "CALL PGM(lib/QVATTDTL) PARM(library link user)": the document
// link of the link text, answered as GETDOCLNK answers a key.
bool answerDocumentLinkDetails(ActionContext& c, const QString& command);

// The local path of a host path under the IFS root, or empty when the path
// is refused (relative, "." or ".." parts, links on the way).
QString ifsLocalPath(const ActionContext& c, const QString& hostPath);

// The styles folder's directory file: answers `c` with the list of its
// style files and returns true when `hostPath` is "/quovane400/styles".
bool answerStylesListing(ActionContext& c, const QString& hostPath, const QString& path);
// A folder's files as a template list (QVHELPTMPLTS with one FILE per file,
// host paths under `folder`, links left out); false when `path` is no folder.
bool answerFileListing(ActionContext& c, const QString& folder, const QString& path);
// The help editor's folders: a template folder or an HTML page's companion
// folder answers its file list; false for any other path.
bool answerHelpFolderListing(ActionContext& c, const QString& hostPath, const QString& path);

} // namespace qvsim
