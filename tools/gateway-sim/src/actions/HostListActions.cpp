// The gateway's host lists: session configurations (GETSRVCFG), server
// environments (GETENVS), saved filters (GETQVFTR), command lists (GETQVCMD,
// GETFQCMD), default-value sets (GETDFTLST) and image texts (GETIMGTEXT).
// Each answer is the list document itself, sent as it is stored under
// data/lists/ (the client keeps it as received):
//   srvcfg/<USER>.xml or srvcfg/DEFAULT.xml    GETSRVCFG
//   <LIBRARY>/<file> or <file>                 the per-library lists
//   serverenv.xml qvftr.xml qvcmd.xml qsfqrte.xml defaults.xml imgtext.xml
#include "ActionTable.h"
#include "FieldDefaults.h"
#include "SimData.h"

#include <QFile>
#include <QFileInfo>

namespace qvsim {

namespace {

QString listsFolder(const ActionContext& c)
{
    return c.data->folder() + QStringLiteral("/lists");
}

bool readList(const QString& path, QByteArray* out)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    *out = f.readAll();
    return true;
}

// The library's own copy when the library is an IBM i name and has one,
// else the folder's shared copy.
void answerList(ActionContext& c, const QString& file, const QString& libraryParam = QString())
{
    QByteArray bytes;
    const QString library = libraryParam.isEmpty() ? QString() : c.param(libraryParam).trimmed().toUpper();
    bool found = false;
    if (!library.isEmpty() && SimData::isIbmiName(library))
        found = readList(listsFolder(c) + QLatin1Char('/') + library + QLatin1Char('/') + file, &bytes);
    if (!found)
        found = readList(listsFolder(c) + QLatin1Char('/') + file, &bytes);
    if (!found) {
        c.answer.setProgramError(QStringLiteral("QVS0404"), QStringLiteral("List %1 is not available.").arg(file));
        return;
    }
    c.rawBody = true;
    c.body = bytes;
}

void serverConfiguration(ActionContext& c)
{
    QByteArray bytes;
    const QString user = c.user.trimmed().toUpper();
    const QString folder = listsFolder(c) + QStringLiteral("/srvcfg/");
    if (!(SimData::isIbmiName(user) && readList(folder + user + QStringLiteral(".xml"), &bytes))
        && !readList(folder + QStringLiteral("DEFAULT.xml"), &bytes)) {
        c.answer.setProgramError(QStringLiteral("QVS0404"), QStringLiteral("No session configuration for %1.").arg(user));
        return;
    }
    c.rawBody = true;
    c.body = bytes;
}

} // namespace

void registerHostListActions(ActionTable& t)
{
    t.add(program::Display, QStringLiteral("GETSRVCFG"), serverConfiguration);
    t.add(program::Display, QStringLiteral("GETENVS"),
          [](ActionContext& c) { answerList(c, QStringLiteral("serverenv.xml"), QStringLiteral("LIBRARY")); });
    t.add(program::Display, QStringLiteral("GETQVFTR"),
          [](ActionContext& c) { answerList(c, QStringLiteral("qvftr.xml"), QStringLiteral("LIBRARY")); });
    t.add(program::Display, QStringLiteral("GETQVCMD"),
          [](ActionContext& c) { answerList(c, QStringLiteral("qvcmd.xml"), QStringLiteral("LIBRARY")); });
    t.add(program::Display, QStringLiteral("GETFQCMD"),
          [](ActionContext& c) { answerList(c, QStringLiteral("qsfqrte.xml")); });
    t.add(program::Display, QStringLiteral("GETDFTLST"), [](ActionContext& c) {
        // A screen's own sets of field values, else the shared list.
        if (!answerFieldDefaultsList(c))
            answerList(c, QStringLiteral("defaults.xml"), QStringLiteral("LIBRARY"));
    });
    t.add(program::Display, QStringLiteral("GETIMGTEXT"),
          [](ActionContext& c) { answerList(c, QStringLiteral("imgtext.xml"), QStringLiteral("LIBRARY")); });
}

} // namespace qvsim
