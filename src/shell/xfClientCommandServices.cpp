/*
 * Carries out frame and pop-up commands by handing each to the part of the client that does the
 * work, such as the UI environment, a modal dialog, the language support or the active session
 * job. xfInstallClientCommandServices registers one object of each kind, through which the methods
 * are reached. Offers tells which commands have something behind them at the moment of asking.
 * Methods that run a dialog here and return its answer write their reference parameters only after
 * it was accepted. A recorded synchronisation is kept in the environment's m_currentSync, which
 * the last three methods read or change.
 */
#include "shell/xfClientCommandServices.h"

#include "queries/xfQueryDoc.h"
#include "controls/xfFieldController.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfCacheManagementDlg.h"
#include "environment/ui/xfConfigurationDlg.h"
#include "environment/xfLanguageSupport.h"
#include "foundation/xfResourceStrings.h"
#include "environment/ui/xfShellExecute.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfSyncRecording.h"
#include "model/xfFormatModel.h"
#include "help/xfHelpPropertiesDialog.h"
#include "queries/core/xfJobModel.h"
#include "setup/xfPtfInstallerDialog.h"
#include "views/xfFormatViewport.h"
#include "views/xfWaitCursor.h"

#include <QActionGroup>
#include <QMenu>
#include "bars/xfDialogRunner.h"
#include "shell/core/xfTextSpeaker.h"
#include "shell/xfChgPwdDlg.h"
#include "shell/xfConnectionInfoDialog.h"
#include "shell/xfGenericCommandPromptDialog.h"
#include "shell/xfSflSettingsSaveDlg.h"
#include "shell/xfSyncCommandDlg.h"

// The fixed group is answered without a look at any state; the language menu needs the language
// support object, and the program commands are asked of the UI environment on each call, so their
// answer can change while the client runs. Command 9054 is thus true, 9073 only while the display
// loader can be started, and an id not listed is false.
bool xfClientFrameCommandServices::Offers(int command) const
{
    // A program's command is offered only where the program is there to
    // start: an item never stays enabled and silent.
    switch (command) {
    case 9053: // printer selection
    case 9229: // post-it notes
    case 9118: // help of the active job
    case 9136: // PTF installer
    case 9070: // configuration
    case 9101: // cache management
    case 9091: // query sessions
    case 9047: // command prompt
    case 9054: // connection information
    case 9117: // change password
    case 9266: // save a synchronisation
        return true;
    case 9134: return xfGetLanguageSupport() != nullptr;
    case 9055: return xfGetUIEnvironment()->CanStartProgram(xf400UIEnvironmentControl::HelpAgentProgram);
    case 9073: return xfGetUIEnvironment()->CanStartProgram(xf400UIEnvironmentControl::DisplayLoaderProgram);
    case 9074: return xfGetUIEnvironment()->CanStartProgram(xf400UIEnvironmentControl::UpdateProgram);
    case 9271: return xfGetUIEnvironment()->CanStartProgram(xf400UIEnvironmentControl::FileManagerProgram);
    default:
        return false;
    }
}

bool xfClientFrameCommandServices::PromptQuery(QWidget* parent, QString& text)
{
    return xfPromptQuery(parent, text);
}

void xfClientFrameCommandServices::StartDisplayLoader()
{
    xfGetUIEnvironment()->StartDisplayLoader();
}

void xfClientFrameCommandServices::StartUpdateProgram()
{
    xfGetUIEnvironment()->StartUpdateProgram(0);
}

void xfClientFrameCommandServices::SendToHelpAgent()
{
    xfGetUIEnvironment()->SendToHelpAgent(QString());
}

void xfClientFrameCommandServices::RunPrinterCommand()
{
    xfGetUIEnvironment()->RunPrinterCommand();
}

void xfClientFrameCommandServices::RunServiceCommand(int command)
{
    xfGetUIEnvironment()->RunServiceCommand(command);
}

void xfClientFrameCommandServices::RunPostItCommand()
{
    xfGetUIEnvironment()->RunPostItCommand();
}

void xfClientFrameCommandServices::StartFileManager()
{
    xfGetUIEnvironment()->StartFileManager();
}

