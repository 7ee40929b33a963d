#pragma once

#include "host/xfQuovane400Response.h"

#include <QString>

class xf400EnvironmentControl;

// The signed-on user's profile as the gateway's user-profile program sent
// it, read from the process's "usrprf.xml": the user's own data (AODUSE),
// the company's data (AODAZI) and the mode flag QVMODE, which sets the
// environment's host-text mode. Loading never clears the record: fields the
// file does not carry keep the values of an earlier load.
class xfUserProfile
{
public:
    xfUserProfile() = default;

    // The file path becomes the environment's user-profile file.
    void FormatLocalPathName();
    // Loads the file (the path rebuilt first when `refresh` is non-zero) and
    // fills the record; the environment object.
    xf400EnvironmentControl* LoadXmlFile(int refresh);

    const QString& GetFilePath() const { return m_filePath; }
    void SetFilePath(const QString& path) { m_filePath = path; }
    // The decoded answer: its action code is the profile mode.
    const xfQuovane400Response& Answer() const { return m_answer; }
    int GetMode() const { return m_mode; }

    QString XODTIT, XODCDA, XODUSR, XODUSD, XODRAT, XODGRS, XODPRU;
    QString XODDSA, XODCLI, XODUMA, XODUJD, XODPWV, XODHTI, XODHTP, XODSSX, XODBMX, XODLWK, XODSSL;
    QString XODIPF, XODIPT, XODHIF, XODHIT, XODLPA, XODNPA, XODLPU, XODNPU, XODLMU, XODNMU;
    QString XODCPE, XODCPT, XODCTM, XODCMM, XODSIL, XODSAM, XODSLA, XODSML;

private:
    QString* fieldOf(const QString& group, const QString& name);

    xfQuovane400Response m_answer;
    QString m_filePath;
    // 1 for a profile whose QVMODE begins with "T", 0 for another value,
    // -1 until a profile with a usable QVMODE was read.
    int m_mode = -1;
};
