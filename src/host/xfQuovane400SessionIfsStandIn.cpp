// Stand-in for the IFS download of the session until the IFS transfer code
// joins this branch; it speaks the same GETIFSOBJ query. Remove at merge.
#include "host/xfQuovane400Session.h"

#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Response.h"

#include <QFile>

// The content type of the answer, not the requested zipMode, decides how the body is unpacked. The
// download sits in m_responseFile until the last step writes localPath, so a failed request or a
// failed unpacking returns 0 with the local file untouched.
int xfQuovane400Session::GetIFSObject(const QString& objectName, const QString& localPath, int fromHost,
                                      int deleteObject, int zipMode)
{
    const char* zip = zipMode == 1 ? "Y" : zipMode == 2 ? "D" : "N";
    const QString query = QStringLiteral("ACTION=GETIFSOBJ&IFSOBJNAME=%1&DELOBJ=%2&ZIP=%3")
                                  .arg(objectName, QLatin1String(deleteObject ? "YES" : "NO"), QLatin1String(zip));
    // Both ends of the range count as success: 200 and 298 pass, 299 does not.
    if (Get(query) == 0 || m_status < 200 || m_status > 298)
        return 0;
    if (m_contentType == QLatin1String("application/qv-binary-object")
        || m_contentType == QLatin1String("application/qv-zipped-object")
        || m_contentType == QLatin1String("application/qv-deflated-object")) {
        // Unpacking has to come first because both copies below read m_responseFile whichever
        // content type arrived.
        if (m_contentType == QLatin1String("application/qv-zipped-object") && UnzipResponse(m_responseFile) <= 0)
            return 0;
        if (m_contentType == QLatin1String("application/qv-deflated-object") && InflateResponse(m_responseFile) <= 0)
            return 0;
        // With fromHost set, the translation itself writes localPath; otherwise the bytes are
        // copied unchanged.
        if (fromHost)
            return CopyFileFromHost(localPath, m_responseFile, false) ? 1 : 0;
        return xfCopyFile(m_responseFile, localPath) ? 1 : 0;
    }
    xfQuovane400Response answer;
    return answer.DecodeHostResponseBuffer(GetBuffer(), GetBodyLength()) == xfActionNoEntry ? 0 : 1;
}
