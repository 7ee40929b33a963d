#pragma once

#include <QString>

class xfQuovane400Session;

#include "environment/xfComponentPaths.h"

// The version check at sign-on: the numbers of the signed package
// description of the gateway's applet folder ("<application>.pkt", its
// "[CHECK_VERSION]" keys: "Versione" for the live-update program, the
// application's own key for the client) against the local version files in
// the install folder ("RV.VER", "quovane400.ver"). Keeps the live-update
// program current and tells the sign-on when the client must be updated.
// A number lower than the local one is a downgrade: refused, nothing
// replaced.
class xfSetupManager
{
public:
    xfSetupManager() = default;
    virtual ~xfSetupManager() = default;

    // The signed-on session whose credentials the downloads carry (not
    // owned; none: no credentials).
    void SetSession(xfQuovane400Session* session) { m_session = session; }

    // Fetches the live-update program when the description's "Versione" is
    // newer than the local "RV.VER" (or there is no local one); the program
    // is placed only when its size and SHA-256 are the description's entry
    // "RENUVO", and the local "RV.VER" is written after that. A refusal (a
    // downgrade, other bytes) is shown with a warning. Always 0.
    virtual int UpdateUpdater();
    // 1 when the description's client number (the application's key) is
    // newer than the local one (or there is none), after writing the new
    // number locally; else 0. With
    // `mainApplication` 0 and a release folder the release's files are used.
    virtual int CheckVersion(int mainApplication);
    // Starts the live-update program through the sign-on services.
    virtual int StartUpdater(int mainApplication);

    // The version number of a version file in INI form ([CHECK_VERSION]
    // `key`), 0 when the file, the key or a number is missing.
    static qint64 ReadVersionNumber(const QString& file, const QString& key);
    // Writes the number into a version file, keeping its other keys.
    static bool WriteVersionNumber(const QString& file, const QString& key, qint64 number);

    // The release folder's name when the gateway asks for one (an IBM i
    // name), else empty.
    static QString ReleaseName();
    // The install folder when it is an absolute one, else empty.
    static QString InstallFolder();

    // Why the last check refused an update (empty: nothing refused).
    const QString& LastRefusal() const { return m_refusal; }
    // The package description's file name: "<application>.pkt".
    static QString DescriptionName();

protected:
    // Fetches the signed description from the applet folder (`prefix`: the
    // release folder and "/", or empty) into `local`; a description that is
    // there but fails its check is recorded as refused.
    bool FetchDescription(const QString& prefix, const QString& local, xfSignedDescription& description);
    // Records (and traces) why an update was refused; cleared at each check.
    void Refuse(const QString& what, const QString& why);
    void ClearRefusal() { m_refusal.clear(); }
    // Downloads `remote` (a path below the applet folder) into `local`;
    // false when nothing whole arrived.
    virtual bool Download(const QString& remote, const QString& local);
    QString AppletUrl(const QString& remote) const;

private:
    xfQuovane400Session* m_session = nullptr;
    QString m_refusal;
};

// The warning of a refused update of `file`.
QString xfUpdateRefusedText(const QString& file, const QString& why);
