// The format's context menu (screen design, help, font size, the drag and
// drop switch), the screen-design commands behind it and the saved sets of
// field values of a screen.
#include "views/xfFormatViewport.h"

#include "bars/xfDialogRunner.h"
#include "bars/xfPopupMenu.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfQvDftMap.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Session.h"
#include "model/xfAttributeManager.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "subfile/xfVideoCustomizationDlg.h"
#include "views/xfDefaultsManagmentDialog.h"
#include "views/xfFormatController.h"
#include "views/xfPivoraFormatPosDlg.h"
#include "views/xfPopupServices.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QFile>

namespace {

// The command id travels in the action's data, where the handler in ShowContextMenu reads it back;
// an action added without it is ignored there.
QAction* addEntry(QMenu& menu, int id, const QString& text)
{
    QAction* action = menu.addAction(text);
    action->setData(id);
    return action;
}

xfQuovane400Session* sessionOf(xfFormatModel* format)
{
    return format ? dynamic_cast<xfQuovane400Session*>(format->GetSession()) : nullptr;
}

// The format's observers submit the screen with Enter, so that it comes
// back in its new shape.
void sendEnter(xfFormatModel* format, xfModelObserver* sender)
{
    // The message lives on the stack, so it is valid for observers only during this call.
    xfWindowMessage message(xfWM_KEYDOWN, xfVK_RETURN, 0);
    format->UpdateAllObservers(sender, &message);
}

// The wait cursor of the main window for one command.
struct WaitCursor {
    // Constructor and destructor form a pair, so every early return of a command also takes the
    // wait cursor back.
    WaitCursor() { xfDoWaitCursor(1); }
    ~WaitCursor() { xfDoWaitCursor(-1); }
};

// The id is the command SetFontSize receives and the size is the user setting it stores. The table
// and the switch there must agree, or the menu would offer one size and set another.
struct FontEntry {
    int id, size;
    const char* text;
};
const FontEntry kFontEntries[] = {
    {9212, 7, "Font 7"}, {9213, 8, "Font 8 (Default)"}, {9214, 10, "Font 10"},
    {9215, 12, "Font 12"}, {9216, 14, "Font 14"}, {9217, 16, "Font 16"},
};

} // namespace

// --- the defaults key ----------------------------------------------------------------

QString xfDefaultsKeyOf(const QString& displayFile, const QStringList& records)
{
    // Sets are stored on hosts under keys built this way: a name that is
    // not smaller than every listed one stays out of the key, so the list
    // is not a full sort.
    QStringList names;
    for (QString name : records) {
        // The copy of the record name is edited, not the list. After the prefix is dropped, the
        // name is cut or padded to exactly ten characters, which gives the key fixed columns.
        if (name.left(2) == QLatin1String("QV"))
            name = name.mid(2);
        name = name.left(10).leftJustified(10, QLatin1Char(' '));
        if (names.isEmpty()) {
            names << name;
            continue;
        }
        // The name goes in before the first greater one, and if there is none it is dropped. B, A,
        // C gives A and B without C, so the key is 30 characters long with the file name. Adding a
        // sort or an append would change the keys and no longer match stored sets.
        for (qsizetype i = 0; i < names.size(); ++i)
            if (QString::compare(names.at(i), name, Qt::CaseSensitive) > 0) {
                names.insert(i, name);
                break;
            }
    }
    return displayFile.left(10).leftJustified(10, QLatin1Char(' ')) + names.join(QString());
}

// The key is built from the top format, so any format of the same screen leads to the same sets.
// No format gives an empty key.
QString xfBuildDefaultsKey(xfFormatModel* format)
{
    if (!format)
        return {};
    xfFormatModel* root = format->GetTopFormat();
    return xfDefaultsKeyOf(root->GetDisplayFileIdentity().name, root->m_answerFormats);
}

// --- the menu --------------------------------------------------------------------------

