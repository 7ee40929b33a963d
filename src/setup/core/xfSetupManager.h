#pragma once

#include <QString>

class xfQuovane400Session;

// The version check at sign-on: small version files of the gateway's applet
// folder ("RV.VER" for the live-update program, "quovane400.ver" for the
// client) against local copies in the install folder. Keeps the live-update
// program current and tells the sign-on when the client must be updated.
class xfSetupManager
{
public:
    xfSetupManager() = default;
    virtual ~xfSetupManager() = default;

    // The signed-on session whose credentials the downloads carry (not
    // owned; none: no credentials).
    void SetSession(xfQuovane400Session* session) { m_session = session; }

    // Fetches the live-update program when the gateway's "RV.VER" is newer
    // than the local one (or there is no local one); the program is placed
    // only after its signature was verified, and the local "RV.VER" is
    // written after that. Always 0.
    virtual int UpdateUpdater();
    // 1 when the gateway's client version is newer than the local one (or
    // there is none), after writing the new number locally; else 0. With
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

protected:
    // Downloads `remote` (a path below the applet folder) into `local`;
    // false when nothing whole arrived.
    virtual bool Download(const QString& remote, const QString& local);
    QString AppletUrl(const QString& remote) const;

private:
    xfQuovane400Session* m_session = nullptr;
};
