/*
 * Shows the help pages linked to one display-file object in a tree and opens the help editor to
 * add, change or delete one. An opener sets the model and object names on the dialog and runs it.
 * OnInitDialog then loads the session configuration, works out the library and fills the tree.
 * Each action turns that same state into the editor's keys through setObjectKeys, runs the editor
 * and applies its result: new links are copied into the model, a deletion is marked on the tree
 * item. The openers at the end choose the model, from a caller, a menu or the active job, and
 * restore the keyboard focus afterwards.
 */
#include "help/xfHelpPropertiesDialog.h"

#include "bars/xfMenuView.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfHostListSessions.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "help/core/xfHelpDocument.h"
#include "help/core/xfHelpEditor.h"
#include "help/core/xfHelpStorage.h"
#include "help/xfHelpControls.h"
#include "help/xfHelpEditDialog.h"
#include "help/xfHelpServices.h"
#include "help/xfHelpTreeView.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"

#include <QPointer>
#include <QApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <memory>

namespace {

// A format name as the help keys carry it: without a leading "QV".
QString keyFormatName(const QString& name)
{
    // One prefix is cut and the case must match: "QVORDERS" gives "ORDERS", while "qvORDERS" and
    // "ORDERS" stay as they are.
    return name.startsWith(QLatin1String("QV")) ? name.mid(2) : name;
}

} // namespace

// Builds and connects the widgets without touching the model: the openers set the members after
// construction, so whatever depends on them waits for OnInitDialog.
xfHelpPropertiesDialog::xfHelpPropertiesDialog(QWidget* parent) : xfBaseDialog(6015, parent)
{
    m_titleId = 59023;
    m_title.SetText(QStringLiteral("Gestione Help"));
    auto* layout = new QVBoxLayout(this);
    // The help tree takes the place of the template's tree control.
    m_tree = new xfHelpTreeView(this);
    layout->addWidget(m_tree, 1);
    auto* buttons = new QGridLayout;
    const int ids[] = {IdAdd, IdModify, IdDelete, IdClose};
    int column = 0;
    for (int id : ids) {
        auto* button = xfMakeHelpControl<QPushButton>(id, this);
        // Push buttons in a dialog are auto-default in Qt, so Enter would press whichever has the
        // focus. With that off, Enter goes to the close button, made the default below.
        button->setAutoDefault(false);
        buttons->addWidget(button, 0, column++);
    }
    layout->addLayout(buttons);
    auto* close = findChild<QPushButton*>(xfHelpControlName(IdClose));
    close->setDefault(true);
    connect(findChild<QPushButton*>(xfHelpControlName(IdAdd)), &QPushButton::clicked, this,
            &xfHelpPropertiesDialog::OnAdd);
    connect(findChild<QPushButton*>(xfHelpControlName(IdModify)), &QPushButton::clicked, this,
            &xfHelpPropertiesDialog::OnModify);
    connect(findChild<QPushButton*>(xfHelpControlName(IdDelete)), &QPushButton::clicked, this,
            &xfHelpPropertiesDialog::OnDelete);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Modifica and Elimina work on a page: on anything else of the tree
    // (the root, a class) they are off.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        // With nothing selected the image stays -1 and both buttons go off. QVADDHLP is consulted
        // when there is a model, because OnInitDialog loads m_config in that case alone.
        const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
        const int image = selected.isEmpty() ? -1 : xfHelpTreeView::ImageOf(selected.first());
        const bool page = !selected.isEmpty() && xfHelpTreeView::DocumentOf(selected.first())
                          && (image == xfHelpTreeView::ImageStandard || image == xfHelpTreeView::ImageCustomised);
        const bool allowed = !m_model || m_config.QVADDHLP;
        for (int id : {IdModify, IdDelete})
            if (QWidget* button = findChild<QWidget*>(xfHelpControlName(id)))
                button->setEnabled(page && allowed);
    });
    // 262 x 281 dialog units.
    resize(393, 456);
}