void xfFormatViewport::BuildContextMenu(xfPopupMenu& menu)
{
    xfFormatModel* format = GetFormatModel();
    if (xfCurrentSessionConfig().IsDesignEnabled()) {
        addEntry(menu, 9252, xfLoadResourceString(9253, "Set Format Position"));
        menu.addSeparator();
        addEntry(menu, 9254, xfLoadResourceString(9259, "Reset Title"));
        addEntry(menu, 9255, xfLoadResourceString(9260, "Reset Commands"));
        addEntry(menu, 9256, xfLoadResourceString(9261, "Reset Options"));
        addEntry(menu, 9257, xfLoadResourceString(9262, "Reset Ignore"));
        menu.addSeparator();
    }
    QMenu* help = menu.addMenu(xfLoadResourceString(57449, "Help"));
    if (format) {
        xfFormatModel* root = format->GetTopFormat();
        // The same choice as in ShowHelp: a window format without documents of its own offers its
        // top format's, so View appears only when there is something to open.
        if (!format->GetHelpDocuments().empty() || (format->m_Type == 6 && !root->GetHelpDocuments().empty()))
            addEntry(*help, 9211, xfLoadResourceString(58088, "View"));
    }
    addEntry(*help, 9207, xfLoadResourceString(59023, "Help Management"));
    QMenu* fonts = menu.addMenu(QStringLiteral("Selezione Font"));
    const int size = format ? format->GetTopFormat()->GetUserSetting() : 0;
    // The size in use is left out. Without a format the size is 0, which matches no entry, and all
    // six fonts are offered.
    for (const FontEntry& entry : kFontEntries)
        if (entry.size != size)
            addEntry(*fonts, entry.id, QString::fromLatin1(entry.text));
    QAction* drag = addEntry(menu, 9269, xfLoadResourceString(50030, "Disable Drag And Drop"));
    drag->setCheckable(true);
    // The entry is worded as a switch-off, so the check mark is the reverse of the setting: it
    // shows while the user setting is off.
    drag->setChecked(format && !format->GetTopFormat()->IsUserSettingOn());
}

int xfFormatViewport::ShowContextMenu(int x, int y)
{
    // Kept because ShowHelp needs the place of the click later, when the menu command arrives
    // without coordinates.
    m_lastContextPoint = QPoint(x, y);
    QWidget* window = GetWindow();
    if (!window)
        return 1;
    auto* menu = new xfPopupMenu(window);
    menu->setObjectName(QStringLiteral("FormatContextMenu"));
    BuildContextMenu(*menu);
    // Shown without a modal loop; the chosen command reaches the controller
    // of this viewport.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu outlives this call, and the handler uses the viewport through its captured pointer.
    // The guarded pointer turns null when the window is destroyed, and the handler then returns
    // before it touches the viewport.
    QPointer<QWidget> self = window;
    QObject::connect(menu, &QMenu::triggered, menu, [this, self](QAction* action) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (!self || !ok || id == 0)
            return;
        if (auto* controller = dynamic_cast<xfFormatController*>(GetController()))
            controller->OnCommand(id, 0);
    });
    m_lastContextMenu = menu;
    menu->popup(QPoint(x + 10, y));
    return 1;
}

// Kind 1 opens the help documents; any other kind shows the help properties of the format under
// the last context click, or of this viewport's own format when none lies there.
void xfFormatViewport::ShowHelp(int kind)
{
    xfFormatModel* format = GetFormatModel();
    if (!format)
        return;
    if (kind == 1) {
        // A window record without help of its own shows its screen's.
        xfFormatModel* root = format->GetTopFormat();
        const bool own = !format->GetHelpDocuments().empty();
        xfGetPopupServices().OpenFormatHelp(own || format->m_Type != 6 ? format : root);
        return;
    }
    xfFormatModel* under = FindFormatModelAtScreenPoint(m_lastContextPoint.x(), m_lastContextPoint.y(), false);
    xfGetPopupServices().ShowHelpProperties(*this, under ? under : format);
}

xfFormatModel* xfFormatViewport::FindFormatModelAtScreenPoint(int x, int y, bool openRight) const
{
    QWidget* window = GetWindow();
    if (!window)
        return nullptr;
    const QPoint local = window->mapFromGlobal(QPoint(x, y));
    return FindFormatModelAtPoint(local.x(), local.y(), openRight);
}

// --- screen design ---------------------------------------------------------------------

