#pragma once

#include <QString>
#include <QStringList>

// The client's numbered message texts (the string table). The table is
// built into the core library; a copy under the installed or source
// resources folder is read only when the built-in one is missing.

// The text of message `id`; an empty text when the table has none.
QString xfLoadResourceString(int id);
// The text of message `id`, or `fallback` (UTF-8) when the table has none.
QString xfLoadResourceString(int id, const char* fallback);
QString xfLoadResourceString(int id, const QString& fallback);

// Fills a message text: "%s" takes the arguments in order, "%1" to "%9"
// the argument of that number, "%%" is a single "%". Missing arguments
// become empty texts.
QString xfFormatMessageText(const QString& pattern, const QStringList& arguments);
