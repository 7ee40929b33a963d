/*
 * Empties the client's cache folders and reloads its command lists and host menu, as the user
 * picks. The constructor lays out check boxes named "ctl" plus their id, OnInitDialog gives them
 * their captions, and accept finds them again by name, copies them into flags and runs the
 * matching static actions. Those actions need no dialog instance: they work on the shared
 * environment, command map and session configuration. Both folder actions end in one recursive
 * delete, whose userCache flag decides what is spared.
 */
#include "environment/ui/xfCacheManagementDlg.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xfEnvironmentHelpers.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "bars/core/xfMenuModel.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Session.h"
#include "shell/xfMultiDocTemplate.h"
#include "views/xfWaitCursor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The box has neither parent nor caption yet: the layout adopts it and OnInitDialog sets the text.
// Id 7196 gives the name "ctl7196", which accept searches for.
QCheckBox* option(int id)
{
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("ctl%1").arg(id));
    return box;
}

// Works depth first on a listing taken before the first deletion, so removing entries does not
// disturb the loop. Names are compared in upper case, so "Settings" is spared like "SETTINGS".
void emptyFolder(const QString& folder, bool userCache)
{
    // NoDotAndDotDot is essential: with ".." in the list the recursion would climb out of the
    // folder. Hidden and system entries are listed too, as one left behind would keep its
    // subfolder from being removed.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        const QString name = entry.fileName().toUpper();
        // A link goes itself: what it points at may lie anywhere.
        if (entry.isSymLink() || entry.isJunction()) {
            QFile::remove(path);
            continue;
        }
        if (entry.isDir()) {
            // The flag is passed down the recursion, so a folder of this name is spared at any
            // depth, not just directly under the root.
            if (userCache && (name == QLatin1String("SETTINGS") || name == QLatin1String("QVDATAINTERCEPTOR")))
                continue;
            emptyFolder(path, userCache);
            // rmdir removes only an empty folder, so a subfolder in which a file could not be
            // deleted stays with that file.
            if (!userCache)
                QDir(folder).rmdir(entry.fileName());
            continue;
        }
        if (userCache && (name == QLatin1String("DEFAULT.XML") || name == QLatin1String("USERSTYLES.XML")))
            continue;
        xfRemoveFile(path, false);
    }
}

} // namespace

void xfEmptyCacheFolder(const QString& folder, bool userCache)
{
    if (folder.isEmpty())
        return;
    // A relative path would depend on the process's current directory, so it is refused; a missing
    // path or a plain file fails isDir. In each case nothing is deleted.
    const QFileInfo root(folder);
    // A folder that is itself a link is not followed either.
    if (!root.isAbsolute() || root.isSymLink() || !root.isDir())
        return;
    emptyFolder(root.absoluteFilePath(), userCache);
}

// The commands stay in the map and only m_useState goes back to 0; null entries are skipped.
void xfResetKeptCommandStates()
{
    for (xfQvCmd* command : xfGetCommandMap().m_category89)
        if (command && command->m_useState)
            command->m_useState = 0;
}

xfCacheManagementDlg::xfCacheManagementDlg(QWidget* parent)
    : xfBaseDialog(2173, parent)
{
    m_titleId = 59007;
    m_title.SetText(QStringLiteral("Gestione cache"));
    setObjectName(QStringLiteral("dlg2173"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Opzioni"));
    group->setObjectName(QStringLiteral("ctl7288"));
    auto* options = new QVBoxLayout(group);
    // The boxes stand in the order in which accept runs their actions.
    options->addWidget(option(7196));
    options->addWidget(option(7198));
    options->addWidget(option(7197));
    options->addWidget(option(7048));
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("Esegui"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ctl1"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ctl2"));
    // Cancel is the default: Enter alone deletes nothing.
    ok->setAutoDefault(false);
    cancel->setDefault(true);
    // accept is virtual, so this connection reaches the override below, which may keep the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int xfCacheManagementDlg::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(7196, 58040, QStringLiteral("Svuota objects cache"));
    SetControlText(7198, 58041, QStringLiteral("Svuota cache utente"));
    SetControlText(7197, 58039, QStringLiteral("Aggiorna lista comandi"));
    SetControlText(7048, 58038, QStringLiteral("Aggiorna menu"));
    SetControlText(IdOk, 58036, QStringLiteral("Esegui"));
    if (auto* group = findChild<QGroupBox*>(QStringLiteral("ctl7288"))) {
        const QString text = xfLoadResourceString(58037);
        group->setTitle(text.isEmpty() ? QStringLiteral("Opzioni") : text);
    }
    return 1;
}

void xfCacheManagementDlg::accept()
{
    auto checked = [this](int id) {
        auto* box = findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(id));
        // A box that is not found counts as unchecked.
        return box && box->isChecked() ? 1 : 0;
    };
    m_clearObjects = checked(7196);
    m_clearUser = checked(7198);
    m_refreshCommands = checked(7197);
    m_refreshMenu = checked(7048);
    // Deletions run before the reloads, so nothing a reload stores in these folders is wiped again
    // in the same run.
    if (m_clearObjects)
        ClearObjectsCache();
    if (m_clearUser)
        ClearUserCache();
    if (m_refreshCommands)
        RefreshCommandList();
    if (m_refreshMenu)
        RefreshMenu();
    if (!m_clearObjects && !m_clearUser && !m_refreshCommands && !m_refreshMenu) {
        xfShowMessageBox(this, xfLoadResourceString(57369), xfMbOk | xfMbIconInformation);
        return;
    }
    xfBaseDialog::accept();
}

