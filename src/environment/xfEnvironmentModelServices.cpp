#include "environment/xfEnvironmentModelServices.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"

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
    const QString current = xfGetEnvironment()->GetCurrentApplication();
    return current.isEmpty() ? xfGetEnvironment()->GetSettingsSection() : current;
}

bool xfEnvironmentModelServices::IsHttps() const
{
    return xfGetEnvironment()->IsSSL() != 0;
}
