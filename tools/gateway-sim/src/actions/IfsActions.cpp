// The gateway's IFS side: an IFS tree kept on disk under the IFS root
// (<data>/ifs, or the folder of --ifs-root). Uploads (a 1024-byte EBCDIC
// path block, then the data), downloads in the three object forms
// (GETIFSOBJ), object information (GETIFSOINFO), the directory file
// (GETDIRFL), removals (RMIFSOBJ, RMVIFSPATH), folder creation (CHKIFSPATH)
// and the directory list program QVGDIRLST run through the command program.
//
// Host paths are absolute ("/a/b"); every one is checked before it touches
// the disk: no "." or ".." parts, no backslashes or NULs, and no symbolic
// link anywhere on the way, so nothing can reach outside the root.
#include "ActionTable.h"
#include "ClCommand.h"
#include "IfsTree.h"
#include "HostCodePage.h"
#include "SimData.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace qvsim {

namespace {

constexpr int kPathBlockSize = 1024;

QString& ifsRootOverride()
{
    static QString root;
    return root;
}

// The demo's objects: the files under <data>/objects are copied into the
// IFS tree where they are missing (pictures of the images folder the HTTP
// server shows and of the synchronised-images folder, and the documents
// that the object-address request and the document links name).
void seedDemoObjects(const QString& dataFolder, const QString& root)
{
    const QString objects = QDir(dataFolder).filePath(QStringLiteral("objects"));
    if (!QFileInfo(objects).isDir())
        return;
    QDirIterator it(objects, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = root + source.mid(objects.size());
        if (QFileInfo::exists(target) || QFileInfo(source).isSymLink())
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
    }
}

QString ifsRootOf(const SimData& data)
{
    const QString root = ifsRootOverride().isEmpty() ? QDir(data.folder()).filePath(QStringLiteral("ifs"))
                                                     : ifsRootOverride();
    // The gateway's own work folder (settings uploads land there) and its
    // styles folder (the colour dialogs upload there) always exist.
    QDir().mkpath(root + QStringLiteral("/quovane400/temp"));
    QDir().mkpath(root + QStringLiteral("/quovane400/styles"));
    // So do the system's own folders at "/" (in the mixed case a real IFS
    // shows them in) and IBM's folder under /home.
    static const char* const systemFolders[] = {"QDLS", "QFileSvr.400", "QIBM",     "QNTC",    "QOpenSys",
                                                "QOPT", "QSR",          "QSYS.LIB", "QTCPTMM", "home/QIBM"};
    for (const char* folder : systemFolders)
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder));
    seedDemoObjects(data.folder(), root);
    return QFileInfo(root).absoluteFilePath();
}

QString ifsRoot(const ActionContext& c)
{
    return ifsRootOf(*c.data);
}

// The entries of `folder` whose names equal `name` without regard to case,
// the exact name first.
QStringList caselessMatches(const QString& folder, const QString& name)
{
    QStringList out;
    if (QFileInfo::exists(folder + QLatin1Char('/') + name) || QFileInfo(folder + QLatin1Char('/') + name).isSymLink())
        out << name;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0)
            out << entry;
    return out;
}

// An existing object for the parts from `index` on below `base`, names
// matched without regard to case; empty when none exists.
QString existingCaseless(const QString& base, const QStringList& parts, int index)
{
    if (index == parts.size())
        return base;
    for (const QString& name : caselessMatches(base, parts.at(index))) {
        const QString found = existingCaseless(base + QLatin1Char('/') + name, parts, index + 1);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

// The local path of a host path under the root, or empty when the path is
// refused. `allowRoot` lets "/" itself through (listings). Names match
// without regard to case, as the host's file systems do, except under
// "/QOpenSys": an existing object is found whatever case names it, and a
// new one is made in the existing folders its path names.
QString localPathUnder(const QString& root, const QString& hostPath, bool allowRoot)
{
    if (!hostPath.startsWith(QLatin1Char('/')) || hostPath.contains(QLatin1Char('\\'))
        || hostPath.contains(QChar(0)))
        return QString();
    const QStringList parts = hostPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() && !allowRoot)
        return QString();
    for (const QString& part : parts)
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
    const bool caseless = parts.isEmpty() || parts.first().compare(QLatin1String("QOpenSys"), Qt::CaseInsensitive) != 0;
    QStringList names = parts;
    if (caseless) {
        const QString found = existingCaseless(root, parts, 0);
        if (!found.isEmpty()) {
            names = found.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        } else {
            // A new object: in the longest existing folder its path names.
            for (qsizetype n = parts.size() - 1; n > 0; --n) {
                const QString folder = existingCaseless(root, parts.mid(0, n), 0);
                if (!folder.isEmpty()) {
                    names = folder.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts) + parts.mid(n);
                    break;
                }
            }
        }
    }
    QString path = root;
    for (const QString& part : names) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink())
            return QString();
    }
    return path;
}

