/*
 * Takes one help document through creation from a template, pickup of a local file, editing,
 * attachment of found documents, or deletion. m_editor holds the state and does the host work, and
 * its m_mode steers the handlers: 1 while adding, 2 while editing an existing document, 3 while
 * deleting. Title, class and extension lead to the host path m_workingPath, that to a cache path,
 * and m_localPath names the local file the external editor opens. OnCancel is the way out: it
 * archives, discards or returns to the dialog, and m_result tells the caller what happened.
 */
#include "help/xfHelpEditDialog.h"

#include "attachments/xfAttachmentsDialog.h"
#include "attachments/xfAttachmentsServices.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "help/xfCustomizationKeyDialog.h"
#include "help/xfHelpSearchDialog.h"
#include "help/xfHelpControls.h"
#include "help/xfHelpServices.h"
#include "help/xfHlpTmplLst.h"
#include "help/xfHelpTreeView.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfObjectURL.h"
#include "shell/xfWaitMessage.h"
#include "shell/xfWaitMessageEx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QVBoxLayout>

namespace {

QString message(int id)
{
    return xfLoadResourceString(id);
}

// The part after the last dot, in upper case: "/a/page.v2.htm" gives "HTM", a name without a dot
// an empty string. Only the text is examined, so host paths work as well as local ones.
QString upperExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.toUpper();
}

bool isHtml(const QString& extension)
{
    return extension == QLatin1String("HTM") || extension == QLatin1String("HTML");
}

// The local cache path that belongs to a host path. The connection settings are loaded before the
// path is asked for. Callers take an empty answer to mean there is no cache place: OnNew stops,
// takeLocalFile stays with the picked file.
QString cacheOf(const QString& ifsPath, const QString& library)
{
    xfObjectURL url(ifsPath, library);
    url.LoadConnectionSettings();
    QString cache;
    url.GetCachePath(ifsPath, cache);
    return cache;
}

} // namespace