void xfClientFrameCommandServices::StartNotificationAgent()
{
    xfGetUIEnvironment()->StartNotificationAgent();
}

void xfClientFrameCommandServices::OpenWithDesktop(const QString& target)
{
    xfShellExecute(nullptr, QString(), target, QString(), QString(), 1);
}

bool xfClientFrameCommandServices::RunPtfInstaller(QWidget* parent, QString& package, QString& command)
{
    return xfRunPtfInstaller(parent, package, command);
}

void xfClientFrameCommandServices::ShowHelpProperties(QWidget* parent)
{
    xfShowJobHelpProperties(parent);
}

void xfClientPopupServices::ShowHelpProperties(xfFormatViewport& viewport, xfFormatModel* format)
{
    xfShowHelpProperties(viewport.GetWindow(), format, format);
}

void xfClientPopupServices::OpenFormatHelp(xfFormatModel* format)
{
    xfOpenFormatHelp(format);
}

void xfClientPopupServices::SpeakText(const QString& text, bool repeat)
{
    xfSpeakText(text, repeat ? 1 : 0);
}

bool xfClientFrameCommandServices::RunInActiveJob(const QString& command)
{
    // The cast gives null both when no session is active and when the active job is of another
    // type; either way the result is false. A 0 from RunCommand counts as not run.
    auto* job = dynamic_cast<xfJobModel*>(xfGetEnvironment()->m_activeSessionJob);
    return job && job->RunCommand(command, 0) != 0;
}

xfClientFrameCommandServices& xfGetClientFrameCommandServices()
{
    // Made on the first call and kept until the process ends, so the address handed to
    // xfSetFrameCommandServices stays valid for later commands.
    static xfClientFrameCommandServices services;
    return services;
}

xfClientPopupServices& xfGetClientPopupServices()
{
    static xfClientPopupServices services;
    return services;
}

void xfInstallClientCommandServices()
{
    xfSetFrameCommandServices(&xfGetClientFrameCommandServices());
    xfSetPopupServices(&xfGetClientPopupServices());
    xfInstallHelpOpeners();
    // Field commands: context menus, command menus and the command-service
    // bar's buttons reach the fields through their controllers.
    xfInstallFieldController();
}

void xfClientFrameCommandServices::ShowConfiguration(QWidget* parent)
{
    xfConfigurationDlg dialog(parent);
    dialog.exec();
}

void xfClientFrameCommandServices::ShowCacheManagement(QWidget* parent)
{
    xfCacheManagementDlg dialog(parent);
    dialog.exec();
}

void xfClientFrameCommandServices::RefreshCommandList()
{
    xfCacheManagementDlg::RefreshCommandList();
}

void xfClientFrameCommandServices::FillLanguages(QMenu* menu)
{
    xfLanguageSupport* support = xfGetLanguageSupport();
    // Leaves the menu untouched when there is nothing to fill it from; otherwise items are added
    // after those it already holds.
    if (!menu || !support)
        return;
    // The gateway's list is asked for while the menu opens.
    xfWaitCursor wait;
    QString reload = xfLoadResourceString(xfLanguageSupport::kReloadCommand);
    if (reload.isEmpty())
        reload = QStringLiteral("Reload");
    QAction* item = menu->addAction(reload);
    // The id is kept twice: as the object name, which xfUpdateCommandActions parses back into a
    // number, and as the action's data.
    item->setObjectName(QString::number(xfLanguageSupport::kReloadCommand));
    item->setData(xfLanguageSupport::kReloadCommand);
    menu->addSeparator();
    // The menu owns the group, so both go together. Only the languages join it: checking one
    // unchecks the others, and the reload item stays outside.
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const xfLanguageSupport::MenuEntry& entry : support->BuildLanguageMenu()) {
        QAction* language = menu->addAction(entry.name);
        language->setObjectName(QString::number(entry.command));
        language->setData(entry.command);
        language->setCheckable(true);
        language->setChecked(entry.checked);
        group->addAction(language);
    }
}

void xfClientFrameCommandServices::SelectLanguage(int command)
{
    if (xfLanguageSupport* support = xfGetLanguageSupport())
        support->OnSelectLanguage(command, 0);
}