// The selection lambda was connected with this dialog as its context object, so disconnect(this)
// removes it too. The tree is a child widget and still exists here; QWidget's destructor deletes
// it later, when m_config is already destroyed.
xfHelpPropertiesDialog::~xfHelpPropertiesDialog()
{
    // The tree empties itself when the widgets go, after this dialog's own
    // part is gone: its selection change must reach nothing of it.
    if (m_tree)
        m_tree->disconnect(this);
}

// A field answers with the format that owns it, a format with itself. Any other model, or an owner
// that is not a format, gives null, which DisplayFileName and setObjectKeys pass on to
// xfHelpDisplayFileOf unchecked.
xfFormatModel* xfHelpPropertiesDialog::ModelFormat() const
{
    if (!m_model)
        return nullptr;
    if (m_model->GetKind() == xfBaseModel::FieldModel)
        return dynamic_cast<xfFormatModel*>(m_model->GetOwnerModel());
    if (m_model->GetKind() == xfBaseModel::FormatModel)
        return dynamic_cast<xfFormatModel*>(m_model);
    return nullptr;
}

// The display file's own library wins, then m_library if a menu function is named as well, then
// QVADLIB of the session. With no format, m_library "MYLIB" and an empty m_menuFunction, the
// answer is QVADLIB. m_config must be loaded before the call for that last step to work.
QString xfHelpPropertiesDialog::HelpLibrary() const
{
    if (xfFormatModel* format = ModelFormat()) {
        const QString library = xfHelpDisplayFileOf(format).library;
        if (!library.isEmpty())
            return library;
    }
    if (!m_menuFunction.isEmpty() && !m_library.isEmpty())
        return m_library;
    return m_config.QVADLIB;
}

QString xfHelpPropertiesDialog::DisplayFileName() const
{
    return xfHelpDisplayFileOf(ModelFormat()).name;
}

int xfHelpPropertiesDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    xfSetHelpControlTexts(this, {
        {IdAdd, 58138, "Aggiungi"},
        {IdModify, 58066, "Modifica"},
        {IdDelete, 58068, "Elimina"},
        {IdClose, 58028, "Annulla"},
    });
    if (!m_model)
        return 1;
    m_kind = m_model->GetKind() == xfBaseModel::FormatModel  ? 1
             : m_model->GetKind() == xfBaseModel::FieldModel ? 2
                                                             : 0;
    m_config = xfCurrentSessionConfig();
    // Aggiungi set off here stays off while the dialog is open: the selection handler switches
    // Modifica and Elimina but not this button.
    if (!m_config.QVADDHLP)
        for (int id : {IdAdd, IdModify, IdDelete})
            findChild<QWidget*>(xfHelpControlName(id))->setEnabled(false);

    // The library names an IFS folder and host tables: only an IBM i name
    // may do so.
    const QString library = HelpLibrary();
    // The session is held just for the path check and released before the tree loads. If none can
    // be opened the check is skipped and the tree is still filled.
    if (xfIsHelpLibraryName(library)) {
        if (std::unique_ptr<xfQuovane400Session> session = xfOpenEnvironmentSession())
            session->CheckIFSPath(QStringLiteral("/QVH%1").arg(EncodeNameChars(library)));
    }

    // The tree's inputs must all be in place before Refresh. For a model that is neither format
    // nor field the first name set decides, in the order menu function, option, function key; the
    // last is taken even when empty.
    xfHelpTreeView& tree = *m_tree;
    tree.m_config = m_config;
    tree.m_library = library;
    tree.m_displayFile = DisplayFileName();
    if (m_kind == 1) {
        tree.m_kind = xfHelpTreeView::KindFormat;
        tree.m_format = m_model->GetModelName();
    } else if (m_kind == 2) {
        tree.m_kind = xfHelpTreeView::KindField;
        tree.m_field = m_model->GetModelName();
        if (xfFormatModel* format = ModelFormat())
            tree.m_format = format->GetModelName();
    } else if (!m_menuFunction.isEmpty()) {
        tree.m_kind = xfHelpTreeView::KindMenuFunction;
        tree.m_menuFunction = m_menuFunction;
    } else if (!m_option.isEmpty()) {
        tree.m_kind = xfHelpTreeView::KindOption;
        tree.m_option = m_option;
    } else {
        tree.m_kind = xfHelpTreeView::KindFunctionKey;
        tree.m_functionKey = m_functionKey;
    }
    tree.m_model = m_model;
    tree.m_secondFormat = m_secondFormat;
    if (xfIsHelpLibraryName(library))
        tree.Refresh();
    // Emitted by hand to give Modifica and Elimina their first state: the handler runs on
    // selection changes, and the user has not made one yet.
    Q_EMIT tree.itemSelectionChanged();
    return 1;
}

