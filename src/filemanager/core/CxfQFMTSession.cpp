#include "filemanager/core/CxfQFMTSession.h"

#include "filemanager/core/CxfQFMTSessionEventHandler.h"
#include "foundation/xfHostInputLimits.h"

#include <QFileInfo>

#include <curl/curl.h>

#include <sys/socket.h>

namespace {

// PC byte to EBCDIC byte in the layout of CCSID 280 (a permutation of the
// 256 byte values); row = high digit, column = low digit.
constexpr xfTranslationTable kHostTable = {
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2D, 0x2E, 0x2F, 0x16, 0x05, 0x25, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, // 0
    0x10, 0x11, 0x12, 0x13, 0xB6, 0x7C, 0x32, 0x26, 0x18, 0x19, 0x1C, 0x27, 0x3F, 0x1D, 0x1E, 0x1F, // 1
    0x40, 0x4F, 0x7F, 0xB1, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61, // 2
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F, // 3
    0xB5, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, // 4
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x90, 0x48, 0x51, 0x5F, 0x6D, // 5
    0xDD, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, // 6
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0x44, 0xBB, 0x54, 0x58, 0xFF, // 7
    0x68, 0xDC, 0x5A, 0x42, 0x43, 0xC0, 0x47, 0xE0, 0x52, 0x53, 0xD0, 0x57, 0x56, 0xA1, 0x63, 0x67, // 8
    0x71, 0x9C, 0x9E, 0xCB, 0xCC, 0x6A, 0xDB, 0x79, 0xDF, 0xEC, 0xFC, 0xB0, 0x7B, 0xB2, 0xBF, 0x07, // 9
    0x45, 0x55, 0xCE, 0xDE, 0x49, 0x69, 0x9A, 0x9B, 0xAB, 0xAF, 0xBA, 0xB8, 0xB7, 0xAA, 0x8A, 0x8B, // A
    0x2B, 0x2C, 0x09, 0x21, 0x28, 0x65, 0x62, 0x64, 0xB4, 0x38, 0x31, 0x34, 0x33, 0x70, 0x80, 0x24, // B
    0x22, 0x17, 0x29, 0x06, 0x20, 0x2A, 0x46, 0x66, 0x1A, 0x35, 0x08, 0x39, 0x36, 0x30, 0x3A, 0x9F, // C
    0x8C, 0xAC, 0x72, 0x73, 0x74, 0x0A, 0x75, 0x76, 0x77, 0x23, 0x15, 0x14, 0x04, 0xCD, 0x78, 0x3B, // D
    0xEE, 0x59, 0xEB, 0xED, 0xCF, 0xEF, 0xA0, 0x8E, 0xAE, 0xFE, 0xFB, 0xFD, 0x8D, 0xAD, 0xBC, 0xBE, // E
    0xCA, 0x8F, 0x1B, 0xB9, 0x3C, 0x3D, 0xE1, 0x9D, 0x4A, 0xBD, 0xB3, 0xDA, 0xFA, 0xEA, 0x3E, 0x41, // F
};

} // namespace

namespace {

// Drops the connection with a reset when it is closed: nothing it still
// holds is sent.
void resetOnClose(CURL* handle)
{
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(handle, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD)
        return;
    const linger now{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

} // namespace

class CxfQFMTSession::CancelWatch
{
public:
    CancelWatch(CURL* handle, const std::atomic<bool>* cancel)
        : m_handle(cancel ? handle : nullptr)
        , m_cancel(cancel)
    {
        if (!m_handle)
            return;
        curl_easy_setopt(m_handle, CURLOPT_XFERINFOFUNCTION, &CancelWatch::Progress);
        curl_easy_setopt(m_handle, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(m_handle, CURLOPT_NOPROGRESS, 0L);
    }
    ~CancelWatch()
    {
        if (m_handle)
            curl_easy_setopt(m_handle, CURLOPT_NOPROGRESS, 1L);
    }
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;

private:
    // Nonzero breaks the transfer off. The connection then ends with a
    // reset, not a close: what the system still holds of an upload's body
    // is thrown away instead of reaching the gateway whole after all.
    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* watch = static_cast<CancelWatch*>(self);
        if (!watch->m_cancel->load())
            return 0;
        resetOnClose(watch->m_handle);
        return 1;
    }

    CURL* m_handle;
    const std::atomic<bool>* m_cancel;
};

namespace {

// An upload's socket keeps little of the body in hand, so that the bytes
// counted are the bytes on their way and a cancel leaves little to throw
// away.
constexpr int kUploadSendBuffer = 64 * 1024;

void narrowSendBuffer(curl_socket_t socket)
{
    const int size = kUploadSendBuffer;
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

int uploadSocketOptions(void*, curl_socket_t socket, curlsocktype purpose)
{
    if (purpose == CURLSOCKTYPE_IPCXN)
        narrowSendBuffer(socket);
    return CURL_SOCKOPT_OK;
}

} // namespace

CxfQFMTSession::CxfQFMTSession(const QString& agent, int accessType)
    : xfQuovane400Session(agent, accessType)
{
}

CxfQFMTSession::~CxfQFMTSession() = default;

const xfTranslationTable& CxfQFMTSession::HostTable()
{
    return kHostTable;
}

void CxfQFMTSession::OnResponsePiece(qint64 received)
{
    if (m_downloading && m_handler)
        m_handler->OnDownloadProgress(received);
}

void CxfQFMTSession::OnUploadPiece(qint64 sent)
{
    if (m_handler)
        m_handler->OnUploadProgress(sent);
}

int CxfQFMTSession::PutFileInIFS(const QString& localPath, const QString& ifsPath, int translate)
{
    if (m_handler)
        m_handler->OnUploadStart(localPath, ifsPath);
    CURL* handle = Handle();
    // The connection of the idle request and the folder check is reused:
    // its socket is narrowed now, a new one as it is made.
    curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, &uploadSocketOptions);
    curl_socket_t open = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(handle, CURLINFO_ACTIVESOCKET, &open) == CURLE_OK && open != CURL_SOCKET_BAD)
        narrowSendBuffer(open);
    int result = 0;
    {
        const CancelWatch watch(handle, m_cancel);
        // An empty file has nothing to send.
        result = QFileInfo(localPath).size() > 0 && !(m_cancel && m_cancel->load())
                     ? xfQuovane400Session::PutFileInIFS(localPath, ifsPath, translate)
                     : 0;
    }
    curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, nullptr);
    if (m_cancel && m_cancel->load())
        result = 0;
    if (m_handler)
        m_handler->OnUploadEnd(localPath, ifsPath);
    return result;
}

int CxfQFMTSession::GetIFSObject(const QString& objectName, const QString& localPath, int fromHost,
                                 int deleteObject, int zipMode)
{
    if (m_handler)
        m_handler->OnDownloadStart(localPath, objectName);
    m_downloading = true;
    const CancelWatch watch(Handle(), m_cancel);
    // The user's own transfers: their own limit (none by default), with
    // the progress above.
    const xfHostDownloadLimitScope transferLimit(xfHostAnswerKind::FileManager);
    const int result = m_cancel && m_cancel->load()
                           ? 0
                           : xfQuovane400Session::GetIFSObject(objectName, localPath, fromHost, deleteObject, zipMode);
    m_downloading = false;
    // A zipped object: the progress ends with the size of what was unpacked.
    if (result == 1 && m_handler && GetContentType() == QLatin1String("application/qv-zipped-object"))
        m_handler->OnDownloadProgress(QFileInfo(localPath).size());
    if (m_handler)
        m_handler->OnDownloadEnd(localPath, objectName);
    return result;
}