QString localPath(const ActionContext& c, const QString& hostPath, bool allowRoot = false)
{
    return localPathUnder(ifsRoot(c), hostPath, allowRoot);
}

void answerNoEntry(ActionContext& c, const QString& hostPath)
{
    c.answer.setAction(QLatin1String(action::NoEntry));
    c.answer.setHeader(QStringLiteral("MESSAGE"), QStringLiteral("No such path or directory: %1").arg(hostPath));
}

void answerRefused(ActionContext& c, const QString& hostPath)
{
    c.answer.setProgramError(QStringLiteral("CPFA0A9"), QStringLiteral("Path refused: %1").arg(hostPath));
}

// The local path of an existing host object; empty after answering the
// refusal or the missing object.
QString existingLocalPath(ActionContext& c, const QString& hostPath, bool allowRoot = false)
{
    const QString path = localPath(c, hostPath, allowRoot);
    if (path.isEmpty()) {
        answerRefused(c, hostPath);
        return {};
    }
    if (!QFileInfo::exists(path)) {
        answerNoEntry(c, hostPath);
        return {};
    }
    return path;
}

// POST application/qv-file-encoded: the path block (EBCDIC, blank padded),
// then the file. When <data>/uploads exists, the raw body is kept there as
// last.bin for tests.
void upload(ActionContext& c)
{
    const QString keep = QDir(c.data->folder()).filePath(QStringLiteral("uploads"));
    if (QFileInfo(keep).isDir()) {
        QSaveFile raw(QDir(keep).filePath(QStringLiteral("last.bin")));
        if (raw.open(QIODevice::WriteOnly)) {
            raw.write(c.requestBody);
            raw.commit();
        }
    }
    if (c.requestBody.size() < kPathBlockSize) {
        c.status = 400;
        c.answer.setProgramError(QStringLiteral("CPF9897"), QStringLiteral("The path block is incomplete."));
        return;
    }
    const QByteArray block = translatePostBodyFromHost(c.requestBody.left(kPathBlockSize));
    qsizetype end = block.size();
    while (end > 0 && block.at(end - 1) == ' ')
        --end;
    const QString hostPath = QString::fromLatin1(block.left(end));
    const QString path = localPath(c, hostPath);
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        c.status = 403;
        answerRefused(c, hostPath);
        return;
    }
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        c.status = 404;
        answerNoEntry(c, hostPath);
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(c.requestBody.mid(kPathBlockSize)) < 0 || !file.commit()) {
        c.status = 500;
        c.answer.setProgramError(QStringLiteral("CPFA0A7"), QStringLiteral("The object cannot be written."));
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
}

// GET ACTION=GETIFSOBJ&IFSOBJNAME=&DELOBJ=YES|NO&ZIP=Y|D|N
void getObject(ActionContext& c)
{
    const QString hostPath = c.param(QStringLiteral("IFSOBJNAME"));
    const QString path = existingLocalPath(c, hostPath);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        c.answer.setProgramError(QStringLiteral("CPFA0AA"), QStringLiteral("Object %1 cannot be read.").arg(hostPath));
        return;
    }
    c.body = file.readAll();
    file.close();
    c.rawBody = true;
    c.entryName = info.fileName();
    const QString zip = c.param(QStringLiteral("ZIP"));
    c.packing = zip == QLatin1String("Y")   ? Packing::ZippedObject
                : zip == QLatin1String("D") ? Packing::DeflatedObject
                                            : Packing::BinaryObject;
    if (c.param(QStringLiteral("DELOBJ")) == QLatin1String("YES"))
        QFile::remove(path);
}

