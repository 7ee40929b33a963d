#pragma once

#include <QByteArray>
#include <QString>

class xf400EnvironmentControl;

// Start-up of the current environment: the XML library, the compression
// binding, the installation identifier, the one-time copy of the settings
// file into the hives, and the connection and trace settings. Answers 0.
int xfLoadEnvironmentSettings(const QString& application);
// The size limits of the gateway's answers, from their settings (part of
// the loading above).
void xfApplyHostAnswerLimitSettings();
// Initialises the XML library and sets the XML mode to UTF-8. 0.
int xfInitXmlLibrary();
// Cleans up the XML library and lets go of the compression library. 0.
int xfReleaseEnvironmentLibraries();

// The environment's release step towards the gateway: when `quitOnRelease`
// (the current session configuration's QVMSM switch) is on and the first
// host job's session key is held, a new session sends ACTION=QUIT with that
// job's keys; the answer is not examined (a caller may still ask for its
// body in `answer`). 1 when the QUIT was sent.
int xfSendQuitOnRelease(xf400EnvironmentControl& environment, int quitOnRelease, QByteArray* answer = nullptr);
