/*
 * Registers itself as the application object and ties libcurl's global set-up and cleanup to its
 * own lifetime, so InitInstance has to succeed before a transfer starts.
 */
#include "shell/xfWinApp.h"

#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"

#include <curl/curl.h>

xfWinApp::xfWinApp()
{
    xfSetApp(this);
}

xfWinApp::~xfWinApp()
{
    if (m_networkReady)
        curl_global_cleanup();
}

bool xfWinApp::InitInstance()
{
    xfTrace(QStringLiteral("xfWinApp::InitInstance()"));
    // The network library in place of the system's sockets.
    m_networkReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    // The destructor reads the same flag, so a failed set-up is not cleaned up.
    if (!m_networkReady) {
        xfShowMessageBox(nullptr, xfLoadResourceString(57384), xfMbOk | xfMbIconError);
        return false;
    }
    return true;
}

int xfWinApp::ExitInstance()
{
    ExitApplication();
    return 0;
}

// Both output strings stay as the caller passed them.
int xfWinApp::ParseCommandLineSwitches(const QString&, QString&, QString&)
{
    return 0;
}
