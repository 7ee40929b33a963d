#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class xfAttachmentsDialog;
class xfExitOptionsDialog;
class xfPinDialog;
class xfPrintBoxSelectDialog;
class xfScanDialog;
class xfJobModel;
class xfQuovane400ResponseEx;
class xfQuovane400Session;

// What the attachments dialog asks of the desktop and of the user outside
// its own controls: running itself and the exit choice modally, the file
// dialogs of Browse and Save As. Tests install one that answers without a
// modal loop.
class xfAttachmentsServices
{
public:
    virtual ~xfAttachmentsServices() = default;
    virtual int RunAttachments(xfAttachmentsDialog& dialog);
    virtual int RunExitOptions(xfExitOptionsDialog& dialog);
    // The signing PIN; QDialog::Accepted when the user pressed OK.
    virtual int RunPinDialog(xfPinDialog& dialog);
    // The print box; QDialog::Accepted when a document was chosen.
    virtual int RunPrintBox(xfPrintBoxSelectDialog& dialog);
    // The scanner; QDialog::Accepted with OK.
    virtual int RunScanner(xfScanDialog& dialog);
    // A file received from the gateway, opened for the user.
    virtual void OpenReceivedFile(const QString& path);
    // The folder stored versions are saved to; empty when cancelled.
    virtual QString SelectDestinationFolder(QWidget* parent);
    // Shows a folder to the user.
    virtual void OpenFolder(const QString& folder);
    // The document-link details; QDialog::Accepted or Rejected.
    virtual int RunDocLinkDetails(class xfDocLinkDetailsDialog& dialog);
    // The file to attach; empty when cancelled.
    virtual QString OpenFile(QWidget* parent, const QString& title);
    // Where to save a copy (starting in `suggested`); empty when cancelled.
    virtual QString SaveFile(QWidget* parent, const QString& title, const QString& suggested);
};
xfAttachmentsServices& xfGetAttachmentsServices();
void xfSetAttachmentsServices(xfAttachmentsServices* services);

// The template list a new document is made from: the index of the chosen
// model among `models`, negative when cancelled. The client installs the
// help's template list; without one nothing is chosen (-1).
class xfTemplateChooser
{
public:
    virtual ~xfTemplateChooser() = default;
    virtual int Choose(QWidget* parent, const QStringList& models);
};
xfTemplateChooser& xfGetTemplateChooser();
void xfSetTemplateChooser(xfTemplateChooser* chooser);

// The names the attachments use: the display file the dialog stands for,
// the host's link programs and tables. Settings of "SezioneApplicazioni";
// a value that is not an IBM i name gives the default.
namespace xfAttachmentNames {
QString DisplayFile();
QString Library();
QString ClassListProgram();
QString RevisionProgram();
QString DataSourceProgram();
QString AfterExchangeProgram();
QString DeletionProgram();
QString DetailsProgram();
QString SecondDeletionProgram();
QString ClassTable();     // "LIB/FILE"
QString TemplateTable();  // "LIB/FILE"
QString DataSourceTable(); // "LIB/FILE"
} // namespace xfAttachmentNames

// True when an answer's display file is the attachment display file.
bool xfIsAttachmentDisplayFile(const QString& displayFileName);

// Both roads that meet the attachment display file (a new format of a
// running program, the first answer of a program) run the dialog over the
// job and the answer; when it ends the answer holds the host's next reply.
// 1 when the dialog ended on that reply, 0 when it ended without one (the
// answer then holds nothing to act on, never the screen that opened it).
int xfRunAttachmentsDialog(xfJobModel* job, xfQuovane400Session* session, xfQuovane400ResponseEx& answer,
                           QWidget* parent);
