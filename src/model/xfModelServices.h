#pragma once

#include <QChar>
#include <QString>

// What the display-file and field models ask of the client environment
// (locale separators, switches, trace). The environment object installs its
// own implementation at start-up; until then, and in tests, the defaults
// below answer.
class xfModelServices
{
public:
    virtual ~xfModelServices() = default;

    // Separators of the job's locale, as 16-bit characters.
    virtual QChar DecimalSeparator() const { return QLatin1Char('.'); }
    virtual QChar ThousandsSeparator() const { return QLatin1Char(','); }
    virtual QChar DateSeparator() const { return QLatin1Char('/'); }

    // One trace line (dropped unless tracing is on). Never pass a secret.
    virtual void Trace(const QString& line);
};

// The installed services (never null: the defaults when none was installed).
xfModelServices& xfGetModelServices();
// Installs `services` (not owned; null restores the defaults).
void xfSetModelServices(xfModelServices* services);
