#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The client's diagnostic trace: one line per call, "hh.mm.ss text", in day
// files of the data folder's TRACES folder. The general trace and the
// user-profile trace follow the setting "TraceEnabled", the timings log
// "TraceTimeStatistics". A general day file past 300000 bytes is deleted
// before the next line; once per process, files of TRACES last modified at
// or before seven days ago are removed. Failures are silent.
//
// Known secrets (the signed-on user's password, the system password and any
// registered with xfAddTraceSecret) are masked in every line.

void xfTrace(const QString& text);
// printf-style formatting, cut to 2047 characters.
void xfTraceFormat(const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
void xfTraceTime(const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
void xfTraceUserProfile(const QString& text);
void xfPurgeTraceFiles();

// A text that must never reach a trace (empty texts are ignored).
void xfAddTraceSecret(const QString& secret);
// Masks every known secret and the values of password switches ("/P", "/W"
// and "-P", "-W" followed by text) of a command line.
QString xfMaskTraceSecrets(const QString& text);
QString xfMaskCommandLine(const QString& commandLine);
QStringList xfMaskArguments(const QStringList& arguments);

// The clock of the trace writers (local time); tests replace it. Null
// restores the system clock.
using xfTraceClock = std::function<QDateTime()>;
void xfSetTraceClock(xfTraceClock clock);
// Lets the next traced line purge again (tests; a new process).
void xfResetTracePurge();
// Path of the general day file for `when`.
QString xfTraceFilePath(const QDateTime& when);
