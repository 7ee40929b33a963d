#pragma once

#include <QString>

// Qt's own texts (the standard buttons of message boxes and dialogs, the
// context menus of edit controls) in the language the client runs in:
// Qt's "qtbase" translation for `language` ("it", "en", ...) is loaded
// from Qt's translation folder and installed once; a language Qt has no
// file for keeps Qt's English. True when a translation was installed.
bool xfInstallQtTranslation(const QString& language);
