#pragma once

#include "foundation/xfObject.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The client end of the setup service's socket: a local SOCK_SEQPACKET
// socket, one request per message. The client makes nothing at the
// socket's place; it sends only to a peer that runs as root or as the
// configured service account.
class CClientPipeInstance
{
public:
    CClientPipeInstance() = default;
    ~CClientPipeInstance();
    CClientPipeInstance(const CClientPipeInstance&) = delete;
    CClientPipeInstance& operator=(const CClientPipeInstance&) = delete;

    void SetName(const QString& path) { m_name = path; }
    const QString& GetName() const { return m_name; }
    bool IsOpen() const { return m_fd >= 0; }

    // 0 for an empty name, 1 when open already. A socket that is missing or
    // refuses is waited for once, 100 ms; a busy one is tried again every
    // 50 ms for at most 2 s. A peer of another account is refused. 1 when
    // connected.
    int Open();
    // The text as UTF-16 (little-endian, no terminator) in one message;
    // opens first when closed. A broken connection is closed and answers 0.
    int Write(const QString& text);
    // One reply of at most `size` bytes into `out`. Only a broken or closed
    // connection closes it and answers 0.
    int Read(QByteArray& out, int size);
    void Close();

    // How often Open waited for the socket (100 ms each).
    int GetWaitCount() const { return m_waits; }

private:
    enum class Attempt { Connected, Absent, Busy, Failed, Refused };
    Attempt connectOnce();

    QString m_name;
    int m_fd = -1;
    int m_waits = 0;
};

// Sends the install steps a user without rights cannot do to the setup
// service: "RegisterComponent;<name>;<path>;", "RegisterServer;<path>;",
// "MoveAtReboot;<source>;<target>;".
class CZSetupServiceClient : public xfObject
{
public:
    static constexpr int kRetries = 10;
    static constexpr int kRequestChars = 4096;
    static constexpr int kReplyBytes = 8192;

    CZSetupServiceClient();
    ~CZSetupServiceClient() override;

    // Points the socket at the setup service's and opens it; `server` is
    // only kept. The result is the connected flag.
    int Connect(const QString& server = QString());
    int IsConnected() const { return m_connected; }
    // Writes the request (cut at 4096 characters), reopening a broken
    // connection up to ten times, then reads one reply. 1 when written, 0
    // when the retries are used up.
    int Send(const QString& request);
    // Builds "<verb>;<field>;...;" and sends it. A field that holds ";" or a
    // control character (it would add or split a field of the request) is
    // refused: nothing is sent and the answer is 0.
    int SendRequest(const QString& verb, const QStringList& fields);
    // True when every field can go into a request.
    static bool FieldsAllowed(const QStringList& fields);

    const QByteArray& GetLastReply() const { return m_reply; }
    const QString& GetUserName() const { return m_userName; }
    const QString& GetComputerName() const { return m_computerName; }
    CClientPipeInstance& GetPipe() { return m_pipe; }

private:
    int m_retries = kRetries;
    QString m_computerName;
    QString m_userName;
    QString m_server;
    CClientPipeInstance m_pipe;
    int m_connected = 0;
    QByteArray m_reply;
};
