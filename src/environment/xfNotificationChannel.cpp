/*
 * Passes notification file names from an agent to one client through a shared record and turns
 * them into checked paths. EnableNotificationChannel first tries to open an existing channel and
 * creates one only when there is none, so a single instance owns it. PollNotificationChannel
 * reports the pending mark, or tries the enabling again while the channel is not open.
 * xfTakeNotificationFile builds on the poll: it takes the name, clears the record and answers the
 * path.
 */
#include "environment/xfNotificationChannel.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

xfNotificationChannel::~xfNotificationChannel()
{
    // Released here because the base destructors can no longer reach this override.
    xfNotificationChannel::Close();
}

int xfNotificationChannel::Create()
{
    // The result is 0 on success and failure alike; IsOpen tells them apart.
    if (IsOpen())
        return 0;
    void* view = CSecuredSharedMemory::Create(QStringLiteral("notify.chn"), m_channelName, RecordSize);
    if (view) {
        m_record = static_cast<unsigned char*>(view);
        m_owner = true;
    } else {
        // Whatever the failed step left behind goes now; the next poll retries.
        CSharedMemory::Close();
    }
    return 0;
}

int xfNotificationChannel::Open()
{
    if (IsOpen())
        return 1;
    void* view = CSharedMemory::Open(m_channelName, RecordSize);
    if (!view) {
        CSharedMemory::Unmap();
        return 0;
    }
    // m_owner stays false, so Close will only unmap and leave the channel to its owner.
    m_record = static_cast<unsigned char*>(view);
    return 1;
}

void xfNotificationChannel::Close()
{
    if (m_record) {
        CSharedMemory::Unmap();
        if (m_owner)
            CSharedMemory::Close();
    }
    m_record = nullptr;
    m_owner = false;
}

int xfNotificationChannel::GetPendingMark() const
{
    if (!m_record)
        return 0;
    qint32 mark = 0;
    // Copied bytewise, since the record is a plain byte buffer shared with another process.
    std::memcpy(&mark, m_record + MarkOffset, sizeof mark);
    return mark;
}

bool xfNotificationChannel::ReadMessage(QString& text) const
{
    text.clear();
    if (!m_record)
        return false;
    char16_t buffer[TextBytes / 2];
    std::memcpy(buffer, m_record + TextOffset, TextBytes);
    // The buffer holds 260 units, so forcing the last one to zero limits a name to 259 characters.
    buffer[TextBytes / 2 - 1] = 0; // the agent may forget the terminator
    qsizetype n = 0;
    while (n < qsizetype(TextBytes / 2) && buffer[n])
        ++n;
    text = QString::fromUtf16(buffer, n);
    return !text.isEmpty();
}

void xfNotificationChannel::ClearMessage()
{
    if (!m_record)
        return;
    std::memset(m_record + MarkOffset, 0, 4);
    std::memset(m_record + TextOffset, 0, TextBytes);
}

bool xfNotificationChannel::PostMessage(const QString& text)
{
    // 260 characters or more are refused. With at most 259, the zeroed area always leaves a
    // terminator.
    if (!m_record || text.size() >= qsizetype(TextBytes / 2))
        return false;
    std::memset(m_record + TextOffset, 0, TextBytes);
    std::memcpy(m_record + TextOffset, text.utf16(), size_t(text.size()) * 2);
    // The mark goes in after the text, as it is what tells the reader that a name is waiting.
    const qint32 mark = 1;
    std::memcpy(m_record + MarkOffset, &mark, sizeof mark);
    return true;
}

void xfFormatNotificationChannelName(xfNotificationChannel& channel, const QString& user, const QString& host,
                                     const QString& folder)
{
    // Host "host.a:23" and user "USER1" give "Global\USER1_HOST_A_NotificationChannel"; the user's
    // case is kept.
    QString name = host;
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        name.truncate(colon);
    name = name.toUpper().replace(QLatin1Char('.'), QLatin1Char('_'));
    channel.SetBaseFolder(folder);
    channel.SetChannelName(QStringLiteral("Global\\%1_%2_NotificationChannel").arg(user, name));
}