// Builds the controls and their connections; texts and data come in OnInitDialog. The key's boxes
// are disabled and its edits read-only, because the key is changed through OnCustomization and not
// here.
xfHelpEditDialog::xfHelpEditDialog(QWidget* parent) : xfBaseDialog(6017, parent)
{
    m_titleId = 59018;
    m_title.SetText(QStringLiteral("Quovane400 - Gestione Funzioni di Aiuto in Linea"));
    auto* layout = new QGridLayout(this);

    auto* head = new QGridLayout;
    head->addWidget(xfMakeHelpControl<QLabel>(IdTitleLabel, this), 0, 0);
    head->addWidget(xfMakeHelpControl<QLineEdit>(IdTitle, this), 0, 1);
    head->addWidget(xfMakeHelpControl<QLabel>(IdClassLabel, this), 1, 0);
    head->addWidget(xfMakeHelpControl<QComboBox>(IdClass, this), 1, 1);
    m_iconFrame = xfMakeHelpControl<QFrame>(IdIcon, this);
    m_iconFrame->setFrameShape(QFrame::Box);
    m_iconFrame->setFixedSize(48, 48);
    // The frame is a plain QFrame, so eventFilter draws the document's icon into it.
    m_iconFrame->installEventFilter(this);
    head->addWidget(m_iconFrame, 0, 2, 2, 1);
    layout->addLayout(head, 0, 0, 1, 2);

    auto* objects = xfMakeHelpControl<QGroupBox>(IdFunctionGroup, this);
    auto* og = new QGridLayout(objects);
    const int objectRows[][2] = {{IdDisplayFile, IdDisplayFileName}, {IdRecordFormat, IdRecordFormatName},
                                 {IdField, IdFieldName},             {IdFunctionKey, IdFunctionKeyName},
                                 {IdOption, IdOptionName},           {IdMenuFunction, IdMenuFunctionName}};
    int row = 0;
    for (const auto& r : objectRows) {
        auto* box = xfMakeHelpControl<QCheckBox>(r[0], objects);
        box->setEnabled(false);
        og->addWidget(box, row, 0);
        auto* edit = xfMakeHelpControl<QLineEdit>(r[1], objects);
        edit->setReadOnly(true);
        og->addWidget(edit, row, 1);
        ++row;
    }
    auto* library = xfMakeHelpControl<QLineEdit>(IdLibrary, objects);
    library->setReadOnly(true);
    og->addWidget(library, 0, 2);
    layout->addWidget(objects, 1, 0);

    auto* owners = xfMakeHelpControl<QGroupBox>(IdOwnerGroup, this);
    auto* ow = new QGridLayout(owners);
    auto* standard = xfMakeHelpControl<QCheckBox>(IdStandard, owners);
    standard->setEnabled(false);
    ow->addWidget(standard, 0, 0);
    const int ownerRows[][2] = {
        {IdCompany, IdCompanyName}, {IdLanguage, IdLanguageName}, {IdGroup, IdGroupName}, {IdUser, IdUserName}};
    row = 1;
    for (const auto& r : ownerRows) {
        auto* box = xfMakeHelpControl<QCheckBox>(r[0], owners);
        box->setEnabled(false);
        ow->addWidget(box, row, 0);
        auto* edit = xfMakeHelpControl<QLineEdit>(r[1], owners);
        edit->setReadOnly(true);
        edit->setEnabled(false);
        ow->addWidget(edit, row, 1);
        ++row;
    }
    layout->addWidget(owners, 1, 1);

    const int upkeep[2][5] = {{IdEntryGroup, IdEntryUserLabel, IdEntryUser, IdEntryDateLabel, IdEntryDate},
                              {IdChangeGroup, IdChangeUserLabel, IdChangeUser, IdChangeDateLabel, IdChangeDate}};
    const int times[2] = {IdEntryTime, IdChangeTime};
    for (int i = 0; i < 2; ++i) {
        auto* group = xfMakeHelpControl<QGroupBox>(upkeep[i][0], this);
        auto* g = new QGridLayout(group);
        g->addWidget(xfMakeHelpControl<QLabel>(upkeep[i][1], group), 0, 0);
        g->addWidget(xfMakeHelpControl<QLineEdit>(upkeep[i][2], group), 0, 1, 1, 2);
        g->addWidget(xfMakeHelpControl<QLabel>(upkeep[i][3], group), 1, 0);
        g->addWidget(xfMakeHelpControl<QLineEdit>(upkeep[i][4], group), 1, 1);
        g->addWidget(xfMakeHelpControl<QLineEdit>(times[i], group), 1, 2);
        // The edits are collected from the group, so this has to follow their creation.
        for (QLineEdit* e : group->findChildren<QLineEdit*>())
            e->setReadOnly(true);
        layout->addWidget(group, 2, i);
    }

    auto* operations = xfMakeHelpControl<QGroupBox>(IdOperations, this);
    auto* buttons = new QGridLayout(operations);
    const int ids[] = {IdNew, IdSearch, IdEdit, IdView, IdBrowse, IdPaste, IdSaveAs, IdCustomization, IdExit};
    int n = 0;
    for (int id : ids) {
        auto* b = xfMakeHelpControl<QPushButton>(id, operations);
        // Without this a focused button would take over as default. This way Enter keeps going to
        // the exit button, which is made the default below.
        b->setAutoDefault(false);
        // Five buttons to a row: IdBrowse, at index 4, ends row 0, IdPaste, at 5, starts row 1,
        // and IdExit, at 8, lands in row 1, column 3.
        buttons->addWidget(b, n / 5, n % 5);
        ++n;
    }
    layout->addWidget(operations, 3, 0, 1, 2);

    auto* exit = findChild<QPushButton*>(xfHelpControlName(IdExit));
    exit->setDefault(true);
    // One row for each button and its handler. A new button needs its id in the list above as
    // well, since the connection looks the button up by name.
    const struct
    {
        int id;
        void (xfHelpEditDialog::*handler)();
    } handlers[] = {{IdNew, &xfHelpEditDialog::OnNew},       {IdEdit, &xfHelpEditDialog::OnEdit},
                    {IdView, &xfHelpEditDialog::OnView},     {IdBrowse, &xfHelpEditDialog::OnBrowse},
                    {IdPaste, &xfHelpEditDialog::OnPaste},   {IdSaveAs, &xfHelpEditDialog::OnSaveAs},
                    {IdSearch, &xfHelpEditDialog::OnSearch}, {IdCustomization, &xfHelpEditDialog::OnCustomization},
                    {IdExit, &xfHelpEditDialog::OnCancel}};
    for (const auto& h : handlers)
        connect(findChild<QPushButton*>(xfHelpControlName(h.id)), &QPushButton::clicked, this, h.handler);
    // textEdited and activated fire for user input only, so DoDataExchange can fill the title and
    // the class list without running these handlers.
    connect(findChild<QLineEdit*>(xfHelpControlName(IdTitle)), &QLineEdit::textEdited, this, &xfHelpEditDialog::OnTitleChange);
    connect(findChild<QComboBox*>(xfHelpControlName(IdClass)), &QComboBox::activated, this, &xfHelpEditDialog::OnClassChange);

    // The storage's wait texts show in the please-wait box of the frame.
    m_editor.m_wait = [this](const QString& text) {
        // An empty text is the signal to hide the box; before the first wait there is none to
        // hide.
        if (text.isEmpty()) {
            if (m_waitBox)
                m_waitBox->Hide();
            return;
        }
        // The box is made at the first text and kept for later ones, so the frame version is
        // looked at once. Without an environment the plain box is used.
        if (!m_waitBox) {
            xf400EnvironmentControl* env = xfGetEnvironment();
            if (env && env->m_MainFrameVersion == 7)
                m_waitBox = std::make_unique<xfWaitMessageEx>(this);
            else
                m_waitBox = std::make_unique<xfWaitMessage>(this);
        }
        m_waitBox->Show(text);
    };
}

