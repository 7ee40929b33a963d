// Keeping the cached definition current: the host's stamp decides whether
// the definition is downloaded again.
#include "model/xfDisplayFile.h"
#include "foundation/xfHostInputLimits.h"

#include "foundation/ZDFFile.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Session.h"
#include "host/xfRequestConfig.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFormatModel.h"
#include "model/xfModelServices.h"
#include "platform/Seams.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>

namespace {

// Stamps at or before this (2001-09-09) are never put on the container.
constexpr qint64 kEarliestStamp = 1000000000;

// True when the file is a definition document: an XML document with a
// "DSPFILE" element at its top level. An error answer never replaces the
// cached definition.
bool isDefinition(const QString& path)
{
    xmlDocPtr doc = xfXmlParseFile(path);
    if (!doc)
        return false;
    bool found = false;
    for (xmlNodePtr n = xmlDocGetRootElement(doc); n && !found; n = n->next)
        found = n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), "DSPFILE") == 0;
    xmlFreeDoc(doc);
    return found;
}

QString privateTempFile(const QString& pattern)
{
    const QString folder = qv::platform::clientTempFolder();
    if (folder.isEmpty())
        return {};
    QTemporaryFile file(folder + QLatin1Char('/') + pattern);
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

} // namespace

int xfDisplayFile::Load(xfQuovane400Session* session, const QString& library, const QString& name, int ccsid,
                        xfFormatModel* root)
{
    m_library = library;
    m_name = name;
    if (!root || !SetCachePaths())
        return 0;

    qint64 hostStamp = 0;
    if (session && session->GetDisplayFileDescription(m_library, m_name, ccsid) > 0)
        hostStamp = GetHostTimestamp(session->GetBody());

    const QFileInfo cached(m_containerPath);
    const bool current = cached.isFile() && hostStamp != 0 && cached.lastModified().toSecsSinceEpoch() == hostStamp;
    if (!current && session) {
        const QString document = privateTempFile(QStringLiteral("@XFXXXXXX.xml"));
        if (!document.isEmpty()) {
            const xfHostDownloadLimitScope limit;
            const bool downloaded = session->GetDisplayFile(m_library, m_name, ccsid, xfCurrentRequestConfig(), document) > 0;
            limit.ReportIfExceeded(m_library + QLatin1Char('/') + m_name);
            if (downloaded && isDefinition(document)) {
                // The new container is written beside the old one and renamed
                // over it, so a failure leaves the cached copy whole.
                QTemporaryFile next(m_containerPath + QStringLiteral(".XXXXXX"));
                next.setAutoRemove(true);
                if (next.open()) {
                    const QString nextPath = next.fileName();
                    next.close();
                    ZDFFile container;
                    bool stored = false;
                    if (container.Open(nextPath, ZDFFile::modeCreate | ZDFFile::modeWrite | ZDFFile::shareDenyWrite)) {
                        stored = container.StoreContent(document) == 1;
                        container.Close();
                    }
                    if (stored) {
                        if (hostStamp > kEarliestStamp)
                            xfSetFileTime(nextPath, hostStamp);
                        if (std::rename(QFile::encodeName(nextPath).constData(),
                                        QFile::encodeName(m_containerPath).constData())
                            == 0)
                            next.setAutoRemove(false);
                    }
                }
            } else {
                xfGetModelServices().Trace(
                    QStringLiteral("xfDisplayFile::Load - no definition downloaded for %1/%2").arg(m_library, m_name));
            }
            QFile::remove(document);
        }
    }
    return ParseFile(m_containerPath, root);
}
