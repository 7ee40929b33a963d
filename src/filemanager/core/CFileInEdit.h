#pragma once

#include "filemanager/core/CZQDFileManager.h"
#include "foundation/xfFileHelpers.h"

#include <QElapsedTimer>
#include <QString>

// One IFS file open in a desktop editor: the local copy, the IFS file it
// came from, the editor's handle (the record's key) and the copy's status
// right after the editor started, whose modification time tells at the end
// whether the copy changed.
class CFileInEdit
{
public:
    CFileInEdit() = default;
    virtual ~CFileInEdit() = default;

    QString m_localPath;
    QString m_remotePath;
    xfEditorHandle m_process = 0;
    xfFileStatus m_statusAtStart;

    // The editor's process identifier; 0 when the desktop gave none.
    qint64 m_pid = 0;
    // Since the editor was started.
    QElapsedTimer m_started;
    // The editor ended at once (it handed the file to a running instance) or
    // is not known: the copy itself is watched until the browser closes.
    bool m_watchingCopy = false;
    // The copy's last modification time that was asked about.
    QDateTime m_seenTime;
    // EndEdit runs for it (a box of its own may let timers in).
    bool m_ending = false;
};
