#pragma once

#include "updater/core/xfUpdateSwitches.h"

#include <QString>

// The live-update program: reads the command line, shows the update
// dialog and ends when it closes.
class CRenuvoApp
{
public:
    // Ends at once (no window) for a command line shorter than two
    // characters; otherwise runs the dialog. Always false: the program ends
    // when the dialog closes. `password` is the one that came on standard
    // input (used when /P is empty).
    bool InitInstance(const QString& commandLine, const QString& password);

    // The switches, the E flag and the install folder (the environment's
    // install directory).
    void ParseCommandLine(const QString& commandLine);

    const xfUpdateSwitches& Switches() const { return m_switches; }
    const QString& InstallFolder() const { return m_installFolder; }
    // True when InitInstance showed the dialog.
    bool DialogShown() const { return m_dialogShown; }

private:
    xfUpdateSwitches m_switches;
    QString m_installFolder;
    bool m_dialogShown = false;
};
