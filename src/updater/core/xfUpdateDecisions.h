#pragma once

#include <QString>
#include <QStringList>

class xfPacketFile;

// What the live-update program decides per component of the package
// description: whether the gateway's copy is fetched, from where, to where
// and what follows; and how the client is started again.

// "a.b.c.d" as one number, 16 bits a part, `a` highest. A part is read by
// its leading digits and kept as an unsigned 16-bit number.
quint64 xfParseUpdateVersion(const QString& text);
// The installed file's version (its version record, else its ".ver"
// marker), 0 when it has none.
quint64 xfInstalledFileVersion(const QString& path);

// "/quovane400/applet", with "/<library>" when the library is neither empty
// nor "QUOVANE400". A library that is not an IBM i name never becomes part
// of a folder: the answer is then empty.
QString xfUpdateAppletFolder(const QString& library);
// The install folder of the dialog: "DirectoryInstallazione" of the
// application's section, with "/<library>" under the same rule (empty for
// a library that is not an IBM i name).
QString xfUpdateInstallFolder(const QString& application, const QString& library);

// The file's modification time, local, as "YYYYMMDDhhmmss"; empty when the
// file is missing.
QString xfGetFileStamp(const QString& path);
// Sets the file's modification and access time to such a stamp (local
// time); false when the stamp does not read or the file cannot be changed.
bool xfSetFileStamp(const QString& path, const QString& stamp);

struct xfComponentDecision {
    bool examined = false;   // the component is one this install has
    bool fetch = false;      // the gateway's copy replaces the local one
    bool dated = false;      // compared by date and stamped after the fetch
    bool textControl = false; // the text control's package: its installer runs after
    bool refused = false;    // not fetched on purpose: the gateway's is older than the installed one
    QString fileName;        // the gateway's file name, upper-cased
    QString localPath;       // empty: no local place
    QString remotePath;      // below the gateway's root
    QString remoteVersion;
    QString creationDate;
    qint64 size = 0;         // 0: not announced
    QString reason;          // why it is passed over or fetched
};

// The user's words for why a file was refused (the refusal texts of the
// component install, a downgrade); other texts are kept.
QString xfUpdateRefusalText(const QString& why);

// Decides for one component of `packet`. A component whose gateway version
// is lower than the installed one is not fetched and marked refused (a
// downgrade).
xfComponentDecision xfDecideComponent(xfPacketFile& packet, const QString& component, const QString& installFolder,
                                      const QString& appletFolder);

// How the client is started again after a run: the program is the client
// the description's "NomeFile" stands for, in the install folder; any other
// program is refused with `error` set. The arguments are the client's own
// (`restartArguments`, without any password switch), then the gateway and
// user it signed on with when they are not among them, and, with
// `passwordOnInput`, "--password-stdin".
struct xfRestartCommand {
    QString program;
    QStringList arguments;
    QString error;
};
struct xfRestartSignOn {
    QString host;
    QString user;
    bool https = false;
    bool passwordOnInput = false;
};
xfRestartCommand xfBuildRestartCommand(const QString& installFolder, const QString& descriptionFileName,
                                       const QString& restartArguments, const xfRestartSignOn& signOn);