// The wait callback captures this dialog and the session pointer is borrowed from m_session, so
// both are taken out of the editor before the members go.
xfHelpEditDialog::~xfHelpEditDialog()
{
    m_editor.m_wait = nullptr;
    m_editor.m_session = nullptr;
}

// Prepares the editor, then the controls, then the document for the mode. The class list must be
// filled before the closing DoDataExchange(false), because selecting an index in an empty combo
// box has no effect.
int xfHelpEditDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    xfSetHelpControlTexts(this, {
        {IdTitleLabel, 58083, "Titolo"},
        {IdClassLabel, 58084, "Classe"},
        {IdFunctionGroup, 58059, "Estremi Funzione"},
        {IdDisplayFile, 58049, "File Video"},
        {IdRecordFormat, 58050, "Formato Record"},
        {IdField, 58051, "Campo"},
        {IdFunctionKey, 58052, "Tasto Funzione"},
        {IdOption, 58053, "Opzione"},
        {IdMenuFunction, 58054, "Funzione Menu"},
        {IdOwnerGroup, 58060, "Estremi Personalizzazione"},
        {IdStandard, 58092, "Funzione Standard"},
        {IdCompany, 58055, "Sis.informativo"},
        {IdLanguage, 58056, "Lingua"},
        {IdGroup, 58057, "Gruppo"},
        {IdUser, 58005, "Utente"},
        {IdEntryGroup, 58096, "Estremi Manutenzione"},
        {IdChangeGroup, 58097, "Estremi Manutenzione"},
        {IdEntryUserLabel, 58074, "Utente immissione"},
        {IdChangeUserLabel, 58075, "Utente modifica"},
        {IdEntryDateLabel, 58095, "Data/Ora  Immiss."},
        {IdChangeDateLabel, 58098, "Data/Ora Modifica"},
        {IdOperations, 58058, "Operazioni"},
        {IdNew, 58129, "&Nuovo"},
        {IdSearch, 58137, "&Cerca"},
        {IdEdit, 58130, "&Modifica"},
        {IdView, 58131, "&Visualizza"},
        {IdBrowse, 58132, "&Sfoglia"},
        {IdPaste, 58133, "&Incolla"},
        {IdSaveAs, 58134, "&Salva con Nome"},
        {IdCustomization, 58135, "&Personalizzazione"},
    });

    const xfSessionConfig& config = xfCurrentSessionConfig();
    xfHelpEditor& e = m_editor;
    // A link that came from the host keeps the user, group and language it names; otherwise the
    // session's own values fill the key.
    if (!e.m_hostLink) {
        e.m_keys.m_user = config.QVUSRI;
        e.m_keys.m_group = config.QVGRPID;
        e.m_keys.m_language = config.QVLANGID;
    }
    e.m_root = config.QVHPTH;
    m_session = xfOpenEnvironmentSession();
    e.m_session = m_session.get();

    e.LoadClasses(e.m_hostLink ? e.m_document.m_link.m_language : config.QVLANGID);
    auto* classes = findChild<QComboBox*>(xfHelpControlName(IdClass));
    // The items are added in the order of m_classes, so a combo box index is also an index into
    // m_classes. Sorting or filtering the list would break DoDataExchange and OnClassChange.
    for (int i = 0; i < e.m_classes.GetCount(); ++i)
        classes->addItem(e.m_classes.At(i).m_code);
    // From here on OnTitleChange reacts to typing.
    m_started = true;
    if (!config.QVADDHLS)
        findChild<QWidget*>(xfHelpControlName(IdStandard))->setEnabled(false);
    // The exit button is missing from the table above because its text depends on the mode: in
    // mode 3 the same button deletes, as OnCancel branches on the mode too.
    SetControlText(IdExit, e.m_mode == 3 ? 58068 : 58175,
                   e.m_mode == 3 ? QStringLiteral("Elimina") : QStringLiteral("&Esci/Archivia"));

    const auto disable = [this](std::initializer_list<int> ids) {
        // An id without a widget is passed over, so the lists may name controls freely.
        for (int id : ids)
            if (QWidget* w = findChild<QWidget*>(xfHelpControlName(id)))
                w->setEnabled(false);
    };
    // In mode 2 the title, the class and the key are fixed; what remains is to edit, view or save
    // a copy of the content.
    if (e.m_mode == 2) {
        disable({IdTitle, IdClass, IdNew, IdBrowse, IdFieldName, IdCustomization, IdPaste, IdSearch});
        e.RefreshDocumentPath();
        e.m_title = e.m_document.m_title;
        e.m_extension = upperExtension(e.m_document.m_documentPath);
        if (e.m_keys.m_standard && isHtml(e.m_extension)) {
            // A standard page is edited through its master document.
            const QString master = e.Storage().EditMasterBase(e.m_document.m_documentPath, e.CurrentClass());
            bool found = false;
            // Each extension is appended to the master base in turn and the first path that
            // resolves wins; for a base "/E/3/page" and an extension ".DOC" that is
            // "/E/3/page.DOC". With an empty base nothing is resolved and the loop ends with found
            // still false.
            for (const QString& extension : xfHelpMasterExtensions()) {
                e.m_workingPath = master + extension;
                if (!master.isEmpty() && e.ResolveDocument() == 3) {
                    found = true;
                    break;
                }
            }
            // No master was found, so the published page itself is fetched and converted into a
            // document. The conversion is tried only when the page resolved, since it reads the
            // local copy.
            if (!found) {
                e.m_workingPath = e.m_document.m_documentPath;
                QString converted;
                if (e.ResolveDocument() == 3 && e.ConvertToDocument(e.m_localPath, converted)) {
                    // The page's local copy has served its purpose once converted. It must be
                    // removed before m_localPath is overwritten, as its path would be lost
                    // afterwards.
                    xfHelpEditor::RemoveLocalFile(e.m_localPath);
                    e.m_workingPath = master + QStringLiteral(".DOC");
                    e.m_localPath = converted;
                } else {
                    xfMessageBox(message(57349), xfMbOk | xfMbIconWarning);
                }
            }
        } else {
            e.m_workingPath = e.m_document.m_documentPath;
            e.ResolveDocument();
        }
    } else if (e.m_mode == 3) {
        disable({IdTitle, IdClass, IdNew, IdEdit, IdBrowse, IdFieldName, IdCustomization, IdStandard, IdPaste,
                 IdSearch});
        e.RefreshDocumentPath();
        e.m_workingPath = e.m_document.m_documentPath;
        e.m_title = e.m_document.m_title;
        e.m_extension = upperExtension(e.m_workingPath);
        e.ResolveDocument();
    }
    if (isHtml(e.m_extension))
        disable({IdSaveAs});
    if (e.m_hostLink)
        disable({IdClass, IdView, IdCustomization});
    loadIcon(e.m_localPath);
    DoDataExchange(false);
    return 1;
}