// GET ACTION=GETIFSOINFO&IFSOBJNAME=
void getObjectInfo(ActionContext& c)
{
    const QString hostPath = c.param(QStringLiteral("IFSOBJNAME"));
    const QString path = existingLocalPath(c, hostPath);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QDateTime born = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setHeader(QStringLiteral("FULLNAME"), hostPath);
    c.answer.setHeader(QStringLiteral("CTIME"), QString::number(born.toSecsSinceEpoch()));
    c.answer.setHeader(QStringLiteral("MTIME"), QString::number(info.lastModified().toSecsSinceEpoch()));
    c.answer.setHeader(QStringLiteral("ATIME"), QString::number(info.lastRead().toSecsSinceEpoch()));
    c.answer.setHeader(QStringLiteral("SIZE"), QString::number(info.isDir() ? 0 : info.size()));
    c.answer.setHeader(QStringLiteral("ATTRIBUTE"), info.isDir() ? QStringLiteral("D") : QStringLiteral("F"));
}

// The entries of a folder as the directory list program writes them.
QByteArray listingXml(const ActionContext& c, const QString& hostPath, const QString& path)
{
    QByteArray xml = "<QVDIRLST PATH=\"" + AnswerDocument::escape(hostPath) + "\">";
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& e : entries) {
        if (e.isSymLink())
            continue;
        xml += "<ENTRY Name=\"" + AnswerDocument::escape(e.fileName()) + "\" Type=\"" + (e.isDir() ? "D" : "F")
               + "\" Size=\"" + QByteArray::number(e.isDir() ? 0 : e.size()) + "\" LastModified=\""
               + QByteArray::number(e.lastModified().toSecsSinceEpoch()) + "\" User=\""
               + AnswerDocument::escape(c.user) + "\"/>";
    }
    return xml + "</QVDIRLST>";
}

// POST GETDIRFL with PATH: a file is sent as it is stored (a directory
// file may be host-coded XML), a folder as its listing.
void getDirectoryFile(ActionContext& c)
{
    const QString hostPath = c.param(QStringLiteral("PATH"));
    // The applet folder lives beside the IFS (it is served over plain
    // HTTP as well): its listing names the files it holds.
    QString folder = hostPath;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (c.data && folder.compare(QLatin1String("/quovane400/applet"), Qt::CaseInsensitive) == 0
        && answerFileListing(c, QStringLiteral("/quovane400/applet"), c.data->appletFolder()))
        return;
    const QString path = existingLocalPath(c, hostPath, true);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (answerStylesListing(c, hostPath, path) || answerHelpFolderListing(c, hostPath, path))
        return;
    // The root certificates the client may take: listed as full host paths.
    if (folder.compare(QLatin1String("/quovane400/RootCA"), Qt::CaseInsensitive) == 0
        && answerFileListing(c, QStringLiteral("/quovane400/RootCA"), path))
        return;
    if (info.isDir()) {
        c.rawBody = true;
        c.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + listingXml(c, hostPath, path);
        c.packing = Packing::BinaryObject;
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        answerRefused(c, hostPath);
        return;
    }
    c.rawBody = true;
    c.body = file.readAll();
    c.packing = Packing::BinaryObject;
}

// POST RMIFSOBJ with IFSOBJNAME.
void removeObject(ActionContext& c)
{
    const QString hostPath = c.param(QStringLiteral("IFSOBJNAME"));
    const QString path = localPath(c, hostPath);
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        answerRefused(c, hostPath);
        return;
    }
    if (!QFileInfo::exists(path)) {
        answerNoEntry(c, hostPath);
        return;
    }
    if (!QFile::remove(path)) {
        c.answer.setProgramError(QStringLiteral("CPFA0A1"), QStringLiteral("Object %1 not removed.").arg(hostPath));
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
}

// POST RMVIFSPATH with IFSPATH: the folder and everything in it.
void removePath(ActionContext& c)
{
    const QString hostPath = c.param(QStringLiteral("IFSPATH"));
    const QString path = existingLocalPath(c, hostPath);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // removeRecursively does not follow links; the path itself was checked.
    const bool removed = info.isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed) {
        c.answer.setProgramError(QStringLiteral("CPFA0A1"), QStringLiteral("Path %1 not removed.").arg(hostPath));
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
}

