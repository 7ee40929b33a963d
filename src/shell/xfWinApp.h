#pragma once

#include "shell/xfBaseWinApp.h"

// The application object's base: the process's own initialisation (trace,
// the network library) and exit. Its switch parser counts nothing. The
// process's QApplication is made by main() before it.
class xfWinApp : public xfBaseWinApp
{
public:
    xfWinApp();
    ~xfWinApp() override;

    // False when the network cannot be used (message 57384).
    virtual bool InitInstance();
    // ExitApplication; the exit code.
    virtual int ExitInstance();

    int ParseCommandLineSwitches(const QString& commandLine, QString& application, QString& session) override;

private:
    bool m_networkReady = false;
};
