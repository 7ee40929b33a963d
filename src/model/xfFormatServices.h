#pragma once

#include <QString>
#include <QtGlobal>

class xfFormatModel;

// Values of a drawing style that record-format models read.
struct xfFormatStyleValues
{
    quint32 barColor = 0;   // formats of type 11
    quint32 windowBack = 0; // formats of types 1, 6 and 12
    quint32 formBack = 0;   // every other type
    int defaultFontSetting = 0;
};

// What the record-format models ask of the drawing styles, the
// environment's image texts and the subfile model. Those pieces install
// their own implementation when they are built; until then, and in tests,
// the quiet defaults answer (no style colours, no image texts, no current
// subfile row).
class xfFormatServices
{
public:
    virtual ~xfFormatServices() = default;

    // The drawing style for a display-file library (empty: the default).
    virtual xfFormatStyleValues GetStyleValues(const QString& library) const
    {
        Q_UNUSED(library);
        return {};
    }
    // The environment's image texts.
    virtual bool LookupImageText(const QString& key, QString& text) const
    {
        Q_UNUSED(key);
        Q_UNUSED(text);
        return false;
    }
    // The index of the current row of a subfile; -1 when it has none.
    virtual int GetSubfileCurrentRow(const xfFormatModel* subfile) const
    {
        Q_UNUSED(subfile);
        return -1;
    }
};

// The installed services (never null: the defaults when none is installed).
xfFormatServices& xfGetFormatServices();
// Installs `services` (not owned; null restores the defaults).
void xfSetFormatServices(xfFormatServices* services);
