#pragma once

class QPainter;
class QRect;
class QString;
class QWidget;

// The binding of the desktop's visual-style functions that themed buttons
// draw with. All instances share one state (library, loaded flag, count of
// instances). This platform has no such library: the binding stays
// unloaded, every wrapper answers false (or null) without doing anything,
// and buttons are drawn in the classic way.
class xfThemeHelper
{
public:
    using Theme = void*;

    xfThemeHelper();
    virtual ~xfThemeHelper();
    xfThemeHelper(const xfThemeHelper&) = delete;
    xfThemeHelper& operator=(const xfThemeHelper&) = delete;

    static bool IsLoaded();
    static int GetReferenceCount();

    Theme OpenThemeData(QWidget* window, const QString& classList);
    bool CloseThemeData(Theme theme);
    bool DrawThemeBackground(Theme theme, QPainter& dc, int part, int state, const QRect& rect, const QRect* clip);
    bool DrawThemeParentBackground(QWidget* window, QPainter& dc, const QRect* rect);
    bool DrawThemeText(Theme theme, QPainter& dc, int part, int state, const QString& text, unsigned flags,
                       unsigned flags2, const QRect& rect);
    bool IsAppThemed();

private:
    static bool load();
    static void unload();
};
