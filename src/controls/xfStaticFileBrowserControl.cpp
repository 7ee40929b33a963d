/*
 * Places a file chooser or a file list inside a form field whose value is the chosen path.
 * CreateBrowser picks the widget from the field's option bits, and Configure applies the remaining
 * options again on each UpdateView of a written record. DoDataExchange loads the field's value
 * into m_value and, on saving, compares the widget's choice with it; in upload mode the local file
 * is sent first and its remote path becomes the value. m_value also decides whether the context
 * menu offers the file commands, which RunFileCommand carries out on the widget.
 */
#include "controls/xfStaticFileBrowserControl.h"

#include "bars/xfPopupMenu.h"
#include "controls/xfButtonControl.h"
#include "controls/xfFieldController.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfTrace.h"
#include "filemanager/CxfQEditFileChooser.h"
#include "filemanager/CxfQListCtrl.h"
#include "filemanager/CxfQLocalBrowserDlg.h"
#include "filemanager/CxfQRemoteBrowserDlgT.h"
#include "filemanager/xfFilePicker.h"
#include "foundation/xfFileUtils.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfPathUtils.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400TransferAgent.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatViewport.h"
#include "views/xfWaitCursor.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

enum : int {
    CmdOpen = 33785,
    CmdEdit = 33786,
    CmdDownload = 33787,
    CmdOpenWith = 33791,
    kStrTransferFailed = 61233,
};

// The id travels as the action's data, which is where the menu's triggered handler reads it back.
QAction* addEntry(QMenu& menu, int id, const QString& text, bool enabled)
{
    QAction* action = menu.addAction(text);
    action->setData(id);
    action->setEnabled(enabled);
    return action;
}

// A new file command must be listed here as well, or the menu handler and RunFileCommand ignore
// it.
bool isFileCommand(int id)
{
    return id == CmdOpen || id == CmdEdit || id == CmdDownload || id == CmdOpenWith;
}

// The base letter of a letter of Latin Extended-A (U+0100 to U+017F), or
// none for the few that have no single one.
QChar latinExtendedBase(char16_t c)
{
    // One letter per code point from U+0100 on; "." where there is none.
    static const char bases[] = "AaAaAaCcCcCcCcDd" "DdEeEeE.EeEeGgGg" "GgGgHhHhIiIiIiIi" "Ii..JjKkkLlLlLlL"
                                "lLlNnNnNnnNnOoOo" "Oo..RrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzf";
    // The subtraction is done in int, so a code below U+0100 gives a negative index instead of
    // wrapping round. U+0141 gives 0x41, while U+0180 gives 0x80, the first index refused.
    const int index = int(c) - 0x100;
    if (index < 0 || index >= 0x80)
        return QChar();
    const char b = bases[index];
    return b != '.' ? QChar(QLatin1Char(b)) : QChar();
}

} // namespace

// Reduces a name to ASCII letters, digits and the kept punctuation. "Città 1/2.pdf" becomes
// "Citta_1_2.pdf": path separators turn into underscores, so the result is a single path
// component. Dots are kept, so "." and ".." pass unchanged and the caller has to refuse them.
QString xfSanitizeFileName(const QString& name)
{
    static const QString kept = QStringLiteral(".%()&<>?+_-");
    QString out;
    // Twice the length is the upper limit, since a character gives at most two, as "Æ" gives "AE".
    out.reserve(name.size() * 2);
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c < 128) {
            const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            out += alnum || kept.contains(ch) ? ch : QLatin1Char('_');
            continue;
        }
        switch (c) {
        case u'À': case u'Á': case u'Â': case u'Ã': case u'Ä': case u'Å': out += QLatin1Char('A'); continue;
        case u'à': case u'á': case u'â': case u'ã': case u'ä': case u'å': out += QLatin1Char('a'); continue;
        case u'Æ': out += QLatin1String("AE"); continue;
        case u'æ': out += QLatin1String("ae"); continue;
        case u'Ç': out += QLatin1Char('C'); continue;
        case u'ç': out += QLatin1Char('c'); continue;
        case u'È': case u'É': case u'Ê': case u'Ë': out += QLatin1Char('E'); continue;
        case u'è': case u'é': case u'ê': case u'ë': out += QLatin1Char('e'); continue;
        case u'Ì': case u'Í': case u'Î': case u'Ï': out += QLatin1Char('I'); continue;
        case u'ì': case u'í': case u'î': case u'ï': out += QLatin1Char('i'); continue;
        case u'Ò': case u'Ó': case u'Ô': case u'Õ': case u'Ö': out += QLatin1Char('O'); continue;
        case u'ò': case u'ó': case u'ô': case u'õ': case u'ö': out += QLatin1Char('o'); continue;
        case u'Ù': case u'Ú': case u'Û': case u'Ü': out += QLatin1Char('U'); continue;
        case u'ù': case u'ú': case u'û': case u'ü': out += QLatin1Char('u'); continue;
        case u'Ý': case u'¥': out += QLatin1Char('Y'); continue;
        case u'ý': case u'ÿ': out += QLatin1Char('y'); continue;
        case u'ß': out += QLatin1Char('B'); continue;
        default: break;
        }
        // Whatever has no base letter becomes an underscore. The loop sees UTF-16 units, so a
        // character outside the basic plane, stored as two surrogates, gives two underscores.
        const QChar base = latinExtendedBase(c);
        out += base.isNull() ? QChar(QLatin1Char('_')) : base;
    }
    return out;
}

