/*
 * Puts the attachment dialogs on screen, opens files and folders on the desktop, and resolves the
 * host names that attachments use. Code that needs one of these steps gets the current services
 * object from a getter, which returns the installed replacement or, without one, a built-in object
 * that runs real modal dialogs. The template chooser follows the same pattern, but its built-in
 * version chooses nothing. Host programs, tables and the display file are looked up through
 * settings with defaults. The entry point at the end builds the attachments dialog, runs it
 * through the services and reports whether the host answered.
 */
#include "attachments/xfAttachmentsServices.h"
#include "attachments/xfDocLinkDetailsDialog.h"
#include "attachments/xfPinDialog.h"
#include "attachments/xfPrintBoxSelectDialog.h"
#include "attachments/xfScanDialog.h"

#include "attachments/xfAttachmentsDialog.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "foundation/xfDesktopOpenPolicy.h"
#include "host/xfQuovane400ResponseEx.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfShellExecute.h"
#include "queries/core/xfObjectURL.h"

#include <QFileInfo>

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace {

// Not owned: the setter only stores the pointer, so whoever installs an object keeps it alive
// until another one, or null, is set.
xfAttachmentsServices* g_services = nullptr;
xfTemplateChooser* g_chooser = nullptr;

// A name of the applications section; one that is not an IBM i name (a
// host program, a library, a table) gives the default.
QString nameSetting(const char* key, const char* def)
{
    return xfGetIbmiNameSetting(key, def);
}

// Gives "LIBRARY/TABLE", the slash form of a qualified IBM i name. Each half falls back to its own
// default, so a bad table name still keeps the configured library.
QString table(const char* key, const char* def)
{
    return xfAttachmentNames::Library() + QLatin1Char('/') + nameSetting(key, def);
}

} // namespace

// Blocks in the dialog's own event loop until it closes. The code returned is that of exec(), not
// the host's answer, which the dialog keeps itself.
int xfAttachmentsServices::RunAttachments(xfAttachmentsDialog& dialog)
{
    return dialog.exec();
}

int xfAttachmentsServices::RunExitOptions(xfExitOptionsDialog& dialog)
{
    return dialog.exec();
}

// The path is traced before the empty check, so a receipt without a file still leaves a line in
// the trace.
void xfAttachmentsServices::OpenReceivedFile(const QString& path)
{
    xfTrace(QStringLiteral("received %1").arg(path));
    if (path.isEmpty())
        return;
    // Signed documents, stamps and mails go to their viewers as every
    // received file does; anything else opens in the desktop's program for
    // its type, through the one desktop-open policy (a program never runs).
    const QString extension = QFileInfo(path).suffix().toLower();
    // Lower case, to match the suffix as lowered above. Only the part after the last dot counts:
    // "offer.pdf.P7M" gives "p7m" and goes to the viewer.
    static const QStringList kViewed{QStringLiteral("p7m"), QStringLiteral("tsr"), QStringLiteral("qvm"),
                                     QStringLiteral("eml")};
    if (kViewed.contains(extension)) {
        xfObjectURL received(path, QString());
        received.LoadConnectionSettings();
        received.m_resolvedAddress = path;
        // When the environment does not take the file, control falls through to the desktop's
        // program below, as for any other type.
        if (xfGetUIEnvironment()->OpenReceivedFile(received))
            return;
    }
    xfShellExecute(nullptr, QStringLiteral("open"), path, QString(), QString(), 1);
}

// Empty when the user cancels.
QString xfAttachmentsServices::SelectDestinationFolder(QWidget* parent)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Select Destination Folder"));
}

void xfAttachmentsServices::OpenFolder(const QString& folder)
{
    // The desktop-open policy of every other road: a folder passes, a
    // program never.
    const QUrl url = xfDesktopOpenUrl(folder);
    // A folder the policy turns down, or one that is not a local address, is dropped without a
    // message.
    if (url.isValid() && url.isLocalFile())
        QDesktopServices::openUrl(url);
}

int xfAttachmentsServices::RunDocLinkDetails(xfDocLinkDetailsDialog& dialog)
{
    return dialog.exec();
}

