#pragma once

#include <QChar>
#include <QString>

// What the display-file and field models ask of the client environment and
// the gateway connection (locale separators, switches, connection values,
// trace). The environment object installs its own implementation at
// start-up; until then, and in tests, the quiet defaults below answer.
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

    // Cursor-highlight switch: fields with cursor conditions 2052/2053 are
    // shown in reverse image while it is on.
    virtual bool IsCursorHighlight() const { return false; }

    // Values of the current connection, handed to the help program.
    virtual QString GetHostAndPort() const { return {}; }
    virtual QString GetUser() const { return {}; }
    virtual QString GetPassword() const { return {}; }
    virtual QString GetApplicationName() const { return {}; }
    virtual QString GetSessionName() const { return {}; }
    virtual QString GetHelpRootPath() const { return {}; }
    virtual bool IsHttps() const { return false; }
    virtual QString GetLanguageId() const { return {}; }

    // Asks the gateway for the path of a help document by its key (in the
    // display file's library); false when no path could be had.
    virtual bool GetHelpDocumentPath(const QString& key, const QString& library, QString& path)
    {
        Q_UNUSED(key);
        Q_UNUSED(library);
        Q_UNUSED(path);
        return false;
    }
};

// The installed services (never null: the defaults when none was installed).
xfModelServices& xfGetModelServices();
// Installs `services` (not owned; null restores the defaults).
void xfSetModelServices(xfModelServices* services);