xfStaticFileBrowserControl::xfStaticFileBrowserControl() = default;

xfStaticFileBrowserControl::~xfStaticFileBrowserControl()
{
    // The widgets go before the window they lie in.
    m_chooser.reset();
    m_browser.reset();
}

// Fetches the options from the value of another field, the one this field refers to. The search
// starts at the top format, or at the owning format if there is no top one. An empty result makes
// the callers leave the field's options as they are.
QString xfStaticFileBrowserControl::optionText() const
{
    xfFieldModel* field = GetFieldModel();
    if (!field || !field->hasRare() || field->Rare().m_referencedField.isEmpty())
        return QString();
    xfFormatModel* parent = GetOwningFormat();
    if (!parent)
        return QString();
    xfFormatModel* root = parent->GetTopFormat();
    auto* named = dynamic_cast<xfFieldModel*>((root ? root : parent)->FindFieldByFormatAndName(
        field->Rare().m_referencedFormat, field->Rare().m_referencedField, true));
    return named ? named->GetValue() : QString();
}

quint32 xfStaticFileBrowserControl::options() const
{
    xfFieldModel* field = GetFieldModel();
    return field ? field->Settings().m_optionFlags : xfFieldModel::kDefaultOptionFlags;
}

bool xfStaticFileBrowserControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    if (!xfStaticControl::CreateControl(field, owner))
        return false;
    // The options must be parsed before CreateBrowser, which derives the upload, remote and
    // chooser modes from them and fixes the kind of widget.
    const QString text = optionText();
    if (!text.isEmpty())
        field->ParseControlOptions(text);
    // The base class has already called UpdateView, but without a created widget Configure
    // returned at once. The UpdateView after this line is the one that sets a new widget up.
    CreateBrowser();
    UpdateView();
    // The control stays on its format even without a widget, as a field
    // whose path cannot be chosen.
    return true;
}

// Returns 0 both when a widget already exists and when none could be made, so m_created, not the
// result, tells whether there is one.
int xfStaticFileBrowserControl::CreateBrowser()
{
    if (m_created)
        return 0;
    const quint32 word = options();
    m_upload = (word & OptUpload) ? 1 : 0;
    // Upload wins over remote, because the file to send is chosen on the local machine. With both
    // bits set, m_upload is 1 and m_remote is 0.
    m_remote = (word & OptRemote) && !m_upload ? 1 : 0;
    m_chooserMode = (word & OptChooser) ? 1 : 0;
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (env) {
        m_host = env->GetHostAndPort();
        m_user = env->GetUser();
        m_password = env->GetPassword();
        xfAddTraceSecret(m_password);
    }
    if (m_remote) {
        // A remote widget needs a host. Without one m_created stays unset, and the methods that
        // depend on it skip their work.
        if (m_host.isEmpty())
            return 0;
        if (m_chooserMode)
            m_chooser = std::make_unique<CxfQRemoteEditFileChooser>(this, m_host, m_user, m_password,
                                                                    m_connectionOption);
        else
            m_browser = std::make_unique<CxfQRemoteBrowserDlgT>(this, 0);
    } else if (m_chooserMode) {
        m_chooser = std::make_unique<CxfQLocalEditFileChooser>(this);
    } else {
        m_browser = std::make_unique<CxfQLocalBrowserDlg>(this, (word & OptPick) ? 1 : 0);
    }
    // The focus the form gives the field goes to the widget's path or list.
    if (m_chooser) {
        m_created = m_chooser->Create(CxfQEditFileChooser::IDD, this);
        // The right click on the path is the field's.
        m_chooser->Edit()->installEventFilter(this);
        setFocusProxy(m_chooser->Edit());
    } else if (m_browser) {
        m_created = m_browser->Create(CxfQBrowserDlg::IDD, this);
        if (QWidget* list = m_browser->FileList())
            setFocusProxy(list);
    }
    return m_created;
}

