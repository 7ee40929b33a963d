#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

// "Informazioni di connessione": read-only connection and job data. The
// caller fills the values before showing it; the dialog changes nothing.
class xfConnectionInfoDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    explicit xfConnectionInfoDialog(QWidget* parent = nullptr);
    int OnInitDialog() override;

    QString m_systemName;     // 7031
    QString m_hostAndPort;    // 7021
    QString m_ssl;            // 7051
    QString m_user;           // 7014
    QString m_processNumber;  // 7038
    QString m_jobName;        // 7042
    QString m_processKey;     // 7028 (K18)
    QString m_programKey;     // 7034 (KPGM18)
    QString m_temporaryDb;    // 58228
    QString m_pivoraMode;     // 59397
};

// Fills the values from the environment and the active session: host,
// user and SSL; system name, K18, KPGM18 (its first six characters as the
// process number) and job name of the active job's root format.
void xfFillConnectionInfo(xfConnectionInfoDialog& dialog);