// Fills the object part of the editor's keys. The caller must set user, group and language first,
// since their Selected flags are derived here from whether the names are empty. m_standard is left
// to the caller.
void xfHelpPropertiesDialog::setObjectKeys(xfHelpEditDialog& editor, bool formatNamed, bool fieldNamed,
                                           const QString& linkField) const
{
    xfCustomKeys& k = editor.m_editor.m_keys;
    const QString library = HelpLibrary();
    k.m_displayFileLibrary = library;
    k.m_library = EncodeNameChars(library);
    k.m_displayFile = DisplayFileName();
    k.m_displayFileSelected = k.m_displayFile.isEmpty() ? 0 : 1;
    const bool secondHasHelp = xfHasHelpDocuments(m_secondFormat);
    if (m_kind == 2) {
        xfFormatModel* format = ModelFormat();
        k.m_recordFormat = format ? format->GetModelName() : QString();
        // An existing link's own object name goes before the model's name, so a change or deletion
        // keeps the key the link was stored under.
        k.m_field = linkField.isEmpty() ? m_model->GetModelName() : linkField;
        k.m_recordFormatSelected = formatNamed && !k.m_recordFormat.isEmpty() ? 1 : 0;
        k.m_fieldSelected = fieldNamed && !k.m_field.isEmpty() ? 1 : 0;
    } else {
        // Without a field the record format key comes from the second format, not from the model
        // itself. The name is filled in even when that format has no help; the flag then stays 0.
        // The formatNamed, fieldNamed and linkField arguments play no part in this branch.
        k.m_recordFormat = m_secondFormat ? m_secondFormat->GetModelName() : QString();
        k.m_recordFormatSelected = secondHasHelp && !k.m_recordFormat.isEmpty() ? 1 : 0;
    }
    k.m_recordFormat = keyFormatName(k.m_recordFormat);
    k.m_functionKey = m_functionKey;
    k.m_functionKeySelected = m_functionKey.isEmpty() ? 0 : 1;
    k.m_option = m_option;
    k.m_optionSelected = m_option.isEmpty() ? 0 : 1;
    k.m_menuFunction = m_menuFunction;
    k.m_menuFunctionSelected = m_menuFunction.isEmpty() ? 0 : 1;
    k.m_userSelected = k.m_user.isEmpty() ? 0 : 1;
    k.m_groupSelected = k.m_group.isEmpty() ? 0 : 1;
    k.m_languageSelected = k.m_language.isEmpty() ? 0 : 1;
    editor.m_model = ModelFormat();
    editor.m_editor.m_displayFileCcsid = xfHelpDisplayFileOf(ModelFormat()).ccsid;
}