QString xfNotificationFilePath(const QString& folder, const QString& name)
{
    // A zero character would end the C string early, and lstat would then test another file than
    // the returned path names.
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('.')) || name.contains(QChar(0)))
        return QString();
    // Only the owner may place files in the folder: a folder others can
    // write to (or that is not the user's) could hold a planted answer.
    struct stat dir {};
    if (::lstat(QFile::encodeName(folder).constData(), &dir) != 0 || !S_ISDIR(dir.st_mode)
        || dir.st_uid != ::getuid() || (dir.st_mode & 077) != 0)
        return QString();
    const QString path = QDir(folder).filePath(name);
    struct stat st {};
    // lstat does not follow links, so a symbolic link fails the regular-file test even when its
    // target would pass.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
        return QString();
    return path;
}

// --- environment operations ----------------------------------------------------

int xf400EnvironmentControl::EnableNotificationChannel(int enable)
{
    if (!enable) {
        m_notificationChannelEnabled = 0;
        if (m_notificationChannel)
            m_notificationChannel->Close();
        return 0;
    }
    // Set before the folder is checked, so later polls keep trying while no folder is known.
    m_notificationChannelEnabled = 1;
    const QString folder = GetNotificationDirectory();
    if (folder.isEmpty())
        return 0;
    if (!m_notificationChannel)
        m_notificationChannel = std::make_shared<xfNotificationChannel>();
    xfNotificationChannel& channel = *m_notificationChannel;
    if (channel.IsOpen())
        return 0;
    xfFormatNotificationChannelName(channel, GetUser(), GetHost(), folder);
    if (channel.Open()) {
        // Another instance of this user and host owns it and consumes the
        // notifications: let go at once.
        channel.Close();
    } else {
        channel.Create();
    }
    return 0;
}

int xf400EnvironmentControl::PollNotificationChannel()
{
    if (!m_notificationChannelEnabled)
        return 0;
    if (m_notificationChannel && m_notificationChannel->IsOpen())
        return m_notificationChannel->GetPendingMark();
    // A channel opened by this retry is first read at the next poll.
    EnableNotificationChannel(1);
    return 0;
}

QString xfTakeNotificationFile(xf400EnvironmentControl& env)
{
    if (!env.m_notificationChannelEnabled)
        return QString();
    // Any one of three signs is enough: the flag left by an earlier call, the record's mark, or a
    // name already stored. The flag is tested first and spares the poll.
    if (!env.m_pendingNotificationFlag && !env.PollNotificationChannel() && env.m_pendingNotification.isEmpty())
        return QString();
    env.m_pendingNotificationFlag = 0;
    // A stored name is used first, and the record then stays untouched for a later call.
    if (env.m_pendingNotification.isEmpty() && env.m_notificationChannel) {
        env.m_notificationChannel->ReadMessage(env.m_pendingNotification);
        env.m_notificationChannel->ClearMessage();
    }
    const QString folder = env.GetNotificationDirectory();
    QString path;
    // A refused name yields an empty path without a folder search in this call.
    if (!env.m_pendingNotification.isEmpty()) {
        path = xfNotificationFilePath(folder, env.m_pendingNotification);
        if (path.isEmpty())
            xfTrace(QStringLiteral("Notification refused: %1").arg(env.m_pendingNotification));
    } else {
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::NoSymLinks,
                                                         QDir::Name);
        for (const QString& f : files) {
            path = xfNotificationFilePath(folder, f);
            if (!path.isEmpty())
                break;
        }
    }
    env.m_pendingNotification.clear();
    // A notification the agent wrote while the record was being cleared is
    // not lost: its file is still in the folder, so the next poll looks again.
    const QStringList rest = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::NoSymLinks);
    // The file being returned is still in the folder, because the caller deletes it later, so one
    // file is discounted. With a path and two files the flag is set; with a path and one file it
    // is not.
    if (rest.size() > (path.isEmpty() ? 0 : 1))
        env.m_pendingNotificationFlag = 1;
    return path;
}