// Saving reads only the title and the class, the two inputs a user can change here. Showing writes
// those two and the whole key, so call it with true first when typed input must survive a later
// call with false.
void xfHelpEditDialog::DoDataExchange(bool save)
{
    xfCustomKeys& k = m_editor.m_keys;
    auto* title = findChild<QLineEdit*>(xfHelpControlName(IdTitle));
    auto* classes = findChild<QComboBox*>(xfHelpControlName(IdClass));
    if (save) {
        m_editor.m_title = title->text();
        m_editor.m_classIndex = classes->currentIndex();
        return;
    }
    title->setText(m_editor.m_title);
    classes->setCurrentIndex(m_editor.m_classIndex);
    const struct
    {
        int id;
        int flag;
    } flags[] = {{IdStandard, k.m_standard},
                 {IdDisplayFile, k.m_displayFileSelected},
                 {IdRecordFormat, k.m_recordFormatSelected},
                 {IdField, k.m_fieldSelected},
                 {IdFunctionKey, k.m_functionKeySelected},
                 {IdMenuFunction, k.m_menuFunctionSelected},
                 {IdOption, k.m_optionSelected},
                 {IdCompany, k.m_informationSystemSelected},
                 {IdLanguage, k.m_languageSelected},
                 {IdGroup, k.m_groupSelected},
                 {IdUser, k.m_userSelected}};
    for (const auto& f : flags)
        findChild<QCheckBox*>(xfHelpControlName(f.id))->setChecked(f.flag != 0);
    const struct
    {
        int id;
        const QString& text;
    } texts[] = {{IdDisplayFileName, k.m_displayFile}, {IdLibrary, k.m_library},
                 {IdRecordFormatName, k.m_recordFormat}, {IdFieldName, k.m_field},
                 {IdFunctionKeyName, k.m_functionKey},  {IdOptionName, k.m_option},
                 {IdMenuFunctionName, k.m_menuFunction}, {IdCompanyName, k.m_informationSystem},
                 {IdLanguageName, k.m_language},        {IdGroupName, k.m_group},
                 {IdUserName, k.m_user}};
    for (const auto& t : texts)
        findChild<QLineEdit*>(xfHelpControlName(t.id))->setText(t.text);
}