void xfHelpPropertiesDialog::OnAdd()
{
    if (!m_model)
        return;
    xfHelpEditDialog editor(this);
    editor.m_editor.m_mode = 1;
    xfCustomKeys& k = editor.m_editor.m_keys;
    k.m_user = m_config.QVUSRI;
    k.m_group = m_config.QVGRPID;
    k.m_language = m_config.QVLANGID;
    // A field names its format; a format names the second format only when
    // that has help of its own.
    setObjectKeys(editor, true, true, QString());
    // Must follow setObjectKeys, which would set the three flags again from the names. The names
    // stay in the keys; the page merely starts as a standard one, not tied to user, group or
    // language.
    if (m_config.QVADDHLS) {
        k.m_standard = 1;
        k.m_userSelected = k.m_groupSelected = k.m_languageSelected = 0;
    }
    for (const auto& document : m_model->GetHelpDocuments())
        if (document && !document->GetKey().isEmpty())
            editor.m_linkedKeys << document->GetKey();
    const int result = xfGetHelpServices().RunEditor(editor);
    if (result == xfHelpEditDialog::ResultSaved) {
        // The editor is a local object and its link goes with it, so the model is given a copy of
        // its own. It is added before Refresh so that the reload finds it in the model.
        auto link = std::make_unique<xfAttribute>();
        link->Copy(editor.m_editor.m_document.m_link);
        m_model->AddAttribute(std::move(link));
        m_tree->Refresh();
        // The new page is chosen, with the keys in the tree, ready to be
        // changed or viewed.
        const QString key = editor.m_editor.m_document.m_key;
        // The saved document belongs to the editor, not to a tree item, so its item is found by
        // key. An empty key matches nothing and leaves the selection alone. Choosing the item also
        // fires the handler that enables Modifica and Elimina.
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            const xfQVHDC* document = xfHelpTreeView::DocumentOf(*it);
            if (document && !key.isEmpty() && document->m_key == key) {
                m_tree->setCurrentItem(*it);
                m_tree->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    } else if (result == xfHelpEditDialog::ResultAttached) {
        // Several links may come back at once: each is copied into the model, and the tree is
        // reloaded once after the last.
        for (qsizetype i = 0; i < editor.m_links.GetSize(); ++i) {
            auto link = std::make_unique<xfAttribute>();
            link->Copy(*editor.m_links.GetAt(i));
            m_model->AddAttribute(std::move(link));
        }
        m_tree->Refresh();
    }
}

void xfHelpPropertiesDialog::OnModify()
{
    changeDocument(2);
}

void xfHelpPropertiesDialog::OnDelete()
{
    changeDocument(3);
}

// Document and link point into the tree item and are used again after the editor returns, so the
// tree must not be reloaded while the editor is open.
void xfHelpPropertiesDialog::changeDocument(int mode)
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (selected.isEmpty() || !m_model)
        return;
    QTreeWidgetItem* item = selected.first();
    xfQVHDC* document = xfHelpTreeView::DocumentOf(item);
    const int image = xfHelpTreeView::ImageOf(item);
    if (!document || (image != xfHelpTreeView::ImageStandard && image != xfHelpTreeView::ImageCustomised))
        return;
    const xfAttribute& link = document->m_link;
    // The sequence number separates standard pages from customised ones, and each kind needs its
    // own authority. The buttons test QVADDHLP alone, so a user with that but without QVADDHLS can
    // press Modifica on a standard page and gets the message here.
    const bool standard = link.m_sequence < xfHelpTreeView::kFirstCustomSequence;
    if ((standard && !m_config.QVADDHLS) || (!standard && !m_config.QVADDHLP)) {
        xfMessageBox(xfLoadResourceString(57350), xfMbOk | xfMbIconError);
        return;
    }
    xfHelpEditDialog editor(this);
    editor.m_editor.m_mode = mode;
    xfCustomKeys& k = editor.m_editor.m_keys;
    k.m_user = link.m_user;
    k.m_group = link.m_group;
    k.m_language = link.m_language;
    k.m_standard = standard ? 1 : 0;
    // A link format of "N" counts as no format. For a field, m_recordFormatSelected is then 0
    // although m_recordFormat still carries the format's name.
    const bool linkNamesFormat = !link.m_format.isEmpty() && link.m_format != QLatin1String("N");
    setObjectKeys(editor, linkNamesFormat, !link.m_object.isEmpty(), link.m_object);
    // The editor works on a copy, so leaving it without saving changes nothing in the tree.
    editor.m_editor.m_document.CopyFrom(*document);
    const int result = xfGetHelpServices().RunEditor(editor);
    // After a saved deletion the item stays in the tree, marked as removed and with its image
    // worked out again.
    if (mode == 3 && result == xfHelpEditDialog::ResultSaved) {
        document->m_removed = 1;
        m_tree->SetImage(item, xfHelpTreeView::DocumentImage(*document));
    }
}

// --- openers -------------------------------------------------------------------

