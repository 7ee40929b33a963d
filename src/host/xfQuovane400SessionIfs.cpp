// IFS transfers and housekeeping of the gateway session: uploads, downloads,
// object information, the directory file and the removal and folder actions.
#include "host/xfQuovane400Session.h"

#include "foundation/xfHostInputLimits.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfInflate.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Response.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <cstring>
#include <functional>

namespace {

constexpr int kPathBlockSize = 1024;
// The longest IFS path the block carries (the host's path limit).
constexpr int kMaxIfsPathBytes = 259;

const char* const kFileEncoded = "application/qv-file-encoded";
const char* const kBinaryObject = "application/qv-binary-object";
const char* const kZippedObject = "application/qv-zipped-object";
const char* const kDeflatedObject = "application/qv-deflated-object";

// Reads the upload body: the translated path block, then the file in
// chunks of the configured size, each translated when asked.
struct UploadSource
{
    const xfTranslationTable* table = nullptr;
    std::function<void(qint64)> piece; // told the running total of file bytes after each piece
    qint64 sent = 0;
    QFile* file = nullptr;
    QByteArray block;      // the path block
    qsizetype blockSent = 0;
    QByteArray chunk;      // the chunk being sent
    qsizetype chunkSize = 1024;
    qsizetype chunkUsed = 0;
    qsizetype chunkFill = 0;
    bool translate = false;
    bool failed = false;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* src = static_cast<UploadSource*>(user);
    const size_t room = size * count;
    size_t written = 0;
    while (written < room) {
        if (src->blockSent < src->block.size()) {
            const size_t n = qMin<size_t>(room - written, size_t(src->block.size() - src->blockSent));
            std::memcpy(buffer + written, src->block.constData() + src->blockSent, n);
            src->blockSent += qsizetype(n);
            written += n;
            continue;
        }
        if (src->chunkUsed == src->chunkFill) {
            const qint64 got = src->file->read(src->chunk.data(), src->chunkSize);
            if (got < 0) {
                src->failed = true;
                return CURL_READFUNC_ABORT;
            }
            if (got == 0)
                break;
            src->chunkFill = qsizetype(got);
            src->chunkUsed = 0;
            if (src->translate) {
                auto* bytes = reinterpret_cast<unsigned char*>(src->chunk.data());
                for (qint64 i = 0; i < got; ++i)
                    bytes[i] = (*src->table)[bytes[i]];
            }
            src->sent += got;
            if (src->piece)
                src->piece(src->sent);
        }
        const size_t n = qMin<size_t>(room - written, size_t(src->chunkFill - src->chunkUsed));
        std::memcpy(buffer + written, src->chunk.constData() + src->chunkUsed, n);
        src->chunkUsed += qsizetype(n);
        written += n;
    }
    return written;
}

bool statusIsGood(unsigned long status)
{
    return status >= 200 && status <= 298;
}

// True when the archive's first entry can be read and is empty (an object
// of 0 bytes zipped), so that an extraction of 0 bytes is not a failure.
bool firstZipEntryIsEmpty(const QString& archive)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    const bool empty = zip_get_num_entries(zip, 0) > 0 && zip_stat_index(zip, 0, 0, &st) == 0
                       && (st.valid & ZIP_STAT_SIZE) && st.size == 0;
    zip_discard(zip);
    return empty;
}

} // namespace

qsizetype xfQuovane400Session::UploadPieceSize() const
{
    return qsizetype(qMax(1, xfGetEnvironment()->m_BufferSizeOnPutIFSObjects)) * 1024;
}

const xfTranslationTable& xfQuovane400Session::UploadToHostTable() const
{
    return m_codePage.ToHostTable();
}