// The path is rebuilt from what the editor holds, not from the controls. Callers that want the
// typed title or chosen class used must save them first, as OnClassChange does.
void xfHelpEditDialog::refresh()
{
    m_editor.BuildDocumentPath();
    DoDataExchange(false);
}

// An empty path clears the icon, and eventFilter then leaves the frame blank. The update is needed
// because the icon is drawn only when the frame repaints.
void xfHelpEditDialog::loadIcon(const QString& file)
{
    m_icon = file.isEmpty() ? QIcon() : QFileIconProvider().icon(QFileInfo(file));
    m_iconFrame->update();
}

// Draws the icon during the frame's own paint event, the time at which a painter may be opened on
// it.
bool xfHelpEditDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_iconFrame && event->type() == QEvent::Paint && !m_icon.isNull()) {
        QPainter painter(m_iconFrame);
        const QRect r = m_iconFrame->contentsRect();
        // In a frame 48 pixels wide with equal borders the centre is 23, so the icon covers 8 to
        // 39 and leaves 8 pixels on either side.
        m_icon.paint(&painter, QRect(r.center().x() - 15, r.center().y() - 15, 32, 32));
        // False lets the frame go on to draw its border; the painter is closed on return, before
        // the frame opens its own.
        return false;
    }
    return xfBaseDialog::eventFilter(watched, event);
}

// A process that is still starting counts as running, since everything but NotRunning does.
// OnCancel relies on this to keep the dialog open while the document is being edited.
bool xfHelpEditDialog::IsEditorRunning() const
{
    return m_editorProcess && m_editorProcess->state() != QProcess::NotRunning;
}

// Hands the local copy to the external program together with the host path and library it stands
// for. Without a UI environment or a local file nothing happens.
void xfHelpEditDialog::openInEditor()
{
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    if (!ui || m_editor.m_localPath.isEmpty())
        return;
    // The old process object is dropped first, so that IsEditorRunning speaks of the new start and
    // not of an earlier one.
    m_editorProcess.reset();
    const xfObjectURL object(m_editor.m_workingPath, m_editor.m_keys.m_library);
    // The pause follows only a successful start and blocks the dialog while it lasts; a wait of 0
    // or less skips it.
    if (ui->StartOleObjectBroker(object, m_editor.m_localPath, m_editorProcess) && m_editorWaitMs > 0)
        QThread::msleep(ulong(m_editorWaitMs));
}