// Null when neither widget was made, so callers have to test the result.
QWidget* xfStaticFileBrowserControl::GetWidget() const
{
    if (m_chooser)
        return m_chooser.get();
    return m_browser.get();
}

void xfStaticFileBrowserControl::Configure()
{
    xfFieldModel* field = GetFieldModel();
    if (!m_created || !field)
        return;
    const quint32 f = options();
    const auto on = [f](quint32 bit) { return (f & bit) ? 1 : 0; };
    const QString base = field->hasRare() ? field->Rare().m_optionB : QString();
    const QString start = field->hasRare() ? field->Rare().m_optionI : QString();
    // The tests run in rising priority and the last match wins: icons together with list give 3,
    // details beat all the others, and no bit at all gives 1.
    int view = 1;
    if (f & OptIcons)
        view = 0;
    if (f & OptSmallIcons)
        view = 2;
    if (f & OptList)
        view = 3;
    if (f & OptDetails)
        view = 1;
    if (m_chooser) {
        m_chooser->SetFilesSelectable(on(OptFileFlag));
        m_chooser->SetFoldersSelectable(on(OptDirectoryFlag));
        m_chooser->SetChooserShowFiles(on(OptFiles));
        m_chooser->SetChooserShowDirectories(on(OptFolders));
        m_chooser->SetChooserPermissions(on(OptPermL), on(OptPermR), on(OptPermW), on(OptPermX), on(OptPermD));
        m_chooser->SetChooserListView(view);
        if (m_remote)
            m_chooser->SetChooserFlag(on(OptLocal));
        // An empty path is not passed on, so the chooser keeps the one it has; the same goes for
        // the start path and for the file list below.
        if (!base.isEmpty())
            m_chooser->SetChooserPathA(base);
        if (!start.isEmpty())
            m_chooser->SetChooserPathB(start);
        m_chooser->setGeometry(rect());
        m_chooser->show();
        return;
    }
    if (!m_browser)
        return;
    m_browser->m_marginX = 0;
    m_browser->m_marginY = 0;
    m_browser->ShowFrame(on(OptFrame));
    m_browser->ShowStatusBar(on(OptInfoLines));
    m_browser->SetShowFiles(on(OptFiles));
    m_browser->SetShowDirectories(on(OptFolders));
    m_browser->SetPermissions(on(OptPermL), on(OptPermR), on(OptPermW), on(OptPermX), on(OptPermD));
    m_browser->SetChooserMode(on(OptPick));
    m_browser->SetListView(view);
    // Enter and the function keys belong to the format.
    m_browser->m_embedded = 1;
    if (!base.isEmpty())
        m_browser->SetRootPath(base);
    if (!start.isEmpty())
        m_browser->SetHomePath(start);
    // Comes after the root and home paths and before Refresh, so the listing is read with the
    // filters, paths and connection of this pass. The local list gets the same call, since both
    // kinds share this code.
    m_browser->Connect(m_host, m_user, m_password, m_connectionOption, 0, QString());
    m_browser->EnableDrag(0);
    m_browser->Refresh();
    m_browser->setGeometry(rect());
    m_browser->show();
}

int xfStaticFileBrowserControl::UpdateView()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return 0;
    xfFormatModel* format = GetOwningFormat();
    if (format && xfIsRecordWritten(format)) {
        // The options follow the named field's value from screen to screen.
        const QString text = optionText();
        if (!text.isEmpty())
            field->ParseControlOptions(text);
        // Changed options take effect here, except the upload, remote and chooser modes: those
        // were fixed when the widget was created, and a new value does not swap it.
        Configure();
        if (field->IsDisplayed()) {
            show();
            if (QWidget* widget = GetWidget())
                widget->show();
            return 0;
        }
    }
    // Reached when there is no format, when its record is not yet written or when the field is not
    // displayed.
    hide();
    return 0;
}

