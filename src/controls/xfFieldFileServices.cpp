/*
 * Saves or mails the files behind a field's links. xfFieldLinkText finds the link,
 * xfResolveLinkedFile turns it into a local file and notes whether that file is a fetched copy,
 * and the copies are then saved under a chosen name or listed for the mail agent. The fetched flag
 * decides what may be deleted afterwards. The file dialog sits behind a replaceable services
 * object, so the saving code does not depend on the dialog itself.
 */
#include "controls/xfFieldFileServices.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "queries/core/xfObjectURL.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

xfFieldFileServices g_defaultServices;
xfFieldFileServices* g_services = nullptr;

// Whether `path` lies inside `folder` (both resolved).
bool inside(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString dir = QFileInfo(path).absoluteDir().canonicalPath();
    const QString root = QDir(folder).canonicalPath();
    // The added slash keeps a sibling out: /tmp/cache2 starts with /tmp/cache but is not inside
    // it. canonicalPath is empty for a folder that does not exist, and an empty root answers
    // false, since every absolute path would begin with it.
    return !root.isEmpty() && (dir == root || dir.startsWith(root + QLatin1Char('/')));
}

} // namespace

QString xfFieldFileServices::SaveFileName(QWidget* parent, const QString& title, const QString& folder,
                                          const QString& name, const QString& extension)
{
    QFileDialog dialog(parent, title, QDir(folder).filePath(name), QStringLiteral("Tutti i files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The question before replacing a file is ours (57383).
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Added by the dialog when the typed name has no suffix.
    dialog.setDefaultSuffix(extension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

xfFieldFileServices& xfGetFieldFileServices()
{
    return g_services ? *g_services : g_defaultServices;
}

void xfSetFieldFileServices(xfFieldFileServices* services)
{
    g_services = services;
}

QString xfSafeBaseName(const QString& path)
{
    QString name = path;
    // Backslashes count as separators on every platform, so "C:\docs\a.pdf" gives "a.pdf". A path
    // ending in a separator gives an empty name, as do "." and "..", which would name a folder.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

bool xfResolveLinkedFile(const QString& link, const QString& library, xfLinkedFile& out)
{
    // Reset first, so a failed call leaves no path or flag from an earlier link.
    out = xfLinkedFile();
    if (link.isEmpty() || xfObjectURL::GetURLType(link) != xfObjectURL::kindHttp)
        return false;
    xfObjectURL url(link, library);
    url.LoadConnectionSettings();
    // Fetched through the gateway now, not later by the object broker: the
    // copy serves this operation only.
    url.m_httpFirst = 0;
    url.m_synchronisedImage = 1;
    QString path;
    int kind = 0;
    // Only the answer 3 together with an existing regular file counts as resolved.
    if (url.ResolveURL(link, path, kind) != 3 || path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    out.path = path;
    // Only a file inside the cache folder is marked as fetched; xfRemoveFetchedFiles leaves any
    // other file in place.
    out.fetched = inside(path, url.m_cacheFolder);
    return true;
}

void xfRemoveFetchedFiles(const std::vector<xfLinkedFile>& files)
{
    for (const xfLinkedFile& file : files)
        if (file.fetched)
            QFile::remove(file.path);
}

// Copies the files and answers how many were copied. It also disposes of the fetched ones, so the
// caller must not use them afterwards.
int xfSaveLinkedFiles(QWidget* parent, const std::vector<xfLinkedFile>& files)
{
    if (files.empty())
        return 0;
    const QString first = xfSafeBaseName(files.front().path);
    QString extension;
    // The search starts at the second character, so a leading dot is no extension: "report.pdf"
    // gives "PDF", ".profile" gives none.
    if (first.indexOf(QLatin1Char('.'), 1) > 0)
        extension = first.mid(first.lastIndexOf(QLatin1Char('.')) + 1).toUpper();
    QString title = xfLoadResourceString(58134, "Save As");
    title.remove(QLatin1Char('&'));
    // The user's documents folder; without one the home folder, never the
    // folder the program happens to run in.
    QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString chosen = xfGetFieldFileServices().SaveFileName(parent, title, start, first, extension);
    int copied = 0;
    if (!chosen.isEmpty()) {
        const QFileInfo target(chosen);
        // With several files the choice only settles the folder: a chosen folder is used itself,
        // otherwise the one that holds the chosen name. Each file then keeps its own base name.
        const QString folder = files.size() > 1 && target.isDir() ? target.absoluteFilePath() : target.absolutePath();
        for (const xfLinkedFile& file : files) {
            QString path = chosen;
            if (files.size() > 1) {
                const QString name = xfSafeBaseName(file.path);
                if (name.isEmpty())
                    continue;
                path = QDir(folder).filePath(name);
                // A link in the folder would write the file somewhere else.
                if (QFileInfo(path).isSymLink())
                    continue;
            }
            // Asked for each clash; a refusal skips that file alone and the rest go on.
            if (QFileInfo::exists(path)
                && xfMessageBox(xfLoadResourceString(57383, "Il file esiste già: sovrascriverlo?"), xfMbOkCancel | xfMbIconQuestion)
                       != xfIdOk)
                continue;
            if (xfCopyFile(file.path, path))
                ++copied;
        }
    }
    // Reached after a cancelled dialog too, so the fetched copies do not stay behind.
    xfRemoveFetchedFiles(files);
    return copied;
}

int xfMailLinkedFiles(const QStringList& links, const QString& library)
{
    QString listFile;
    xfGetTempFileName(listFile, QStringLiteral("@MA"));
    if (listFile.isEmpty())
        return 0;
    QFile list(listFile);
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QFile::remove(listFile);
        return 0;
    }
    // Access is narrowed to the owner before the first path is written.
    list.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    int lines = 0;
    for (const QString& link : links) {
        xfLinkedFile file;
        if (!xfResolveLinkedFile(link, library, file)) {
            // A bad link is reported and skipped; the other links are still sent.
            xfMessageBox(xfLoadResourceString(57381, "Impossibile spedire il file: link non valido."), xfMbOk | xfMbIconInformation);
            continue;
        }
        list.write(file.path.toUtf8() + '\n');
        ++lines;
    }
    // Closing writes out the buffered lines, which must be on disk before the agent gets the
    // file's name.
    list.close();
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    // When the agent starts, the list file is left for it. With no valid link, no environment or a
    // failed start it is deleted below.
    if (lines > 0 && ui && ui->StartMailAgent(listFile))
        return 1;
    QFile::remove(listFile);
    return 0;
}

// Looks in order at the value attribute 2202 refers to for this row, the value part of its rule,
// and, without that attribute, the text of the cell or else of the field. An attribute with an
// empty value does not fall back to the field's text.
QString xfFieldLinkText(xfFieldModel* field, int row, xfFieldModel* cell)
{
    if (!field)
        return QString();
    if (const xfAttribute* link = field->FindAttribute(2202)) {
        QString referenced;
        if (field->GetReferencedValue(referenced, row))
            return referenced.trimmed();
        QString condition, value, event;
        link->SplitRule(condition, value, event);
        return value.trimmed();
    }
    return (cell ? cell : field)->GetValue().trimmed();
}

void xfReportUnsavableLink()
{
    xfMessageBox(xfLoadResourceString(57382, "Impossibile salvare il file: link non valido."), xfMbOk | xfMbIconInformation);
}