void xfFormatViewport::SetFormatPosition(int x, int y)
{
    xfFormatModel* format = GetFormatModel();
    xfQuovane400Session* session = sessionOf(format);
    if (!session || !GetWindow())
        return;
    // The format at the point is what gets moved, and it can differ from this viewport's own
    // format, which supplies only the session.
    xfFormatModel* target = FindFormatModelAtScreenPoint(x, y, true);
    if (!target)
        return;
    xfPivoraFormatPosDlg dialog(GetWindow());
    dialog.m_format = target;
    if (xfRunModalDialog(dialog) != QDialog::Accepted)
        return;
    const int row = dialog.m_newRow;
    const int current = target->GetY();
    xfAttributeManager manager;
    manager.SetSession(session);
    manager.SetModel(target);
    // kResetRow is a marker and not a position: it clears the customization. A row below it that
    // differs from the current one is stored. An unchanged row sends nothing but the Enter at the
    // end.
    if (row == xfPivoraFormatPosDlg::kResetRow) {
        manager.ClearFieldCustomization();
        manager.RefreshDisplayFile();
        manager.CallFormatProgram();
    } else if (row != current && row < xfPivoraFormatPosDlg::kResetRow) {
        manager.SetFormatPosition(row);
        manager.RefreshDisplayFile();
    }
    // Enter whatever the host answered: the screen comes back as it is now.
    sendEnter(target, this);
}

// The shared body of the reset commands, which differ only in the manager method passed in. The
// reset works on this viewport's own format; the coordinates serve only to find the format whose
// observers send Enter. If there is none at that point, the reset stands but the screen is not
// submitted.
void xfFormatViewport::resetCustomization(int x, int y, int (xfAttributeManager::*reset)())
{
    xfFormatModel* format = GetFormatModel();
    xfQuovane400Session* session = sessionOf(format);
    if (!session || !GetWindow())
        return;
    {
        // The inner block ends the manager's life before Enter goes out, so it is destroyed before
        // the screen can change.
        xfAttributeManager manager;
        manager.SetSession(session);
        manager.SetModel(format);
        (manager.*reset)();
        manager.RefreshDisplayFile();
        manager.CallFormatProgram();
    }
    if (xfFormatModel* target = FindFormatModelAtScreenPoint(x, y, true))
        sendEnter(target, this);
}

void xfFormatViewport::ResetTitles(int x, int y)
{
    resetCustomization(x, y, &xfAttributeManager::DeleteTitleRules);
}

void xfFormatViewport::ResetCommands(int x, int y)
{
    resetCustomization(x, y, &xfAttributeManager::DeleteCommandRules);
}

void xfFormatViewport::ResetOptions(int x, int y)
{
    resetCustomization(x, y, &xfAttributeManager::DeleteOptionRules);
}

void xfFormatViewport::ResetIgnoredFields(int x, int y)
{
    resetCustomization(x, y, &xfAttributeManager::DeleteIgnoreRules);
}

void xfFormatViewport::ResetFieldPlacements(int x, int y)
{
    resetCustomization(x, y, &xfAttributeManager::ClearFieldCustomization);
}

// --- field defaults --------------------------------------------------------------------

int xfFormatViewport::BuildDefaultsKey(xfQvDftMap& map)
{
    // Load() takes no argument, so the key has to be in the map before it runs. The callers then
    // read the sets from m_list.
    map.m_selectionKey = xfBuildDefaultsKey(GetFormatModel());
    return map.Load();
}

void xfFormatViewport::ShowVideoCustomization()
{
    xfFormatModel* format = GetFormatModel();
    // Input is checked and moved from the windows into the models first, so the dialog starts from
    // what the user has typed. If either step fails, the dialog doesn't open.
    if (!format || !ValidateInput() || !DoDataExchange(1))
        return;
    xfFormatModel* root = format->GetTopFormat();
    xfVideoCustomizationDlg dialog(GetWindow());
    dialog.FillKeys(root, root->m_answerFormats, xfVideoCustomizationDlg::SaveDefault);
    xfRunModalDialog(dialog);
}

