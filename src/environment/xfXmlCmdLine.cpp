/*
 * Covers both ends of handing a command line over in an XML file. The caller's side builds the
 * tree in xfXmlCmdLine and saves it; the called program's side goes through xfTakeCommandLineFile,
 * which finds the path, checks ownership and access, reads the values and deletes the file. The
 * access check comes before the read, so a file that fails it is never parsed.
 */
#include "environment/xfXmlCmdLine.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

int xfXmlCmdLine::CreateDocument()
{
    // The reset frees the old tree. m_root and m_arguments point into it without owning it, so
    // they are cleared before any step that can fail.
    m_document.reset(xfXmlNewDocument());
    m_root = nullptr;
    m_arguments = nullptr;
    if (!m_document)
        return 0;
    m_root = xfXmlNewDocNode(m_document.get(), nullptr, "QVCMDLINE", nullptr);
    if (!m_root) {
        m_document.reset();
        return 0;
    }
    // The document frees only nodes linked into its tree, so the root has to be attached before
    // anything is hung below it.
    xmlDocSetRootElement(m_document.get(), m_root);
    m_arguments = xfXmlNewTextChild(m_root, nullptr, "QVARGS", QString(QLatin1String("")));
    return m_arguments ? 1 : 0;
}

void xfXmlCmdLine::AddArgument(const QString& name, const QString& value)
{
    if (!m_arguments)
        return;
    xmlNodePtr arg = xfXmlNewTextChild(m_arguments, nullptr, "QVARG", value);
    if (arg)
        xfXmlSetPropW(arg, "N", name);
}

void xfXmlCmdLine::AddArgumentA(const char* name, const QString& value)
{
    AddArgument(QString::fromLatin1(name), value);
}

int xfXmlCmdLine::SaveToFile(const QString& path)
{
    if (!m_document)
        return 0;
    return xfXmlSaveFile(path, m_document.get()) > 0 ? 1 : 0;
}

namespace {

bool ownedPrivately(const struct stat& st)
{
    // Mode 0600 passes because 0600 & 077 is 0; 0640 leaves 040 and fails.
    return st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

bool xfIsPrivateFolder(const QString& path)
{
    struct stat folder {};
    // lstat describes a link itself and not its target, so a link to a private folder is no
    // directory here and is refused.
    return ::lstat(QFile::encodeName(path).constData(), &folder) == 0 && S_ISDIR(folder.st_mode)
        && ownedPrivately(folder);
}

bool xfIsPrivateCommandFile(const QString& path)
{
    struct stat file {};
    // The file is opened later by its name, so its folder must be closed to others too, or the
    // file could be replaced between this check and the read.
    return ::lstat(QFile::encodeName(path).constData(), &file) == 0 && S_ISREG(file.st_mode)
        && ownedPrivately(file) && xfIsPrivateFolder(QFileInfo(path).absolutePath());
}

bool xfReadCommandLineFile(const QString& path, QHash<QString, QString>& values)
{
    const std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlParseFile(path));
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root || xfXmlStrCmp(root->name, "QVCMDLINE") != 0)
        return false;
    for (const xmlNode* args = root->children; args; args = args->next) {
        if (args->type != XML_ELEMENT_NODE || xfXmlStrCmp(args->name, "QVARGS") != 0)
            continue;
        // insert replaces an earlier value, so the last QVARG of a name wins. The hash is not
        // emptied first: entries under other names stay.
        for (const xmlNode* arg = args->children; arg; arg = arg->next)
            if (arg->type == XML_ELEMENT_NODE && xfXmlStrCmp(arg->name, "QVARG") == 0)
                values.insert(xfXmlGetPropW(arg, "N"), xfXmlNodeGetContentW(arg));
    }
    return true;
}

bool xfTakeCommandLineFile(const QStringList& arguments, const char* program, const char* what,
                           QHash<QString, QString>& values)
{
    QString file;
    // The search runs to the end, so the last "/F" argument counts: "/Fcmd.xml" gives "cmd.xml",
    // while a bare "/F" gives an empty name and the usage text.
    for (const QString& arg : arguments.mid(1))
        if (arg.startsWith(QLatin1String("/F")))
            file = arg.mid(2);
    if (file.isEmpty()) {
        std::fprintf(stderr, "usage: %s /F<%s>\n", program, what);
        return false;
    }
    if (!xfIsPrivateCommandFile(file)) {
        std::fprintf(stderr, "%s: the %s must be a private regular file of the user\n", program, what);
        return false;
    }
    const bool read = xfReadCommandLineFile(file, values);
    // Removed whether or not it could be parsed; a file refused by the check above stays where it
    // is.
    QFile::remove(file);
    if (!read)
        std::fprintf(stderr, "%s: the %s cannot be read\n", program, what);
    return read;
}
