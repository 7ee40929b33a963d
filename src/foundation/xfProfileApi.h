#pragma once

#include <QString>

// Settings in plain INI files (the setup's packet files, the connection
// properties), through the INI reader and writer of qv::platform. A key that
// is missing, or present with an empty value, reads as its default, which is
// then written to the file.
long xfProfileGetInt(const QString& path, const QString& section, const QString& key, long def);
QString xfProfileGetString(const QString& path, const QString& section, const QString& key, const QString& def);
void xfProfileWriteInt(const QString& path, const QString& section, const QString& key, long value);
void xfProfileWriteString(const QString& path, const QString& section, const QString& key, const QString& value);
