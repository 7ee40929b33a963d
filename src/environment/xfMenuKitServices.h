#pragma once

#include <QString>

class xfQuovane400Session;

// What the environment asks of the command bars, menus and dialog kit. The
// user interface installs its implementation at start-up; with none
// installed (tests, the live-update program) the calls do the quiet thing:
// no bar to reset, no menu to load.
class xfMenuKitServices
{
public:
    virtual ~xfMenuKitServices() = default;

    // Loads the dictionaries kept in the environment over the session. The
    // default loads the host lists every session needs: the command lists
    // and the image texts.
    virtual void LoadDictionary(xfQuovane400Session& session);
    // After sign-on: the user's host menu and start program. Quiet default.
    virtual void LoadUserMenu(xfQuovane400Session& session) { (void)session; }
    // Clears the command bars' buttons before their commands are reloaded.
    virtual void ResetCommandBars() {}
    // Reloads the menu tree with the given text. Quiet default.
    virtual void ReloadMenu(const QString& text) { (void)text; }
};

// The installed services (never null: the defaults when none is installed).
xfMenuKitServices& xfGetMenuKitServices();
// Installs `services` (not owned; null restores the defaults).
void xfSetMenuKitServices(xfMenuKitServices* services);

inline void xfLoadDictionary(xfQuovane400Session& session)
{
    xfGetMenuKitServices().LoadDictionary(session);
}
inline void xfLoadUserMenu(xfQuovane400Session& session)
{
    xfGetMenuKitServices().LoadUserMenu(session);
}
