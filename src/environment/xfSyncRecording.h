#pragma once

#include "environment/xfSyncInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class xf400EnvironmentControl;

// The environment's synchronisation recording: the recording flag and the
// current record (m_syncRecording, m_currentSync).

// Register sync: a new current record, recording on.
void xfStartSyncRecording(xf400EnvironmentControl& env);
// Recording off and the current record emptied.
void xfResetSyncRecording(xf400EnvironmentControl& env);
// One completed drop between a data display and a synchronised display; a
// step of another pair of displays discards the recording and stops it.
void xfRecordSyncStep(xf400EnvironmentControl& env, const QStringList& dataFormats, const QStringList& syncFormats,
                      const QString& dataDisplay, const QString& fieldFD, const QString& fieldO,
                      const QString& fieldFS, const QStringList& values, const QString& syncDisplay,
                      const QString& text, int number);
// Save sync: recording off; the current record's document written to
// `path` (through a temporary file) when both displays are known. False
// when nothing was written.
bool xfSaveSyncDocument(xf400EnvironmentControl& env, const QString& path);
// A document held in memory as a new record; null for a text that is none.
inline std::unique_ptr<xfSyncInfo> ParseSyncDocument(const QByteArray& text)
{
    return xfParseSyncDocument(text);
}