// POST CHKIFSPATH with IFSPATH: makes sure the folder exists.
void checkPath(ActionContext& c)
{
    const QString hostPath = c.param(QStringLiteral("IFSPATH"));
    const QString path = localPath(c, hostPath, true);
    if (path.isEmpty() || (QFileInfo::exists(path) && !QFileInfo(path).isDir()) || !QDir().mkpath(path)) {
        answerRefused(c, hostPath);
        return;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
}

// The base name of an object name, whatever separators it was written with.
QString baseName(const QString& objectName)
{
    QString name = objectName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// POST GETGOBJ with OBJNAME (and QVDSPFLIB): the host address of a named
// object. The demo keeps its named objects in /QUOVANE400/OBJECTS; an
// unknown name answers STATUS -1 without OBJURL.
void getObjectAddress(ActionContext& c)
{
    const QString name = baseName(c.param(QStringLiteral("OBJNAME")));
    const QString hostPath = QStringLiteral("/QUOVANE400/OBJECTS/") + name;
    const QString path = name.isEmpty() ? QString() : localPath(c, hostPath);
    c.answer.setAction(QLatin1String(action::Proceed));
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        c.answer.setHeader(QStringLiteral("OBJURL"), hostPath);
        c.answer.setHeader(QStringLiteral("STATUS"), QStringLiteral("0"));
    } else {
        c.answer.setHeader(QStringLiteral("STATUS"), QStringLiteral("-1"));
    }
}

// POST GETDOCLNK with XKEYUN: the document link of a record, as the host's
// document-link program writes it. The demo's link names the manual of
// /QUOVANE400/OBJECTS as its original and a public PDF beside it; each
// stored version says whether its file is on the IFS.
void documentLinkAnswer(ActionContext& c, const QString& key);

void getDocumentLink(ActionContext& c)
{
    const QString key = c.param(QStringLiteral("XKEYUN"));
    if (key.isEmpty()) {
        answerNoEntry(c, QStringLiteral("XKEYUN"));
        return;
    }
    documentLinkAnswer(c, key);
}

void documentLinkAnswer(ActionContext& c, const QString& key)
{
    const auto element = [](const char* name, const QString& text) {
        return "<" + QByteArray(name) + ">" + AnswerDocument::escape(text) + "</" + QByteArray(name) + ">";
    };
    const auto stored = [&c](const char* name, const QString& hostPath) {
        const QString path = localPath(c, hostPath);
        const bool exists = !path.isEmpty() && QFileInfo(path).isFile();
        return "<" + QByteArray(name) + " file_exist=\"" + (exists ? "Y" : "N") + "\">"
               + AnswerDocument::escape(hostPath) + "</" + QByteArray(name) + ">";
    };
    const QString original = QStringLiteral("/QUOVANE400/OBJECTS/MANUALE.PDF");
    const QString publicPdf = QStringLiteral("/QUOVANE400/OBJECTS/PUBBLICO/MANUALE.PDF");
    const bool publicExists = QFileInfo(localPath(c, publicPdf)).isFile();
    QByteArray data = "<LINKS>" + element("XKEYUN", key) + element("XCLSDO", QStringLiteral("MANUALI"))
                      + element("XDSLNK", QStringLiteral("Manuale dimostrativo")) + element("XUSERI", c.user)
                      + "</LINKS>";
    data += "<LINKDOCCLASS>" + element("XCLSDO", QStringLiteral("MANUALI"))
            + element("XCLSDS", QStringLiteral("Manuali")) + element("XP1LNK", QStringLiteral("/QUOVANE400/OBJECTS"))
            + "</LINKDOCCLASS>";
    data += "<LINKPATHS>" + stored("ORIGINAL_PATH", original) + stored("PUBLIC_PDF_PATH", publicPdf) + "</LINKPATHS>";
    data += "<LINKAUTH>" + element("XLKDDE", QStringLiteral("S")) + element("XLKAFI", QStringLiteral("N"))
            + "</LINKAUTH>";
    data += element("REQUESTEDPATH", original) + element("PUBLICPATH", publicPdf)
            + element("PUBLICEXIST", publicExists ? QStringLiteral("1") : QStringLiteral("0"))
            + element("ISPUBLICPATH", QStringLiteral("0"));
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setDataXml(data);
}

// The command program with COMMAND: the simulator runs only
// "CALL QVGDIRLST PARM('<path>')" (apostrophes doubled inside the literal).
} // namespace

