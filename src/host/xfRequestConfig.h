#pragma once

#include <QString>

// The values of the current session configuration that request documents
// read, with their defaults (every text empty, every switch off, QVELKDP
// on). Until the session configuration is loaded from the gateway, the
// builders read xfCurrentRequestConfig(), which holds these defaults; the
// session configuration replaces this holder when it lands.
struct xfRequestConfig
{
    QString QVUSRI;
    QString QVSESI;
    QString QVAPPN;
    QString QVADLIB;
    QString QVLANGID;
    QString QVGRPID;
    QString QVCCSID;
    QString QVPDEV;
    QString QVMNUN;
    QString QVMNUL;
    QString QVDFTM;
    QString QVDFTL;
    QString QVINPR;
    QString QVINPL;
    int QVMSM = 0;
    int QVMINRN = 0;
    int QVUSCG = 0;
    int QVUSRPS = 0;
    int QVENMENU = 0;
    int QVELKDP = 1;
};

// The configuration the builders read when none is passed to them (all
// defaults until the session configuration fills it).
xfRequestConfig& xfCurrentRequestConfig();
