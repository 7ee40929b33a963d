// The gateway's styles folder "/quovane400/styles": the client asks for its
// directory file (GETDIRFL) and gets the list of the style files in it as
// full host paths, the way the gateway lists template folders. The files'
// times and contents are the plain IFS answers (GETIFSOINFO, GETIFSOBJ).
#include "ActionTable.h"
#include "IfsTree.h"

#include <QDir>
#include <QFileInfo>

namespace qvsim {

bool answerStylesListing(ActionContext& c, const QString& hostPath, const QString& path)
{
    static const QString folder = QStringLiteral("/quovane400/styles");
    QString normalized = hostPath;
    while (normalized.size() > 1 && normalized.endsWith(QLatin1Char('/')))
        normalized.chop(1);
    if (normalized.compare(folder, Qt::CaseInsensitive) != 0)
        return false;
    return answerFileListing(c, folder, path);
}

bool answerFileListing(ActionContext& c, const QString& folder, const QString& path)
{
    if (!QFileInfo(path).isDir())
        return false;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><QVHELPTMPLTS>";
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        if (e.isSymLink())
            continue;
        xml += "<FILE>" + AnswerDocument::escape(folder + QLatin1Char('/') + e.fileName()) + "</FILE>";
    }
    c.rawBody = true;
    c.body = xml + "</QVHELPTMPLTS>";
    c.packing = Packing::BinaryObject;
    return true;
}

} // namespace qvsim