// Returns 1 on every path, so a refused or failed upload does not show in the result; the field
// then simply keeps its old value.
int xfStaticFileBrowserControl::DoDataExchange(int save)
{
    xfFieldModel* field = GetFieldModel();
    if (!save) {
        // This copy is what a later save compares with, so it is renewed on each load.
        if (field)
            m_value = field->GetValue();
        if (m_chooser && m_created)
            m_chooser->SetPath(m_value);
        UpdateView();
        return 1;
    }
    // A protected field is not written, whatever the widget shows.
    if (!field || field->IsProtected())
        return 1;
    const QString kept = m_value;
    QString chosen = kept;
    if (m_chooser && m_created)
        chosen = m_chooser->GetPath();
    else if (m_browser && m_created)
        chosen = m_browser->GetFileName();
    // An unchanged path neither marks the field as changed nor starts an upload. If "a.txt" was
    // loaded and is still shown, the save ends here.
    if (chosen == kept)
        return 1;
    if (!m_upload) {
        m_value = chosen;
        field->SetValue(chosen, true);
        field->SetChanged(1);
        return 1;
    }
    // upload() uses the environment without testing it, so this check has to come first.
    if (!xfGetEnvironment())
        return 1;
    // A path that names no existing file, such as a mistyped one, leaves the field untouched.
    if (!xfFileExists(chosen))
        return 1;
    const QString remote = upload(chosen);
    // Empty means that the name was refused or the transfer failed; upload() has already told the
    // user.
    if (remote.isEmpty())
        return 1;
    m_value = remote;
    // The chooser has to show the remote path as well. With the local path left in it, the next
    // save would find a difference from m_value and send the file again.
    if (m_chooser)
        m_chooser->SetPath(remote);
    field->SetValue(remote, true);
    field->SetChanged(1);
    return 1;
}

// Builds the remote path, or returns an empty string when the user or file name cannot serve as a
// path component. User "USER1" and file "Città.txt" give "/qvprivate/u/USER1/temp/Citta.txt".
QString xfStaticFileBrowserControl::UploadPath(const QString& user, const QString& localPath)
{
    const QString name = xfSanitizeFileName(xfGetFileName(localPath));
    if (!xfIsValidIbmiName(user) || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    // The two-argument arg() replaces both marks in one pass. A file name such as "a%1.txt", whose
    // percent sign survives the clean-up, therefore goes in unchanged instead of being filled
    // again.
    return QStringLiteral("/qvprivate/u/%1/temp/%2").arg(user, name);
}

// Returns the remote path after a complete transfer, otherwise an empty string once the error
// message was shown. The caller must have checked that there is an environment.
QString xfStaticFileBrowserControl::upload(const QString& localPath)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString remote = UploadPath(env->GetUser(), localPath);
    // Stays 0 when the path was refused, so that case ends in the same message as a failed
    // transfer.
    int uploaded = 0;
    if (!remote.isEmpty()) {
        // The wait cursor object and the agent live only in this block, so both are gone before
        // the message box opens.
        xfWaitCursor wait;
        xfQuovane400TransferAgent agent;
        // The connection the user signed on with: its port and scheme.
        agent.SetParameters(env->GetHost(), env->GetUser(), env->GetPassword(), QString(), QString(),
                            QStringLiteral("QUOVANE400"), 0, env->GetPort(), env->IsSSL());
        agent.SetFiles(localPath, remote, 0);
        uploaded = agent.Upload();
        if (uploaded != 1)
            xfTrace(QStringLiteral("xfStaticFileBrowserControl: upload to %1 failed (status %2)")
                        .arg(remote)
                        .arg(agent.GetLastStatus()));
    }
    if (uploaded != 1) {
        xfMessageBox(xfLoadResourceString(kStrTransferFailed, "Si è verificato un errore nel trasferimento del file"),
                     xfMbOk | xfMbIconError);
        return QString();
    }
    return remote;
}

// Only the chooser has a read-only state to follow the field's protection. Showing and hiding is
// left to UpdateView.
void xfStaticFileBrowserControl::ShowViewport()
{
    xfFieldModel* field = GetFieldModel();
    if (!m_created || !field || !GetOwningFormat() || !m_chooser)
        return;
    m_chooser->SetReadOnly(field->IsProtected() ? 1 : 0);
}

bool xfStaticFileBrowserControl::OffersCommand(int id) const
{
    if (isFileCommand(id))
        return true;
    return xfStaticControl::OffersCommand(id);
}

xfFieldViewport::ContextMenuParts xfStaticFileBrowserControl::GetContextMenuParts() const
{
    ContextMenuParts parts;
    // A filled field's menu is the field menu without the link and design
    // entries, pasting where the field is enabled, and the file commands.
    if (!m_value.isEmpty()) {
        parts.links = false;
        parts.design = false;
        parts.paste = true;
    }
    return parts;
}

