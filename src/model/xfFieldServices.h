#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <vector>

class xfBaseModel;
class xfFormatModel;

// Colours of a drawing style that field models read (0x00BBGGRR values).
// The six colour names are in the order blue, green, pink, red, turquoise,
// yellow.
struct xfFieldStyleColours
{
    quint32 inputText = 0;
    quint32 staticText = 0;
    quint32 inputBack = 0;
    quint32 formBack = 0;
    std::array<quint32, 6> text{};
    std::array<quint32, 6> back{};
};

// One field rule of a host command: the fields the command applies to.
struct xfHostCommandRule
{
    int minLength = 0;
    int maxLength = 0;
    int decimals = 0;
    QChar type = QLatin1Char('A');
    int flag = 0;
    QString value;
    QString patterns; // ";"-separated, "*" any run, "%" one character
};

// One host command of the environment's command lists.
struct xfHostCommand
{
    QString key;
    QString displayFileLibrary; // empty: any
    QStringList displayFiles;   // empty: any
    std::vector<xfHostCommandRule> rules;
};

// One parameter of a command that fields of a screen may fill.
struct xfCommandParameter
{
    int minLength = -1; // -1: any
    int maxLength = -1;
    int decimals = -1;
    QChar type = QLatin1Char('A');
    QStringList conditions; // value conditions (filter syntax)
    QStringList connectors;
    QString flag;     // "Y": take the trimmed value or a server value
    QString patterns; // ";"-separated field-name patterns
    int kind = 0;     // 0, 1 or 2: which match modes count the entry
};

// What the field models ask of the environment, the drawing styles, the
// host command lists and the subfile model. Those pieces install their own
// implementation when they are built; until then, and in tests, the quiet
// defaults answer (no date editing, no commands, no styles).
class xfFieldServices
{
public:
    virtual ~xfFieldServices() = default;

    // Negative when numeric date fields are not date-edited; else 0
    // year-month-day, 1 day-month-year, 2 month-day-year.
    virtual int DateOrder() const { return -1; }
    // The user profile's QVMODE switch.
    virtual bool IsProfileMode() const { return false; }
    // The "RZAttribute" user setting: CHECK(RZ) no longer fills character
    // fields. The default reads the environment's switch.
    virtual bool IsRZAttribute() const;
    // The environment's current information-system code.
    virtual QString GetInformationSystem() const;
    // The clock the special date values count from.
    virtual QDateTime CurrentDateTime() const { return QDateTime::currentDateTime(); }

    // Colours of the drawing style of that name (empty: the default style).
    virtual xfFieldStyleColours GetStyleColours(const QString& styleName) const
    {
        Q_UNUSED(styleName);
        return {};
    }

    // Host command lists: true when a command with that key exists; the
    // commands of a category ("1", "2", "3", "5").
    virtual bool HasCommandKey(const QString& key) const
    {
        Q_UNUSED(key);
        return false;
    }
    virtual std::vector<const xfHostCommand*> GetCommands(const QString& category) const
    {
        Q_UNUSED(category);
        return {};
    }

    // The placeholder bitmap reference for an object link; false when none.
    virtual bool GetURLBitmap(const QString& link, QString& bitmap) const
    {
        Q_UNUSED(link);
        Q_UNUSED(bitmap);
        return false;
    }

    // The record format that holds the cursor in the job model's screen,
    // as the job model answers it; none without a job model.
    virtual xfFormatModel* GetCursorFormat(xfBaseModel* jobModel) const;

    // Subfile model questions. Defaults: the format's own field, no legend
    // line, titles trimmed.
    virtual xfBaseModel* FindSubfileRowField(xfFormatModel* subfile, int row, const QString& name) const;
    virtual int GetLegendFirstLine(const xfFormatModel* subfile) const
    {
        Q_UNUSED(subfile);
        return -1;
    }
    virtual void SetLegendFirstLine(xfFormatModel* subfile, int row)
    {
        Q_UNUSED(subfile);
        Q_UNUSED(row);
    }
    virtual bool KeepsTitleBlanks(const xfFormatModel* subfile) const
    {
        Q_UNUSED(subfile);
        return false;
    }
};

// The installed services (never null: the defaults when none is installed).
xfFieldServices& xfGetFieldServices();
// Installs `services` (not owned; null restores the defaults).
void xfSetFieldServices(xfFieldServices* services);
// Whether services other than the quiet defaults are installed.
bool xfFieldServicesInstalled();