int xfQuovane400Session::PutFileInIFS(const QString& localPath, const QString& ifsPath, int translate)
{
    QElapsedTimer clock;
    clock.start();
    int result = 0;
    m_status = 599;
    m_bodyLength = 0;

    const QByteArray path = ifsPath.toLatin1();
    QFile file(localPath);
    const QFileInfo info(localPath);
    if (!m_connected) {
        xfTrace(QStringLiteral("PutFileInIFS: no connection"));
    } else if (ifsPath.isEmpty() || path.size() > kMaxIfsPathBytes
               || QString::fromLatin1(path) != ifsPath) {
        // A longer path would be cut and name another object.
        xfTrace(QStringLiteral("PutFileInIFS: IFS path refused: %1").arg(ifsPath));
    } else if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        xfTrace(QStringLiteral("PutFileInIFS: cannot read %1").arg(localPath));
    } else {
        UploadSource source;
        source.table = &UploadToHostTable();
        source.piece = [this](qint64 sent) { OnUploadPiece(sent); };
        source.file = &file;
        source.block = QByteArray(kPathBlockSize, ' ');
        std::memcpy(source.block.data(), path.constData(), size_t(path.size()));
        for (char& c : source.block)
            c = char((*source.table)[static_cast<unsigned char>(c)]);
        source.chunkSize = qMax<qsizetype>(1, UploadPieceSize());
        source.chunk = QByteArray(source.chunkSize, '\0');
        source.translate = translate != 0;

        StreamedBody body;
        body.contentType = kFileEncoded;
        body.length = kPathBlockSize + info.size();
        body.read = readUpload;
        body.user = &source;
        AllocateBuffer(GetBufferSize() > 0 ? GetBufferSize() : 131072);
        if (!perform(Verb::Post, m_objectPath, nullptr, 0, &body) || source.failed) {
            xfTraceFormat("PutFileInIFS error :%ld", m_lastError);
            m_bodyLength = 0;
        } else {
            // Sent whole (curl fails a body shorter than declared); the
            // gateway must also have accepted it.
            m_goodAnswer = 1;
            result = statusIsGood(m_status) ? 1 : 0;
        }
    }

    m_elapsed = double(clock.elapsed()) / 1000.0;
    xfTraceTime("xfQuovane400Session::PutFileInIFS(%6.3lf)", m_elapsed);
    return result;
}

int xfQuovane400Session::GetIFSObject(const QString& objectName, const QString& localPath, int fromHost,
                                      int deleteObject, int zipMode)
{
    QElapsedTimer clock;
    clock.start();
    int result = 0;
    if (localPath.isEmpty())
        return 0;
    // The object's limit holds for the answer and for what is unpacked
    // from it, unless the road that asked for it set its own.
    const xfHostDownloadLimitScope objectLimit(xfHostAnswerKind::IfsObject, true);
    const QString zip = zipMode == 1 ? QStringLiteral("Y") : zipMode == 2 ? QStringLiteral("D") : QStringLiteral("N");
    const QueryPairs query{{QStringLiteral("ACTION"), QStringLiteral("GETIFSOBJ")},
                           {QStringLiteral("IFSOBJNAME"), objectName},
                           {QStringLiteral("DELOBJ"), deleteObject ? QStringLiteral("YES") : QStringLiteral("NO")},
                           {QStringLiteral("ZIP"), zip}};
    // An object of 0 bytes gives a body length of 0: the status and the
    // content type tell success, not the length.
    GetPairs(query);
    if (statusIsGood(m_status)) {
        const QString type = m_contentType;
        QString object; // the whole object, on disk
        QString scratch;
        bool whole = false;
        if (type == QLatin1String(kBinaryObject)) {
            object = m_responseFile;
            whole = true;
        } else if (type == QLatin1String(kZippedObject)) {
            xfGetTempFileName(scratch, QStringLiteral("@QV"));
            if (!scratch.isEmpty()) {
                const qint64 size = xfUnzipFirstEntry(scratch, m_responseFile);
                whole = size > 0 || firstZipEntryIsEmpty(m_responseFile);
                object = scratch;
            }
        } else if (type == QLatin1String(kDeflatedObject)) {
            xfGetTempFileName(scratch, QStringLiteral("@QV"));
            if (!scratch.isEmpty()) {
                whole = xfInflateFileToFile(m_responseFile, scratch) == 0;
                object = scratch;
            }
        } else {
            // An answer document instead of the object: the object is
            // missing (ENOENT) or the gateway failed; no local file.
            xfQuovane400Response response;
            const QByteArray bodyBytes = GetBody();
            response.DecodeHostResponseBuffer(bodyBytes.constData(), bodyBytes.size());
            xfTraceFormat("GetIFSObject: no object, action %s", response.m_action.toLocal8Bit().constData());
        }
        if (whole) {
            if (fromHost) {
                // Translated into a scratch file first so that the local
                // file is replaced whole or not at all.
                QString translated;
                xfGetTempFileName(translated, QStringLiteral("@QV"));
                result = !translated.isEmpty() && CopyFileFromHost(translated, object, false)
                                 && xfCopyFile(translated, localPath)
                             ? 1
                             : 0;
                if (!translated.isEmpty())
                    xfRemoveFile(translated, false);
            } else {
                result = xfCopyFile(object, localPath) ? 1 : 0;
            }
        }
        if (!scratch.isEmpty())
            xfRemoveFile(scratch, false);
    }
    m_elapsed = double(clock.elapsed()) / 1000.0;
    xfTraceTime("xfQuovane400Session::GetIFSObject(%6.3lf)", m_elapsed);
    return result;
}

