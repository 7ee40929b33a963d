#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;
class xfFieldModel;

// The save dialog of a field's linked file, behind an interface that tests
// answer (the client's is a QFileDialog).
class xfFieldFileServices
{
public:
    virtual ~xfFieldFileServices() = default;
    // The path the user chose to save `name` to, starting in `folder`
    // (`extension` is the default suffix); empty when cancelled.
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& name,
                                 const QString& extension);
};
xfFieldFileServices& xfGetFieldFileServices();
// Null restores the client's own dialog.
void xfSetFieldFileServices(xfFieldFileServices* services);

// The local file a field's link gives: the copy fetched into the objects
// cache (`fetched`: removed once it has served), for links of kind 1 only.
struct xfLinkedFile
{
    QString path;
    bool fetched = false;
};
// Resolves `link` with the display file's `library`. False (nothing to
// save or send) when the link is of another kind or gives no local file:
// a link's text is never taken as a local path.
bool xfResolveLinkedFile(const QString& link, const QString& library, xfLinkedFile& out);
// Removes the fetched copies of `files`; a file that is not a fetched copy
// is never touched.
void xfRemoveFetchedFiles(const std::vector<xfLinkedFile>& files);

// Saves `files` where the user chooses: the save dialog opens for the first
// one in the user's documents folder; a single file is copied to the chosen
// path, several into the chosen folder under their own base names. An
// existing target is replaced only after message 57383 is answered OK.
// The fetched copies are removed afterwards. The number of files copied.
int xfSaveLinkedFiles(QWidget* parent, const std::vector<xfLinkedFile>& files);

// Sends the files the `links` give by mail: each link that resolves joins
// a private list file ("@MA", 0600) handed to the mail agent; each one
// that does not shows message 57381. Without a line, or when the agent did
// not take it, the list file is removed. 1 when the agent was started.
int xfMailLinkedFiles(const QStringList& links, const QString& library);

// The name of the file a path ends in, "" when it names none that may be
// written into a folder ("", ".", "..").
QString xfSafeBaseName(const QString& path);

// The link of `field` in subfile record `row` (-1 outside a subfile):
// attribute 2202's text (the value of the field it names in that record,
// else the text itself), else the value of the record's `cell` of the
// field (of `field` itself without one).
QString xfFieldLinkText(xfFieldModel* field, int row, xfFieldModel* cell = nullptr);
// Message 57382: a link that gives no file to save.
void xfReportUnsavableLink();