// Makes a document from a template: the title and class are checked, a template is chosen, its
// content is fetched into the cache under the new document's name, and the editor is opened on it.
void xfHelpEditDialog::OnNew()
{
    DoDataExchange(true);
    xfHelpEditor& e = m_editor;
    if (e.m_title.trimmed().isEmpty()) {
        xfMessageBox(message(57406), xfMbOk | xfMbIconWarning);
        return;
    }
    if (!e.HasClass())
        return;
    QStringList templates;
    if (!e.LoadTemplateList(templates))
        return;
    int chosen = 0;
    if (templates.isEmpty()) {
        xfMessageBox(message(57405), xfMbOk | xfMbIconWarning);
        return;
    }
    // A single template is taken without asking. With several, an index outside the list ends the
    // action before any path is built.
    if (templates.size() > 1) {
        xfHlpTmplLst list(this);
        list.m_templates = templates;
        chosen = xfGetHelpServices().RunTemplateList(list);
        if (chosen < 0 || chosen >= templates.size())
            return;
    }
    const QString chosenTemplate = templates.at(chosen);
    // The extension comes from the template and must be set before the path is built: a template
    // ending in ".dot" gives "DOT" and so a document with "DOC".
    e.m_extension = xfHelpTemplateExtension(upperExtension(chosenTemplate));
    e.BuildDocumentPath();
    e.m_localPath = cacheOf(e.m_workingPath, e.m_keys.m_library);
    // The template is read from the host but written to the new document's cache path, so the
    // template itself is not edited. Any answer other than 1 counts as failure.
    if (e.m_localPath.isEmpty() || m_session->GetIFSObject(chosenTemplate, e.m_localPath, 1, 0, 0) != 1) {
        xfMessageBox(message(57404), xfMbOk | xfMbIconWarning);
        return;
    }
    loadIcon(e.m_localPath);
    e.m_fileLoaded = true;
    openInEditor();
    DoDataExchange(false);
}

// Opens the document in modes 1 and 2. Only an added document may need its local copy put in place
// first.
void xfHelpEditDialog::OnEdit()
{
    xfHelpEditor& e = m_editor;
    if (e.m_mode != 1 && e.m_mode != 2)
        return;
    if (e.m_mode == 1) {
        const QString cache = cacheOf(e.m_workingPath, e.m_keys.m_library);
        if (e.m_sourcePath.isEmpty() && e.m_localCopy.isEmpty()) {
            // Neither a picked file nor a local copy is recorded, so the cache path is noted as
            // the local copy.
            e.m_localCopy = cache;
        } else if (!e.m_sourcePath.isEmpty() && !cache.isEmpty() && cache != e.m_sourcePath) {
            // The working path may have moved since the file was picked, for example through a new
            // title, so the file is copied to the cache path that fits now. QFile::copy does not
            // overwrite, hence the removal first.
            QFile::remove(cache);
            QFile::copy(e.m_sourcePath, cache);
            e.m_localPath = cache;
        }
    }
    openInEditor();
}

// Shows m_document, the document as the editor has it on record, and not the local file being
// worked on. The display file's identity is passed only when there is a model to take it from.
void xfHelpEditDialog::OnView()
{
    const xfCustomKeys& k = m_editor.m_keys;
    const xfDisplayFileIdentity file = xfHelpDisplayFileOf(m_model);
    xfShowHelpInAgent(m_editor.m_document, m_editor.m_root, k.m_displayFile, k.m_displayFileLibrary,
                      k.m_recordFormat, k.m_field, m_model ? &file : nullptr);
}

// Common end of OnBrowse and OnPaste. An empty path, as after a cancelled choice, or anything that
// is not a file answers false and leaves the editor as it was.
bool xfHelpEditDialog::takeLocalFile(const QString& file)
{
    xfHelpEditor& e = m_editor;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    e.m_sourcePath = file;
    // The picked file is the local path to begin with and remains so when there is no cache path
    // or the copy fails.
    e.m_localPath = file;
    // Extension and source name are set before the path is built, so that it is made for this file
    // and not for an earlier one.
    e.m_extension = upperExtension(file);
    e.m_sourceName = QFileInfo(file).completeBaseName();
    loadIcon(file);
    e.m_fileLoaded = true;
    e.BuildDocumentPath();
    const QString cache = cacheOf(e.m_workingPath, e.m_keys.m_library);
    if (!cache.isEmpty() && cache != file) {
        QFile::remove(cache);
        if (QFile::copy(file, cache))
            e.m_localPath = cache;
    }
    DoDataExchange(false);
    return true;
}

