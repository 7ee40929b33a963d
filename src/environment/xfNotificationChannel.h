#pragma once

#include "foundation/CSecuredSharedMemory.h"

#include <QString>

#include <cstddef>

class xf400EnvironmentControl;

// The hand-over record between the notification agent and the client: a
// small named shared-memory segment (owner-only) with its backing file
// "notify.chn" in the notification folder. The agent writes a notification
// document into that folder, puts the file's bare name into the record and
// sets the pending mark; the owning client reads the name and clears it.
//
// Record layout (528 bytes): 4 unused, 4 pending mark, 520 bytes of UTF-16
// text (259 characters and a terminating zero).
class xfNotificationChannel : public CSecuredSharedMemory
{
public:
    static constexpr std::size_t RecordSize = 528;
    static constexpr std::size_t MarkOffset = 4;
    static constexpr std::size_t TextOffset = 8;
    static constexpr std::size_t TextBytes = 520;

    xfNotificationChannel() = default;
    ~xfNotificationChannel() override;

    // Creates the channel (backing file and segment) when it is not open;
    // this process becomes the owner. Always 0.
    int Create();
    // Maps an existing channel of the name; non-zero when mapped.
    int Open();
    // Unmaps; the owner also closes the backing file and removes the name.
    void Close() override;
    bool IsOpen() const { return m_record != nullptr; }
    bool IsOwner() const { return m_owner; }
    int GetPendingMark() const;
    // The record's text; true when it is not empty.
    bool ReadMessage(QString& text) const;
    void ClearMessage();
    // Writes a text and sets the mark (what the agent does; tests use it).
    bool PostMessage(const QString& text);

    const QString& GetChannelName() const { return m_channelName; }
    void SetChannelName(const QString& name) { m_channelName = name; }
    QString m_extra; // one more text the agent protocol carries; unused here

private:
    QString m_channelName;
    unsigned char* m_record = nullptr;
    bool m_owner = false;
};

// Names the channel from the user and host (host up to ":", upper case, "."
// as "_") and sets the folder of its backing file.
void xfFormatNotificationChannelName(xfNotificationChannel& channel, const QString& user, const QString& host,
                                     const QString& folder);

// The path of notification file `name` in the notification folder, or an
// empty text when the name is not a bare file name ("/", "\\", ".." or a
// leading ".") or the file is not a regular file owned by the user, or the
// folder is not the user's own 0700 folder.
QString xfNotificationFilePath(const QString& folder, const QString& name);

// One step of the frames' notification consumption: when the channel is
// enabled and a notification waits, takes its file (the record's name, or
// the first "*.xml" of the folder when the record names none), clears the
// record and answers the file's checked path; an empty text when there is
// nothing to take. The caller decodes the file and deletes it.
QString xfTakeNotificationFile(xf400EnvironmentControl& environment);