bool answerDocumentLinkDetails(ActionContext& c, const QString& command)
{
    ClCall call;
    QString error;
    if (!parseClCall(command, &call, &error) || call.program.section(QLatin1Char('/'), -1) != QLatin1String("QVATTDTL"))
        return false;
    setLogNote(command);
    if (call.parameters.size() != 3 || call.parameters.at(1).trimmed().isEmpty()) {
        answerNoEntry(c, QStringLiteral("QVATTDTL"));
        return true;
    }
    documentLinkAnswer(c, call.parameters.at(1).trimmed());
    return true;
}

bool answerDirectoryListing(ActionContext& c, const QString& command)
{
    static const QRegularExpression call(
        QStringLiteral(R"(^\s*CALL\s+(?:PGM\()?QVGDIRLST\)?\s+PARM\('((?:[^']|'')*)'\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = call.match(command);
    if (!m.hasMatch())
        return false;
    QString hostPath = m.captured(1);
    hostPath.replace(QStringLiteral("''"), QStringLiteral("'"));
    const QString path = localPath(c, hostPath, true);
    if (path.isEmpty()) {
        answerRefused(c, hostPath);
        return true;
    }
    if (!QFileInfo(path).isDir()) {
        answerNoEntry(c, hostPath);
        return true;
    }
    c.answer.setAction(QLatin1String(action::Proceed));
    c.answer.setDataXml(listingXml(c, hostPath, path));
    return true;
}

bool serveServerImage(const SimData& data, const QString& requestPath, QByteArray* body, QByteArray* location)
{
    // The HTTP server shows the IFS folder /QUOVANE400/IMAGES; a picture
    // that has moved leaves "<name>.moved" holding its new address.
    const QString path = localPathUnder(ifsRootOf(data), requestPath, false);
    if (path.isEmpty())
        return false;
    QFile moved(path + QStringLiteral(".moved"));
    if (moved.open(QIODevice::ReadOnly)) {
        *location = moved.readAll().trimmed();
        body->clear();
        return true;
    }
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    *body = file.readAll();
    location->clear();
    return true;
}

namespace {

bool serveFileUnder(const QString& root, const QString& requestPath, QByteArray* body, QByteArray* contentType)
{
    const QString path = localPathUnder(root, requestPath, false);
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    *body = file.readAll();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        *contentType = "text/html; charset=utf-8";
    else if (suffix == QLatin1String("mht"))
        *contentType = "multipart/related";
    else if (suffix == QLatin1String("png"))
        *contentType = "image/png";
    else if (suffix == QLatin1String("pdf"))
        *contentType = "application/pdf";
    else if (suffix == QLatin1String("gif") || (suffix.isEmpty() && body->startsWith("GIF8")))
        *contentType = "image/gif"; // a spool file's picture has no extension
    else
        *contentType = "application/octet-stream";
    return true;
}

} // namespace

bool serveServerDocument(const SimData& data, const QString& requestPath, QByteArray* body, QByteArray* contentType)
{
    return serveFileUnder(ifsRootOf(data), requestPath, body, contentType);
}

bool serveHttpRootFile(const SimData& data, const QString& requestPath, QByteArray* body, QByteArray* contentType)
{
    const QString root = QDir(data.folder()).filePath(QStringLiteral("http"));
    return QFileInfo(root).isDir() && serveFileUnder(root, requestPath, body, contentType);
}

QString ifsLocalPath(const ActionContext& c, const QString& hostPath)
{
    return localPath(c, hostPath);
}

QString ifsRootFolder(const ActionContext& c)
{
    return ifsRoot(c);
}


void setIfsRoot(const QString& folder)
{
    ifsRootOverride() = folder;
}

void registerIfsActions(ActionTable& t)
{
    t.add(program::Display, kUploadAction, upload);
    t.add(program::Display, QStringLiteral("GETIFSOBJ"), getObject);
    t.add(program::Display, QStringLiteral("GETIFSOINFO"), getObjectInfo);
    t.add(program::Display, QStringLiteral("GETDIRFL"), getDirectoryFile);
    t.add(program::Display, QStringLiteral("RMIFSOBJ"), removeObject);
    t.add(program::Display, QStringLiteral("RMVIFSPATH"), removePath);
    t.add(program::Display, QStringLiteral("CHKIFSPATH"), checkPath);
    t.add(program::Display, QStringLiteral("GETGOBJ"), getObjectAddress);
    t.add(program::Display, QStringLiteral("GETDOCLNK"), getDocumentLink);
}

} // namespace qvsim
