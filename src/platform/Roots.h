#pragma once

#include <QString>

namespace qv::platform {

// Every root the client keeps files under (registry hives, product folders,
// the temporary folder) can be pointed elsewhere by an environment variable,
// so that tests and side-by-side installations never touch the real home.
//
// Returns the variable's value when it is set and not empty, else `fallback`.
QString rootFromEnvironment(const char* variable, const QString& fallback);

// The folder that holds machine-wide files (the machine hive, the install
// prefix's writable data). QV_MACHINE_ROOT overrides it.
QString machineRoot();

} // namespace qv::platform