// --- frame dialogs

bool xfClientFrameCommandServices::PromptCommand(QWidget* parent, QString& text)
{
    xfGenericCommandPromptDialog dialog(parent);
    dialog.m_command = text;
    if (xfRunModalDialog(dialog) != QDialog::Accepted)
        return false;
    text = dialog.m_command;
    return true;
}

void xfClientFrameCommandServices::ShowConnectionInfo(QWidget* parent)
{
    xfConnectionInfoDialog dialog(parent);
    xfFillConnectionInfo(dialog);
    xfRunModalDialog(dialog);
}

bool xfClientFrameCommandServices::ChangePassword(QWidget* parent, QString& password)
{
    // m_expectedSet is left false, so the current password is checked against the environment's,
    // unlike the sign-on's ChangePassword, which names its own.
    xfChgPwdDlg dialog(parent);
    if (xfRunModalDialog(dialog) != QDialog::Accepted)
        return false;
    // Read while the dialog still exists, since it wipes its passwords when it goes.
    password = dialog.m_newPassword;
    return true;
}

bool xfClientFrameCommandServices::AskSyncCommands(QWidget* parent, int& pre, int& post)
{
    xfSyncCommandDlg dialog(parent);
    // Both keys travel together: with 3 and 5 passed in, changing the first to 4 returns 4 and 5,
    // and a cancel leaves 3 and 5.
    dialog.m_pre = pre;
    dialog.m_post = post;
    if (xfRunModalDialog(dialog) != QDialog::Accepted)
        return false;
    pre = dialog.m_pre;
    post = dialog.m_post;
    return true;
}

bool xfClientFrameCommandServices::AskSyncSaveKey(QWidget* parent, const xfCustomKeys& keys, int flag, int,
                                                  QString& key)
{
    // The keys are those the frame recorded; the level stays blank, so the
    // dialog asks only for the name.
    xfSflSettingsSaveDlg dialog(parent);
    dialog.m_keys.CopyFrom(keys);
    // Assigned on its own so the dialog has the frame's m_standard whatever CopyFrom does with
    // that field.
    dialog.m_keys.m_standard = keys.m_standard;
    dialog.m_hideDefault = flag;
    if (xfRunModalDialog(dialog) != QDialog::Accepted)
        return false;
    key = dialog.m_description;
    return true;
}

// --- the recorded synchronisation ------------------------------------------

bool xfClientFrameCommandServices::WriteSyncDocument(int pre, int post, const QString& path)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The keys go in before the save so that the saved document can carry them. With no recording
    // under way they are dropped, and the save is still tried and its result returned.
    if (env->m_currentSync) {
        env->m_currentSync->m_beforeKey = pre;
        env->m_currentSync->m_afterKey = post;
    }
    return xfSaveSyncDocument(*env, path);
}

void xfClientFrameCommandServices::SetSyncName(const QString& name)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (env->m_currentSync)
        env->m_currentSync->m_name = name;
}

void xfClientFrameCommandServices::GetSyncTarget(QString& library, QString& displayFile, int& ccsid)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The outputs are set before the job is looked up, so a return without a root format leaves
    // the library empty and the ccsid 0, with the display file still the recorded one.
    displayFile = env->m_currentSync ? env->m_currentSync->m_dataDisplay : QString();
    library.clear();
    ccsid = 0;
    auto* job = dynamic_cast<xfJobModel*>(env->m_activeSessionJob);
    xfFormatModel* root = job ? job->GetRootFormat() : nullptr;
    if (!root)
        return;
    if (displayFile.isEmpty())
        displayFile = root->m_header[xfFormatModel::DisplayFileName];
    // Library and ccsid come from the root format, so they are given only when the names match.
    // Recorded DSPA with DSPB in the root format returns DSPA, an empty library and 0; with
    // nothing recorded, DSPB was taken above and its library and ccsid follow.
    if (root->m_header[xfFormatModel::DisplayFileName] == displayFile) {
        library = root->m_header[xfFormatModel::DisplayFileLibrary];
        ccsid = root->m_ccsid;
    }
}