bool xfQuovane400Session::GetIFSObjectInfo(const QString& objectName, xfIFSFileStatus& status)
{
    if (GetPairs({{QStringLiteral("ACTION"), QStringLiteral("GETIFSOINFO")}, {QStringLiteral("IFSOBJNAME"), objectName}}) <= 0 || !statusIsGood(m_status))
        return false;
    const QByteArray body = GetBody();
    xmlDocPtr doc = xmlReadMemory(body.constData(), int(body.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return false;
    bool result = false;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr head = nullptr;
    if (root && xmlStrcmp(root->name, BAD_CAST "QVDOC") == 0) {
        for (xmlNodePtr n = root->children; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE) {
                head = xmlStrcmp(n->name, BAD_CAST "QVHEAD") == 0 ? n : nullptr;
                break;
            }
        }
    }
    for (xmlNodePtr n = head ? head->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        xmlChar* raw = xmlNodeGetContent(n);
        if (!raw)
            continue;
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(raw));
        xmlFree(raw);
        const QByteArray name(reinterpret_cast<const char*>(n->name));
        if (name == "ACTION")
            result = text == QLatin1String("PROCEED");
        else if (name == "FULLNAME")
            status.m_fullName = text.left(260);
        else if (name == "CTIME")
            status.m_ctime = text.trimmed().toLongLong();
        else if (name == "MTIME")
            status.m_mtime = text.trimmed().toLongLong();
        else if (name == "ATIME")
            status.m_atime = text.trimmed().toLongLong();
        else if (name == "SIZE")
            status.m_size = text.trimmed().toLongLong();
    }
    xmlFreeDoc(doc);
    return result;
}

int xfQuovane400Session::GetDirectoryFile(const QString& path, const QString& target)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    if (request.BuildRequest(buffer, length, QStringLiteral("GETDIRFL"), {{QStringLiteral("PATH"), path}}) <= 0)
        return -1;
    const int result = Post(buffer.data(), length, target);
    // In host-text mode the directory file may arrive as EBCDIC XML: it is
    // translated (an ASCII file is left as it is). Only a file that this
    // answer wrote is touched.
    if (result > 0 && xfGetEnvironment()->m_hostTextMode && QFileInfo::exists(target)) {
        QString copy;
        xfGetTempFileName(copy, QStringLiteral("@XF"));
        if (!copy.isEmpty()) {
            if (CopyFileFromHost(copy, target, false))
                xfCopyFile(copy, target);
            xfRemoveFile(copy, false);
        }
    }
    return result;
}

namespace {

int postIfsAction(xfQuovane400Session& session, const char* action, const char* name, const QString& value)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    if (request.BuildRequest(buffer, length, QString::fromLatin1(action), {{QString::fromLatin1(name), value}}) <= 0)
        return -1;
    return session.Post(buffer.data(), length);
}

} // namespace

int xfQuovane400Session::RemoveIFSObject(const QString& objectName)
{
    return postIfsAction(*this, "RMIFSOBJ", "IFSOBJNAME", objectName);
}

int xfQuovane400Session::RemoveIFSPath(const QString& path)
{
    return postIfsAction(*this, "RMVIFSPATH", "IFSPATH", path);
}

int xfQuovane400Session::CheckIFSPath(const QString& path)
{
    return postIfsAction(*this, "CHKIFSPATH", "IFSPATH", path);
}