// Opens the dialog even when there is a single set or none, unlike ApplyFieldDefaults, which asks
// only when there is a choice.
void xfFormatViewport::ManageFieldDefaults()
{
    WaitCursor wait;
    xfFormatModel* format = GetFormatModel();
    if (!format)
        return;
    xfFormatModel* root = format->GetTopFormat();
    xfQvDftMap map;
    BuildDefaultsKey(map);
    const int chosen = chooseDefaultSet(map, root);
    if (chosen < 0)
        return;
    xfFormatViewport* master = dynamic_cast<xfFormatViewport*>(m_master);
    if (!master)
        master = this;
    // The mark is kept on the master, so all viewports of the screen see the same one while the
    // values are being put in.
    master->m_defaultsInProgress = 1;
    ApplyDefaultSet(map.m_selectionKey, *map.m_list[size_t(chosen)]);
    master->m_defaultsInProgress = 0;
}

// Returns an index into map.m_list, or -1 when the dialog is cancelled or nothing usable is
// chosen. The caller can use any other result as an index without a further check.
int xfFormatViewport::chooseDefaultSet(xfQvDftMap& map, xfFormatModel* root)
{
    xfDefaultsManagmentDialog dialog(GetWindow());
    // The dialog works on the caller's list and not on a copy, so the list is measured only after
    // it has closed.
    dialog.m_list = &map.m_list;
    dialog.m_session = sessionOf(root);
    dialog.m_root = root;
    if (xfRunModalDialog(dialog) != QDialog::Accepted || dialog.m_chosen < 0 || map.m_list.empty()
        || dialog.m_chosen >= int(map.m_list.size()))
        return -1;
    return dialog.m_chosen;
}

void xfFormatViewport::ApplyFieldDefaults()
{
    WaitCursor wait;
    xfFormatModel* format = GetFormatModel();
    if (!format)
        return;
    xfFormatModel* root = format->GetTopFormat();
    xfQvDftMap map;
    BuildDefaultsKey(map);
    if (map.m_list.empty())
        return;
    int chosen = 0;
    // A single set is applied without asking, as index 0.
    if (map.m_list.size() > 1) {
        chosen = chooseDefaultSet(map, root);
        if (chosen < 0)
            return;
    }
    xfFormatViewport* master = dynamic_cast<xfFormatViewport*>(m_master);
    if (!master)
        master = this;
    // The former value is put back rather than zero, so a call made while the mark is already set
    // leaves it set.
    const int before = master->m_defaultsInProgress;
    master->m_defaultsInProgress = 1;
    ApplyDefaultSet(map.m_selectionKey, *map.m_list[size_t(chosen)]);
    master->m_defaultsInProgress = before;
}

// Fetches the set into a temporary file, loads that into the top format's models and then
// refreshes the windows. Without a format, a session or a file name it returns with the screen
// unchanged.
void xfFormatViewport::ApplyDefaultSet(const QString& key, const xfQvDft& set)
{
    xfFormatModel* format = GetFormatModel();
    if (!format)
        return;
    xfFormatModel* root = format->GetTopFormat();
    xfQuovane400Session* session = sessionOf(root);
    if (!session)
        return;
    QString file;
    xfGetTempFileName(file, QStringLiteral("DFT"));
    if (file.isEmpty())
        return;
    const int answered = session->GetDefaults(xfCurrentSessionConfig().QVADLIB, set.m_user, set.m_group,
                                              set.m_language, set.m_company, key, set.m_id, set.m_description,
                                              set.m_standard, file, 0);
    // A count of zero or less means there is no document to read, so the models are not touched.
    const bool loaded = answered > 0 && root->ApplyValuesDocument(file);
    // The file is removed before the result is looked at, so that a failed load leaves none behind
    // either.
    QFile::remove(file);
    if (!loaded)
        return;
    // The windows take the values the set put into the models.
    DoDataExchange(0);
    ShowViewport();
    xfFormatViewport* master = dynamic_cast<xfFormatViewport*>(m_master);
    if (!master)
        master = this;
    // The focus is set last, after the windows show their new values. If no control becomes
    // current, the master's window takes the focus, so that keystrokes still reach the form.
    master->SetCurrentControl();
    if (!master->GetCurrentControl())
        if (QWidget* window = master->GetWindow())
            window->setFocus(Qt::OtherFocusReason);
}

QMenu* xfFormatViewport::GetLastContextMenu() const
{
    return m_lastContextMenu;
}