void xfCacheManagementDlg::ClearObjectsCache()
{
    const QString folder = xfGetEnvironment()->GetObjectsCacheDirectory();
    if (folder.isEmpty())
        return;
    xfWaitCursor wait;
    // With false no name is spared, and emptied subfolders are removed as well.
    xfEmptyCacheFolder(folder, false);
}

void xfCacheManagementDlg::ClearUserCache()
{
    xfWaitCursor wait;
    // The cached host lists and the session configuration go with it: they
    // are fetched again when next loaded.
    const QString folder = xfGetEnvironment()->GetUserXmlDirectory();
    // With true the user's own files survive; "userstyles.xml", where the configuration dialog
    // keeps its font sizes, lies in this same folder.
    if (!folder.isEmpty())
        xfEmptyCacheFolder(folder, true);
}

void xfCacheManagementDlg::RefreshCommandList()
{
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    xfWaitCursor wait;
    // The signed-on user's credentials go to the environment's own gateway
    // only.
    std::unique_ptr<xfQuovane400Session> session = xfOpenEnvironmentSession();
    xfQvCmdMap& map = xfGetCommandMap();
    // No UI, no template or a template of another type all count as no open document.
    auto* sessions = ui ? dynamic_cast<xfMultiDocTemplate*>(ui->m_workbookTemplate) : nullptr;
    const int open = sessions ? sessions->GetDocumentCount() : 0;
    if (open > 0) {
        // With documents open the map is not emptied outright: the loaded commands go, and the
        // kept ones stay with their state reset.
        map.RemoveLoadedCommands();
        for (int i = 0; i < open; ++i)
            xfResetKeptCommandStates();
    } else {
        map.RemoveAll();
    }
    map.m_runningNumber = 0;
    const xfSessionConfig& config = xfCurrentSessionConfig();
    // A gateway that cannot be reached leaves the lists as the cache files
    // hold them.
    if (session) {
        // Both loads use the one session, which lives until the function returns.
        map.LoadCommands(*session, config.QVADLIB, xfGetEnvironment()->GetUser(), config.QVAPPN, true);
        map.LoadFQCommands(*session, true);
    } else {
        map.LoadCommands(xfHostListFetch(), config.QVADLIB, true);
        map.LoadFQCommands(xfHostListFetch(), true);
    }
}

void xfCacheManagementDlg::RefreshMenu()
{
    xfWaitCursor wait;
    xfSessionConfig& config = xfCurrentSessionConfig();
    // A session started by "*SHORTCUT" with a command of its own keeps its menu: nothing is
    // reloaded.
    if (config.QVINPR == QLatin1String("*SHORTCUT") && !config.QVCMDF.isEmpty())
        return;
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    ui->ReloadHostMenu(1);
    if (const xfMenuNode* start = xfFindDefaultMenuNode()) {
        ui->m_shellFlags[0] = 1;
        ui->m_shellFlags[2] = 0;
        config.QVSHRCTP = 0;
        config.QVCPRMPT = 0;
        // The keywords are expanded in a copy, so the menu node keeps its text for the next use.
        QString command = start->m_command;
        xfExpandRequestKeywords(command, 0, QString(), QString(), 0);
        if (ui->m_workbookTemplate)
            ui->m_workbookTemplate->OpenDocumentFile(command, true);
        xfShowWorkspaceWindow(false);
    } else {
        // Without a default node no document is opened, and flag 2 and the workspace call take the
        // opposite values of the branch above.
        ui->m_shellFlags[2] = 1;
        xfShowWorkspaceWindow(true);
    }
}
