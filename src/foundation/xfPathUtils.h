#pragma once

#include <QString>

// Taking paths apart and putting them together.
//
// Local paths use "/" on this system. When a path is taken apart, "\" also
// counts as a separator (as the C run-time's splitter does), so a Windows
// path that arrives from the host still yields its plain file name; a
// leading "X:" is reported as the drive. Results are not cut at any length.

// File title and extension ("report.txt" of "/data/report.txt").
QString xfGetFileName(const QString& path);
// File title without the extension ("report").
QString xfGetFileTitle(const QString& path);
// Drive and folder with the trailing separator ("/data/").
QString xfGetFileFolder(const QString& path);
// Drive ("C:" of "C:\data\x"); empty for a local path.
QString xfGetFileDrive(const QString& path);
// Extension with its dot (".txt"); with `strip`, without the dot ("txt").
// Empty when the file name has no dot.
QString xfGetFileExtension(const QString& path, bool strip = false);
// False when the path has no extension; otherwise true and `extension`
// holds it with one leading dot.
bool xfGetDottedExtension(const QString& path, QString& extension);
// Drive and folder, file title, then `suffix` (given with its dot).
QString xfChangeFileExtension(const QString& path, const QString& suffix);

// Trailing separators. Both of the "backslash" helpers work with the local
// separator "/": an empty text becomes "/"; any other text gets a "/" unless
// it ends with one. Removing leaves the root "/" alone.
void xfAddTrailingBackslash(QString& text);
void xfRemoveTrailingBackslash(QString& text);
void xfAddTrailingSlash(QString& text);

// `folder`, a separator unless it ends with one (an empty folder becomes
// "/"), `name`, then "." and `extension` when one is given.
QString xfMakePath(const QString& folder, const QString& name, const QString& extension = QString());
// Appends `part` to `path` with a separator between them; nothing when the
// part is empty; an empty path becomes the part alone.
void xfAppendPath(QString& path, const QString& part);
// `name` becomes `folder`, a separator (when the name is not empty and the
// folder does not end with one) and the name.
void xfPrefixFolder(QString& name, const QString& folder);
// Replaces each of * # % ; / \ : ? < > | by `replacement`.
void xfReplaceInvalidFileNameChars(QString& text, const QString& replacement);

// True for the picture and text extensions the viewers know (".jpg",
// ".tif", ".txt" ...), each in all lower or all upper case; mixed case is not
// recognised.
bool xfIsPictureOrTextExtension(const QString& extension);
