/*
 * Passes the models' questions about separators, connection values and tracing on to the current
 * environment. Nothing is stored here, so a changed value shows at the next call. The help
 * document is the exception: it is fetched through a host session.
 */
#include "environment/xfEnvironmentModelServices.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfTrace.h"
#include "host/xfQuovane400Session.h"
#include "host/xfRequestConfig.h"

QChar xfEnvironmentModelServices::DecimalSeparator() const
{
    return xfGetEnvironment()->GetDecimalSeparator();
}

QChar xfEnvironmentModelServices::ThousandsSeparator() const
{
    return xfGetEnvironment()->GetThousandsSeparator();
}

QChar xfEnvironmentModelServices::DateSeparator() const
{
    return xfGetEnvironment()->GetDateSeparator();
}

void xfEnvironmentModelServices::Trace(const QString& line)
{
    xfTrace(line);
}

QString xfEnvironmentModelServices::GetHostAndPort() const
{
    return xfGetEnvironment()->GetHostAndPort();
}

QString xfEnvironmentModelServices::GetUser() const
{
    return xfGetEnvironment()->GetUser();
}

QString xfEnvironmentModelServices::GetPassword() const
{
    return xfGetEnvironment()->GetPassword();
}

QString xfEnvironmentModelServices::GetApplicationName() const
{
    // The current application wins; while it is empty, the settings section stands in.
    const QString current = xfGetEnvironment()->GetCurrentApplication();
    return current.isEmpty() ? xfGetEnvironment()->GetSettingsSection() : current;
}

bool xfEnvironmentModelServices::IsHttps() const
{
    return xfGetEnvironment()->IsSSL() != 0;
}

bool xfEnvironmentModelServices::GetHelpDocumentPath(const QString& key, const QString& library, QString& path)
{
    // Without a key there is nothing to ask, so no session is opened.
    if (key.isEmpty())
        return false;
    auto session = xfOpenEnvironmentSession();
    if (!session)
        return false;
    QString found;
    // Both a positive result and a path are required. The local `found` keeps the caller's `path`
    // unchanged on failure.
    if (session->GetHelpDocument(xfCurrentRequestConfig(), key, library, found) <= 0 || found.isEmpty())
        return false;
    path = found;
    return true;
}