// A title and a class are required before a file is taken, because the document's path is built as
// soon as it is.
void xfHelpEditDialog::OnBrowse()
{
    DoDataExchange(true);
    if (m_editor.m_title.trimmed().isEmpty() || !m_editor.HasClass()) {
        xfMessageBox(message(57410), xfMbOk | xfMbIconWarning);
        return;
    }
    const QString title = xfLoadResourceString(59039).isEmpty() ? QStringLiteral("Select File")
                                                                 : xfLoadResourceString(59039);
    takeLocalFile(xfGetAttachmentsServices().OpenFile(this, title));
}

void xfHelpEditDialog::OnPaste()
{
    DoDataExchange(true);
    if (m_editor.m_title.trimmed().isEmpty() || !m_editor.HasClass()) {
        xfMessageBox(message(57410), xfMbOk | xfMbIconWarning);
        return;
    }
    const QString file = xfGetHelpServices().ClipboardFileName();
    if (file.isEmpty())
        return;
    if (m_editor.m_wait)
        m_editor.m_wait(message(57439));
    if (m_pasteWaitMs > 0)
        QThread::msleep(ulong(m_pasteWaitMs));
    // An empty text takes the wait box down again before the file is handled.
    if (m_editor.m_wait)
        m_editor.m_wait(QString());
    takeLocalFile(file);
}

