#pragma once

#include <QString>
#include <QtGlobal>

class xfSubfileModel;

// What the subfile models ask of the environment and of the subfile grid.
// The environment and the grid install their own implementation when they
// are built; until then, and in tests, the quiet defaults answer: no
// heading-width threshold, no integrated look, record-number positioning
// off, no drawing style.
class xfSubfileServices
{
public:
    virtual ~xfSubfileServices() = default;

    // Columns narrower than this take their title's width (99: always).
    virtual int HeadingWidthThreshold() const { return 0; }
    virtual bool IsIntegratedLook() const { return false; }
    virtual bool IsRecordNumberPositioning() const { return false; }
    virtual QString ServerRelease() const { return {}; }
    // Background and alternate-row colours (0x00BBGGRR) of the drawing style
    // of a library.
    virtual quint32 StyleBackground(const QString& library) const
    {
        Q_UNUSED(library);
        return 0xFFFFFF;
    }
    virtual quint32 StyleAlternateRow(const QString& library) const
    {
        Q_UNUSED(library);
        return 0;
    }
    // The environment's setting text that a subfile under a window format
    // reads for attribute 2193.
    virtual QString WindowSubfileSetting() const { return {}; }
    // The grid is told that the rows of a subfile changed (regrouped,
    // filtered); it redraws then.
    virtual void RowsChanged(xfSubfileModel* subfile) { Q_UNUSED(subfile); }
};

xfSubfileServices& xfGetSubfileServices();
// Installs `services` (not owned; null restores the defaults).
void xfSetSubfileServices(xfSubfileServices* services);
