#pragma once

#include <QString>

#include <functional>

// Calls from the floor (platform, foundation) upward go through these small
// hooks, which the environment installs at start-up. With none installed
// (tests, qv400up before its environment exists) they do the quiet thing.
namespace qv::platform {

// Diagnostic trace line. The environment installs its trace-log writer here;
// without it the line is dropped. Never pass a secret.
using TraceSink = std::function<void(const QString&)>;
void setTraceSink(TraceSink sink);
void trace(const QString& line);

// The client's own temporary folder: private to the user (0700), created on
// demand. The environment may install a provider that points it at its
// configured folder; the default is "quovane400-<uid>" below $TMPDIR (or /tmp).
using TempFolderProvider = std::function<QString()>;
void setTempFolderProvider(TempFolderProvider provider);
QString clientTempFolder();

// Makes `path` (and its parents) exist and sets the folder itself to 0700.
// Refuses (returns false) when `path` exists as something other than a folder
// owned by the user, or is a symbolic link.
bool ensurePrivateFolder(const QString& path);

// Takes group and other access off an existing file or folder of the user
// (a file keeps its owner bits: 0644 becomes 0600, 0755 becomes 0700).
// Links and what others own are left alone. True when the path is private
// afterwards (or does not exist).
bool narrowToPrivate(const QString& path);

// Everything the process creates from now on is private to the user (files
// 0600, folders 0700): the client's start-up calls it once. Writers of
// files that other users must read (the machine hive) set their modes
// themselves.
void usePrivateFileModes();

} // namespace qv::platform
