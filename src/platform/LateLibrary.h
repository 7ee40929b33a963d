#pragma once

#include <QLibrary>

// Libraries a feature needs only when it is used (a scan, a workbook) are
// loaded then, not by every start of the client: a start resolves the
// symbols of every library it links, and most starts never use these.
namespace qv::platform {

// Loads `library` by its run-time name `fileName` (the version the client
// was built with). False, with a trace line naming `user`, when it cannot
// be loaded: the feature then reports that it is not available.
bool loadLateLibrary(QLibrary& library, const char* fileName, const char* user);

// The address of `symbol` in a loaded library; null, with a trace line
// naming `user`, when the library has none.
QFunctionPointer resolveLate(QLibrary& library, const char* symbol, const char* user);

template<typename F>
bool resolveLate(QLibrary& library, const char* symbol, F& to, const char* user)
{
    to = reinterpret_cast<F>(resolveLate(library, symbol, user));
    return to != nullptr;
}

} // namespace qv::platform
