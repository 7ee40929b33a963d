/*
 * Supplies the quiet answers to the sign-on's user interface calls and hands out the services
 * object installed for the process, with a static quiet one as the fallback.
 */
#include "host/xfSignOnServices.h"

#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"

namespace {

xfSignOnServices g_quiet;
xfSignOnServices* g_services = nullptr;

} // namespace

int xfSignOnServices::MessageBox(const QString& text, int kind)
{
    // Line breaks become spaces on a copy, so the message adds none to the trace.
    xfTrace(QStringLiteral("Message: %1").arg(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    return xfHeadlessMessageBoxAnswer(kind);
}

int xfSignOnServices::ParseCommandLineSwitches(QString&, QString&)
{
    return 0;
}

void xfSignOnServices::ShowWait(const QString&, bool) {}
void xfSignOnServices::HideWait() {}

bool xfSignOnServices::ChangePassword(const QString&, QString&)
{
    return false;
}

bool xfSignOnServices::ChooseSessions(const QStringList&, QStringList& selected)
{
    selected.clear();
    return false;
}


int xfSignOnServices::CheckVersion(xfQuovane400Session&, int)
{
    return 0;
}

void xfSignOnServices::UpdateUpdater(xfQuovane400Session&) {}
void xfSignOnServices::StartUpdater(int) {}
bool xfSignOnServices::RunSignOnDialog(xfSignOnData&, bool)
{
    return false;
}

void xfSignOnServices::Speak(const QString&) {}

xfSignOnServices& xfGetSignOnServices()
{
    return g_services ? *g_services : g_quiet;
}

void xfSetSignOnServices(xfSignOnServices* services)
{
    // Only the pointer is kept, so the object must outlive its installation; install null before
    // destroying it.
    g_services = services;
}
