#pragma once

#include "environment/xfColourValue.h"

#include <QtGlobal>

// Colours that the drawing object reads from a drawing style, as Windows
// colour values (0x00BBGGRR). The drawing style of the environment answers
// them; tests build one by hand.
class xfDrawingStyleColors
{
public:
    virtual ~xfDrawingStyleColors() = default;
    // Text and background colours of the colour codes 0 to 14 (a background
    // of 0 means black or unset).
    virtual quint32 GetCodeTextColor(int code) const = 0;
    virtual quint32 GetCodeBackColor(int code) const = 0;
    virtual quint32 GetDefaultTextColor() const = 0;
    virtual quint32 GetDefaultBackColor() const = 0;
    // The colour of option bars: the default background of the classic look.
    virtual quint32 GetOptionsBarColor() const = 0;
};

// What the drawing object asks of the user-interface environment: the
// current drawing style and the "UseIntegratedLookAndFeel" switch. The
// environment installs its own answer; until then, and in tests, the quiet
// defaults answer (no style, classic look).
class xfDrawingServices
{
public:
    virtual ~xfDrawingServices() = default;
    // The style to draw with; null when there is none.
    virtual const xfDrawingStyleColors* GetDrawingStyle() const { return nullptr; }
    virtual bool UseIntegratedLookAndFeel() const { return false; }
};

// The installed services (never null: the defaults when none is installed).
xfDrawingServices& xfGetDrawingServices();
// Installs `services` (not owned; null restores the defaults).
void xfSetDrawingServices(xfDrawingServices* services);
