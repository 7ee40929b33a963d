/*
 * Counts the helper instances and ties the binding to that count. The constructor tries to load
 * while nothing is loaded, and the destructor that brings the count to zero unloads again.
 */
#include "controls/xfThemeHelper.h"

namespace {
struct ThemeState
{
    bool loaded = false;
    int references = 0;
};

// Built on the first call, so a helper constructed during static initialisation still finds a
// valid state.
ThemeState& state()
{
    static ThemeState s;
    return s;
}
} // namespace

xfThemeHelper::xfThemeHelper()
{
    ++state().references;
    // A failed load is not remembered: each further instance calls load() again.
    if (!state().loaded)
        state().loaded = load();
}

xfThemeHelper::~xfThemeHelper()
{
    // With two helpers alive, the first destructor takes the count from 2 to 1 and leaves the
    // binding alone; the second reaches 0 and unloads.
    if (--state().references <= 0) {
        unload();
        state().references = 0;
    }
}

bool xfThemeHelper::IsLoaded()
{
    return state().loaded;
}

int xfThemeHelper::GetReferenceCount()
{
    return state().references;
}

// The desktops this client runs on offer no visual-style library with the
// eight functions the themed drawing needs, so the binding never loads.
bool xfThemeHelper::load()
{
    return false;
}

void xfThemeHelper::unload()
{
    state().loaded = false;
}

xfThemeHelper::Theme xfThemeHelper::OpenThemeData(QWidget* window, const QString& classList)
{
    (void)window;
    (void)classList;
    return nullptr;
}

bool xfThemeHelper::CloseThemeData(Theme theme)
{
    return IsLoaded() && theme != nullptr && false;
}

// The parameter `state` hides the function state() in this body; the loaded flag is read through
// IsLoaded instead.
bool xfThemeHelper::DrawThemeBackground(Theme theme, QPainter& dc, int part, int state, const QRect& rect,
                                        const QRect* clip)
{
    (void)dc;
    (void)part;
    (void)state;
    (void)rect;
    (void)clip;
    return IsLoaded() && theme != nullptr && false;
}

bool xfThemeHelper::DrawThemeParentBackground(QWidget* window, QPainter& dc, const QRect* rect)
{
    (void)window;
    (void)dc;
    (void)rect;
    return false;
}

bool xfThemeHelper::DrawThemeText(Theme theme, QPainter& dc, int part, int state, const QString& text,
                                  unsigned flags, unsigned flags2, const QRect& rect)
{
    (void)theme;
    (void)dc;
    (void)part;
    (void)state;
    (void)text;
    (void)flags;
    (void)flags2;
    (void)rect;
    return false;
}

bool xfThemeHelper::IsAppThemed()
{
    return false;
}