int xfAttachmentsServices::RunScanner(xfScanDialog& dialog)
{
    return dialog.exec();
}

int xfAttachmentsServices::RunPrintBox(xfPrintBoxSelectDialog& dialog)
{
    return dialog.exec();
}

int xfAttachmentsServices::RunPinDialog(xfPinDialog& dialog)
{
    return dialog.exec();
}

QString xfAttachmentsServices::OpenFile(QWidget* parent, const QString& title)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), QStringLiteral("Tutti i files (*)"));
}

// Picking an existing file raises no question here, so the caller has to deal with overwriting.
// Cancelling gives an empty string.
QString xfAttachmentsServices::SaveFile(QWidget* parent, const QString& title, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, title, suggested, QStringLiteral("Tutti i files (*)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

xfAttachmentsServices& xfGetAttachmentsServices()
{
    static xfAttachmentsServices modal;
    return g_services ? *g_services : modal;
}

// Null brings the built-in modal services back.
void xfSetAttachmentsServices(xfAttachmentsServices* services)
{
    g_services = services;
}

// -1 is no index into the list, so it stands for no choice.
int xfTemplateChooser::Choose(QWidget*, const QStringList&)
{
    return -1;
}

xfTemplateChooser& xfGetTemplateChooser()
{
    static xfTemplateChooser none;
    return g_chooser ? *g_chooser : none;
}

void xfSetTemplateChooser(xfTemplateChooser* chooser)
{
    g_chooser = chooser;
}

namespace xfAttachmentNames {
using namespace xfSettings;
QString DisplayFile() { return nameSetting(kAttachmentDisplayFile, kAttachmentDisplayFileDefault); }
QString Library() { return nameSetting(kAttachmentLibrary, kAttachmentLibraryDefault); }
QString ClassListProgram() { return nameSetting(kAttachmentClassListProgram, kAttachmentClassListProgramDefault); }
QString RevisionProgram() { return nameSetting(kAttachmentRevisionProgram, kAttachmentRevisionProgramDefault); }
QString DataSourceProgram() { return nameSetting(kAttachmentDataSourceProgram, kAttachmentDataSourceProgramDefault); }
QString AfterExchangeProgram()
{
    return nameSetting(kAttachmentAfterExchangeProgram, kAttachmentAfterExchangeProgramDefault);
}
QString DetailsProgram() { return nameSetting(kAttachmentDetailsProgram, kAttachmentDetailsProgramDefault); }
QString DeletionProgram() { return nameSetting(kAttachmentDeletionProgram, kAttachmentDeletionProgramDefault); }
QString SecondDeletionProgram()
{
    return nameSetting(kAttachmentSecondDeletionProgram, kAttachmentSecondDeletionProgramDefault);
}
QString ClassTable() { return table(kAttachmentClassTable, kAttachmentClassTableDefault); }
QString TemplateTable() { return table(kAttachmentTemplateTable, kAttachmentTemplateTableDefault); }
QString DataSourceTable() { return table(kAttachmentDataSourceTable, kAttachmentDataSourceTableDefault); }
} // namespace xfAttachmentNames

// Blanks around the given name and differences of case are ignored: " abcd " matches a configured
// "ABCD". An empty name is refused before the setting is read.
bool xfIsAttachmentDisplayFile(const QString& displayFileName)
{
    const QString name = displayFileName.trimmed();
    return !name.isEmpty() && name.compare(xfAttachmentNames::DisplayFile(), Qt::CaseInsensitive) == 0;
}

// Returns 1 when the dialog ended on a host answer, which is then in the caller's answer object,
// and 0 otherwise. The result of the run itself is ignored. The dialog lives on this stack frame,
// so a replacement service must not keep a reference to it after returning.
int xfRunAttachmentsDialog(xfJobModel* job, xfQuovane400Session* session, xfQuovane400ResponseEx& answer,
                           QWidget* parent)
{
    xfAttachmentsDialog dialog(job, session, &answer, parent);
    xfGetAttachmentsServices().RunAttachments(dialog);
    return dialog.Answered() ? 1 : 0;
}