// Copies the local file to a place of the user's choice; m_localPath stays the same, so later
// edits still go to the original copy. HTML pages are refused.
void xfHelpEditDialog::OnSaveAs()
{
    const QString local = m_editor.m_localPath;
    if (local.isEmpty() || !QFileInfo(local).isFile()) {
        xfMessageBox(message(57408), xfMbOk | xfMbIconWarning);
        return;
    }
    if (isHtml(upperExtension(local))) {
        xfMessageBox(message(57407), xfMbOk | xfMbIconWarning);
        return;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString target = xfGetAttachmentsServices().SaveFile(
        this, xfLoadResourceString(58134), documents + QLatin1Char('/') + QFileInfo(local).fileName());
    if (target.isEmpty())
        return;
    if (QFileInfo::exists(target)) {
        if (xfMessageBox(message(57383), xfMbOkCancel | xfMbIconQuestion) != xfIdOk)
            return;
        // The user has agreed to replace the file, and it has to go first because QFile::copy
        // fails on an existing target.
        QFile::remove(target);
    }
    QFile::copy(local, target);
}

void xfHelpEditDialog::OnCustomization()
{
    xfCustomizationKeyDialog dialog(this);
    dialog.m_keys = m_editor.m_keys;
    // Cleared so that after the run it tells whether the user touched anything. Accepting an
    // untouched key changes nothing.
    dialog.m_keys.m_changed = 0;
    if (xfGetHelpServices().RunCustomization(dialog) != QDialog::Accepted || !dialog.m_keys.m_changed)
        return;
    // The key from before the first change is kept, with m_changed as the sign that it is filled.
    // After changes from A to B and from B to C it still holds A.
    if (!m_editor.m_previousKeys.m_changed) {
        m_editor.m_previousKeys = m_editor.m_keys;
        m_editor.m_previousKeys.m_changed = 1;
    }
    m_editor.m_keys = dialog.m_keys;
    m_editor.m_keys.m_changed = 0;
    DoDataExchange(false);
}

// Links every selected search result to the current key, collects copies of the links in m_links,
// and closes with ResultAttached if at least one was taken.
void xfHelpEditDialog::OnSearch()
{
    xfHelpSearchDialog dialog(this);
    dialog.m_session = m_session.get();
    dialog.m_keys = m_editor.m_keys;
    dialog.m_classes = &m_editor.m_classes;
    dialog.m_model = m_model;
    dialog.m_editor = &m_editor;
    if (xfGetHelpServices().RunSearch(dialog) != QDialog::Accepted)
        return;
    int taken = 0;
    for (int row : dialog.Grid()->SelectedRows()) {
        // Grid rows count from 1 and results from 0: row 3 is result 2, and row 0 has no result.
        if (row < 1 || row > int(dialog.m_results.size()))
            continue;
        const xfQVHDC& found = *dialog.m_results.at(size_t(row - 1));
        // A document already linked is passed over, so selecting it twice writes one link. Results
        // without a key cannot be compared and are not skipped.
        if (!found.m_key.isEmpty() && m_linkedKeys.contains(found.m_key))
            continue;
        m_linkedKeys << found.m_key;
        xfHelpEditor& e = m_editor;
        e.m_mode = 1;
        e.m_title = found.m_title;
        e.m_workingPath = found.m_documentPath;
        e.m_classIndex = e.ClassIndexOf(found.m_helpClass);
        e.m_document.m_key = found.m_key;
        e.WriteHelpLink(1, e.m_keys);
        auto link = std::make_unique<xfAttribute>();
        // The next round writes its link through the same m_document, so the list needs a copy of
        // its own.
        link->Copy(e.m_document.m_link);
        m_links.Add(std::move(link));
        ++taken;
    }
    if (taken > 0)
        end(ResultAttached);
}

void xfHelpEditDialog::OnTitleChange()
{
    if (!m_started || m_editor.m_mode != 1)
        return;
    auto* title = findChild<QLineEdit*>(xfHelpControlName(IdTitle));
    // At most 39 characters remain: the 40th brings the message and is cut off, and a pasted title
    // of 60 is cut to 39 as well. The setText call does not run this handler again, because it
    // does not emit textEdited.
    if (title->text().size() >= 40) {
        xfMessageBox(xfFormatMessageText(message(57475), {}).replace(QStringLiteral("%d"), QStringLiteral("40")),
                     xfMbOk | xfMbIconWarning);
        title->setText(title->text().left(39));
    }
    DoDataExchange(true);
    m_editor.BuildDocumentPath();
}

void xfHelpEditDialog::OnClassChange()
{
    setCursor(Qt::WaitCursor);
    auto* classes = findChild<QComboBox*>(xfHelpControlName(IdClass));
    xfHelpEditor& e = m_editor;
    if (e.m_mode == 1) {
        e.m_classIndex = classes->currentIndex();
        if (e.HasClass()) {
            const QString path = e.m_classes.At(e.m_classIndex).m_path;
            // The folder named by the class's own path comes first; the standard class folder is
            // used when that gives none.
            QString folder = e.Storage().ClassPathFolder(path, e.CurrentClass());
            if (folder.isEmpty())
                folder = e.Storage().ClassFolder(e.CurrentClass());
            e.m_classFolder = folder;
            if (m_session && !folder.isEmpty())
                m_session->CheckIFSPath(folder);
        }
    } else {
        e.m_classIndex = e.ClassIndexOf(e.m_document.m_helpClass);
    }
    DoDataExchange(true);
    refresh();
    unsetCursor();
}

// Closes with Rejected, so a caller has to read m_result, and not the dialog code, to learn the
// outcome. The qualified call goes straight to QDialog, past any override of done.
void xfHelpEditDialog::end(int code)
{
    m_result = code;
    QDialog::done(QDialog::Rejected);
}

// The exit button's handler. While the editor program runs it does nothing, so the local file is
// neither archived nor removed under an open document.
void xfHelpEditDialog::OnCancel()
{
    if (IsEditorRunning())
        return;
    if (m_editor.m_mode == 3) {
        // Deleting asks its own question, not the choice of saving.
        const QString ask = xfLoadResourceString(57522);
        if (xfMessageBox(ask.isEmpty() ? QStringLiteral("Eliminare l'help selezionato?") : ask,
                         xfMbYesNo | xfMbIconQuestion)
            == xfIdYes) {
            // The result is set before Archive and the dialog closes after it. Answering no leaves
            // the dialog open.
            DoDataExchange(true);
            m_result = ResultSaved;
            m_editor.Archive();
            QDialog::done(QDialog::Rejected);
        }
        return;
    }
    xfExitOptionsDialog options(nullptr);
    // The exit choice carries the editor's caption, not the attachments'.
    options.SetCaption(windowTitle());
    xfGetAttachmentsServices().RunExitOptions(options);
    if (options.m_choice == xfExitOptionsDialog::IdSave) {
        DoDataExchange(true);
        m_result = ResultSaved;
        m_editor.Archive();
        QDialog::done(QDialog::Rejected);
        return;
    }
    if (options.m_choice == xfExitOptionsDialog::IdDiscard) {
        xfHelpEditor::RemoveLocalFile(m_editor.m_localPath);
        QDialog::done(QDialog::Rejected);
        return;
    }
    // Any other choice returns to the dialog, with the path rebuilt and the controls shown again
    // from the editor's state.
    refresh();
}