namespace {

// Runs the dialog and gives the keyboard back to the control that had it:
// once the dialog is gone no window is active again by itself, and the
// user's next keys would go nowhere.
void runKeepingFocus(xfHelpPropertiesDialog& dialog)
{
    // A QPointer, because the control may be destroyed while the dialog is open; it then reads as
    // null and no focus is restored.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    xfGetHelpServices().RunProperties(dialog);
    if (!focused || QApplication::focusWidget() == focused || !focused->isVisible() || !focused->isEnabled())
        return;
    // The window is activated first: focus set in an inactive window takes effect only once that
    // window becomes active.
    focused->window()->activateWindow();
    focused->setFocus(Qt::OtherFocusReason);
}

} // namespace

void xfShowHelpProperties(QWidget* parent, xfBaseModel* model, xfFormatModel* secondFormat)
{
    xfHelpPropertiesDialog dialog(parent);
    dialog.m_model = model;
    dialog.m_secondFormat = secondFormat;
    runKeepingFocus(dialog);
}

// The holder receives the new links. Its library argument counts when the holder leads to no
// display file with a library; see HelpLibrary.
void xfShowMenuHelpProperties(QWidget* parent, xfBaseModel* holder, const QString& library,
                              const QString& menuFunction)
{
    xfHelpPropertiesDialog dialog(parent);
    dialog.m_model = holder;
    dialog.m_library = library;
    dialog.m_menuFunction = menuFunction;
    runKeepingFocus(dialog);
}

namespace {

// Null without an environment, without an active job, or when the active job is not an xfJobModel;
// callers must test it.
xfJobModel* activeJob()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    return env ? dynamic_cast<xfJobModel*>(env->m_activeSessionJob) : nullptr;
}

// The format the screen shows: the current one (a window's record), else
// the master record of the last answer.
xfFormatModel* currentFormat(const xfJobModel& job)
{
    return job.m_currentFormat ? job.m_currentFormat : job.GetMasterFormat();
}

// The format the frame's Help command shows: the window format, else the
// current one, else the main format.
xfFormatModel* shownFormat(const xfJobModel& job)
{
    if (job.m_windowFormat)
        return job.m_windowFormat;
    if (xfFormatModel* current = currentFormat(job))
        return current;
    return job.GetRootFormat();
}

// The main format's definition: its display file was loaded into it.
bool hasDefinition(const xfFormatModel* main)
{
    return main && !main->GetDisplayFileIdentity().name.isEmpty();
}

} // namespace

// Applies the same definition test as xfShowJobHelpProperties, and also asks for documents: help
// on either the main format or the shown one is enough.
bool xfJobHasHelp()
{
    xfJobModel* job = activeJob();
    if (!job || !hasDefinition(job->GetRootFormat()))
        return false;
    return xfHasHelpDocuments(job->GetRootFormat()) || xfHasHelpDocuments(shownFormat(*job));
}

void xfShowJobHelpProperties(QWidget* parent)
{
    xfJobModel* job = activeJob();
    if (!job || !hasDefinition(job->GetRootFormat()))
        return;
    // The shown format cannot be null here: its last fallback is the main format, which
    // hasDefinition has just found. The second format may be null.
    xfShowHelpProperties(parent, shownFormat(*job), currentFormat(*job));
}

bool xfOpenFormatHelp(xfFormatModel* format)
{
    QString file;
    // A null format is replaced by a temporary xfBaseModel that writes the file. If writing fails,
    // the help agent is not called.
    const bool written = format ? format->WriteHelpCommandFile(file) : xfBaseModel().WriteHelpCommandFile(file);
    return written && xfSendToHelpAgent(file);
}

namespace {

class HelpMenuServices : public xfMenuHelpServices
{
public:
    void ShowHelpProperties(QWidget* parent, xfBaseModel* holder, const QString& library,
                            const QString& shortcut) override
    {
        xfShowMenuHelpProperties(parent, holder, library, shortcut);
    }
};

} // namespace

void xfInstallHelpOpeners()
{
    // Static because the menus are handed a pointer to it: the object must outlive this call.
    // Calling again passes the same object.
    static HelpMenuServices menus;
    xfSetMenuHelpServices(&menus);
}