void xfStaticFileBrowserControl::BuildContextMenu(xfPopupMenu& menu)
{
    xfStaticControl::BuildContextMenu(menu);
    if (m_value.isEmpty() || !GetFieldModel())
        return;
    addEntry(menu, CmdOpen, xfLoadResourceString(61207, "Apri"), true);
    addEntry(menu, CmdEdit, xfLoadResourceString(58066, "Modifica"), true);
    addEntry(menu, CmdOpenWith, xfLoadResourceString(61250, "Apri con..."), true);
    menu.addSeparator();
    addEntry(menu, CmdDownload, xfLoadResourceString(61209, "Download"), true);
}

int xfStaticFileBrowserControl::ShowContextMenu(int x, int y)
{
    if (m_value.isEmpty() || !GetFieldModel())
        return xfStaticControl::ShowContextMenu(x, y);
    // The menu is a child of this control, so it cannot outlive it.
    auto* menu = new xfPopupMenu(this);
    menu->setObjectName(QStringLiteral("FieldContextMenu"));
    BuildContextMenu(*menu);
    // The file commands are the field's own; the rest go to its
    // controller.
    QPointer<xfStaticFileBrowserControl> self(this);
    // Actions that carry no file command are left alone here.
    QObject::connect(menu, &QMenu::triggered, this, [self](QAction* action) {
        const int id = action->data().toInt();
        if (!isFileCommand(id))
            return;
        // Queued, so the command, which may open dialogs, starts only after the menu's signal has
        // returned. The control may be destroyed in between, which is why the pointer is tested
        // again inside.
        QMetaObject::invokeMethod(
            self.data(), [self, id] {
                if (self)
                    self->RunFileCommand(id);
            },
            Qt::QueuedConnection);
    });
    // Opens the menu 10 pixels to the right of the point: x 200 gives 210.
    trackMenu(menu, QPoint(x + 10, y));
    return 1;
}

// False means only that the id is no file command. True also covers a command that had nothing to
// act on, for instance with no widget or an empty value.
bool xfStaticFileBrowserControl::RunFileCommand(int command)
{
    if (!isFileCommand(command))
        return false;
    if (m_chooser) {
        // The chooser acts on the path it shows.
        m_chooser->SetPath(m_value);
        m_chooser->OnCommand(command);
        return true;
    }
    if (!m_browser || m_value.isEmpty())
        return true;
    switch (command) {
    case CmdOpen: m_browser->OpenReadOnly(m_value); break;
    case CmdOpenWith: m_browser->OpenWith(m_value); break;
    case CmdEdit:
        // Only the local list can open a file for editing; with a remote list the cast gives null
        // and the command does nothing.
        if (auto* local = dynamic_cast<CxfQLocalBrowserDlg*>(m_browser.get()))
            local->OpenForEdit(m_value);
        break;
    case CmdDownload:
        // The counterpart of editing: a download needs the remote list, and an empty folder name
        // ends it without a transfer.
        if (auto* remote = dynamic_cast<CxfQRemoteBrowserDlg*>(m_browser.get())) {
            const QString folder = xfGetFilePicker().ChooseFolder(this, xfLoadResourceString(61228, "Scegli la cartella"));
            if (!folder.isEmpty())
                remote->DownloadFile(m_value, folder);
        }
        break;
    default: break;
    }
    return true;
}

void xfStaticFileBrowserControl::resizeEvent(QResizeEvent* event)
{
    xfStaticControl::resizeEvent(event);
    // The widget is in no layout, so it is fitted here by hand. The base CreateControl can resize
    // the window before any widget exists, hence the null test.
    if (QWidget* widget = GetWidget())
        widget->setGeometry(rect());
}

// Replaces the path edit's own context menu by the field's. Other events, and those of other
// objects, go on to the base.
bool xfStaticFileBrowserControl::eventFilter(QObject* watched, QEvent* event)
{
    if (m_chooser && watched == m_chooser->Edit()) {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            ShowContextMenu(at.x(), at.y());
            return true;
        }
        // A right click has already opened the menu on the press, so its context menu event is
        // swallowed to avoid a second one. Only the keyboard's request opens the menu here.
        if (event->type() == QEvent::ContextMenu) {
            if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
                const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
                ShowContextMenu(at.x(), at.y());
            }
            return true;
        }
        // The edit did not get the press, so it does not get the matching release either.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
    }
    return xfStaticControl::eventFilter(watched, event);
}
