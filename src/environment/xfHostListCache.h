#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The rule the host-supplied lists share: each list is fetched from the
// gateway into an XML file under the user XML folder (or its subfolder named
// after a host library) and always read from that file. Lists are either
// fetched at every load, or only when the day test says the file is not
// from today.

// The day test: true when the file can be opened, is not empty, and was last
// written on today's date (day, month and year, in local time). A missing,
// unreadable or empty file is never current.
bool xfIsCacheFileCurrent(const QString& path);

// The clock of the day test (local time). Tests install a fake one; an empty
// function restores the system clock.
void xfSetCacheClock(std::function<QDateTime()> clock);
QDateTime xfCacheNow();

// The folder of a host list: the user XML folder, or, with a library, its
// subfolder of that name (created). Empty when the library is not an IBM i
// name: host text never shapes a local path raw.
QString xfFormatHostListFolder(const QString& library);
// That folder followed by the cache file name; empty when the folder is.
QString xfFormatHostListPath(const QString& fileName, const QString& library);

// One fetch of a list: posts the typed action with `target` as the answer's
// file and answers the body length (more than 0 on success).
using xfHostListFetch = std::function<int(const QString& target)>;

// Runs `fetch` into a temporary file beside `cachePath`; only a successful
// exchange with a non-empty answer (that `isWhole`, when given, accepts)
// replaces the cache file, and it does so by an atomic rename, so a failed
// or cut exchange leaves the earlier copy whole. Answers the fetch's
// result, or 0 when the file was not replaced.
int xfFetchHostList(const QString& cachePath, const xfHostListFetch& fetch,
                    const std::function<bool(const QString& path)>& isWhole = {});
