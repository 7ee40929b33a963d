// Stand-in for the IFS download (GETIFSOBJ) until the IFS actions join this
// branch: serves the files of the data folder's "ifs" tree. Remove at merge.
#include "ActionTable.h"
#include "SimData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvsim {

namespace {

// Each refusal returns before the body, entry name or packing is touched, so only a file that was
// read sets them.
void getIfsObject(ActionContext& c)
{
    const QString name = c.param(QStringLiteral("IFSOBJNAME"));
    // The name is joined to the folder as plain text, so it needs its leading slash; "/a/../b" is
    // refused for its ".." part, while "/a..b" passes. The split sees only forward slashes, hence
    // the backslash test.
    const bool safe = name.startsWith(QLatin1Char('/')) && !name.split(QLatin1Char('/')).contains(QStringLiteral(".."))
            && !name.contains(QLatin1Char('\\'));
    const QString local = QDir(c.data->folder()).filePath(QStringLiteral("ifs")) + name;
    QFileInfo info(local);
    // isFile() follows links, so a link to a file needs its own test.
    if (!safe || !info.isFile() || info.isSymLink()) {
        c.answer.setAction(QLatin1String(action::NoEntry));
        c.answer.addMessage(0, 30, QStringLiteral("Object %1 not found.").arg(name));
        return;
    }
    QFile f(local);
    if (!f.open(QIODevice::ReadOnly)) {
        c.answer.setAction(QLatin1String(action::NoEntry));
        return;
    }
    c.body = f.readAll();
    f.close();
    // The bytes are already in the body and the file is closed, which Windows needs before a
    // removal.
    if (c.param(QStringLiteral("DELOBJ")) == QLatin1String("YES"))
        QFile::remove(local);
    c.rawBody = true;
    c.entryName = info.fileName();
    const QString zip = c.param(QStringLiteral("ZIP"));
    // The match is exact: "y", an empty value or a missing ZIP all give BinaryObject.
    c.packing = zip == QLatin1String("Y") ? Packing::ZippedObject
            : zip == QLatin1String("D")   ? Packing::DeflatedObject
                                          : Packing::BinaryObject;
}

} // namespace

void registerIfsStandInActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("GETIFSOBJ"), getIfsObject);
}

} // namespace qvsim
