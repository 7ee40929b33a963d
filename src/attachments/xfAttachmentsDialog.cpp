/*
 * Drives one attachment link from the host's display-file answer to the stored document and back.
 * The kind in the link record decides which controls work and what Confirm does. Documents are
 * edited as local copies whose cache path derives from m_storedPath, so the link path is built
 * before a document is copied, opened or uploaded. UpdateData moves values between controls and
 * record in either direction. Confirm stores the document, assigns the answer key and calls
 * Proceed, which posts the model and then ends the dialog or takes up the next link record.
 */
#include "attachments/xfAttachmentsDialog.h"

#include "attachments/core/xfAttachmentRules.h"
#include "attachments/core/xfDigitalSigner.h"
#include "attachments/xfAttachmentsServices.h"
#include "attachments/xfPinDialog.h"
#include "attachments/xfPrintBoxSelectDialog.h"
#include "attachments/xfScanDialog.h"
#include "environment/xfSessionConfig.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfFileUtils.h"
#include "environment/xfGatewayNames.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfPathUtils.h"
#include "foundation/xfProcessUtils.h"
#include "foundation/xfResourceStrings.h"
#include "foundation/xfSignedDocument.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfQuovane400Session.h"
#include "host/xfSignOn.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfDateUtils.h"
#include "model/xfDisplayFile.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "queries/core/xfJobModel.h"
#include "queries/core/xfObjectURL.h"
#include "queries/core/xfQQueryFile.h"
#include "shell/xfDrawingAndFormatting.h"
#include "shell/xfWaitMessage.h"
#include "shell/xfWaitMessageEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

using namespace xfAttachmentRules;

namespace {

// The link record's fields, by role. XXXDSFLD, XXXOPTVI, DERDATEI and
// DERDATEU are the host's fixed names; the others are the demo programs'.
constexpr const char* kFormatName = "QVT2";
constexpr const char* kKindField = "XXXDSFLD";
constexpr const char* kOptionsField = "XXXOPTVI";
constexpr const char* kClassField = "XXXCLASSE";
constexpr const char* kPathField = "XXXPATH";
constexpr const char* kTitleField = "XXXTITOLO";
constexpr const char* kDescriptionField = "XXXDESCR";
constexpr const char* kKey1Field = "XXXKEY1";
constexpr const char* kKey2Field = "XXXKEY2";
constexpr const char* kKey3Field = "XXXKEY3";
constexpr const char* kSortField = "XXXORDIN";
constexpr const char* kPrivateField = "XXXPRIV";
constexpr const char* kInProgressField = "XXXREVCOR";
constexpr const char* kAlignField = "XXXALLIN";
constexpr const char* kRevisionField = "XXXREVIS";
constexpr const char* kEntryDateField = "DERDATEI";
constexpr const char* kEntryTimeField = "DERORAI";
constexpr const char* kChangeDateField = "DERDATEU";
constexpr const char* kChangeTimeField = "DERORAU";
constexpr const char* kEntryUserField = "DERUTEI";
constexpr const char* kChangeUserField = "DERUTEU";
constexpr const char* kTemplateField = "XXXMODELLO";
constexpr const char* kPrefilledField = "XXXDOCPRE";

// Kept apart from kLimits because the title is cut in an addition only, where it goes into the
// stored path.
constexpr int kTitleLimit = 40;

// One row of kLimits: a control and the number of characters it may hold.
struct Limit {
    int id;
    int limit;
};
// OnLimitedTextChange cuts a longer text to the limit and tells the user. buildControls connects
// the edits from this table, so a new row needs no other code.
const Limit kLimits[] = {{xfAttachmentsDialog::IdDescription, 80},
                         {xfAttachmentsDialog::IdKey1, 20},
                         {xfAttachmentsDialog::IdKey2, 20},
                         {xfAttachmentsDialog::IdKey3, 20},
                         {xfAttachmentsDialog::IdSortOrder, 10}};

// Masked edits: their Qt mask and the record's own mask ("#" a digit).
struct Mask {
    int id;
    const char* mask;
};
// These strings serve twice: OnInitDialog turns them into Qt input masks, and exchangeMasked walks
// through them to lay the record's digits out.
const Mask kMasks[] = {{xfAttachmentsDialog::IdRevision, "#.##"},   {xfAttachmentsDialog::IdEntryDate, "##/##/##"},
                       {xfAttachmentsDialog::IdEntryTime, "##:##:##"}, {xfAttachmentsDialog::IdChangeDate, "##/##/##"},
                       {xfAttachmentsDialog::IdChangeTime, "##:##:##"}};

// An id without a row gives an empty mask, with which exchangeMasked would show nothing.
const char* maskOf(int id)
{
    for (const Mask& m : kMasks)
        if (m.id == id)
            return m.mask;
    return "";
}

// The part after the last dot of the file name, in its own case: "a.tar.gz" gives "gz" and
// "README" gives an empty text. Looking at the name alone keeps a dot in a folder from counting.
QString extensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Cuts at the last dot: "offer.v2.pdf" gives "offer.v2".
QString baseNameOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// The rows of a query answer file as column -> value maps; `cpf` gets the
// answer's SQLCPF (the query failed on the host when it is not empty).
std::vector<QHash<QString, QString>> queryRows(const QString& file, QString* cpf)
{
    std::vector<QHash<QString, QString>> out;
    xfFormatModel scratch;
    xfQQueryFile answer;
    const int loaded = answer.Load(file, &scratch, 1, QStringLiteral("RECORDS"));
    // A file that did not load also leaves `cpf` empty, so an empty code with no rows does not by
    // itself mean that the query succeeded.
    if (cpf)
        *cpf = loaded ? answer.m_sqlCpf.trimmed() : QString();
    if (!loaded)
        return out;
    // The answer was loaded as a subfile named RECORDS into the scratch model; the rows belong to
    // that model, which is why their values are copied out.
    auto* rows = dynamic_cast<xfSubfileModelEx*>(scratch.FindFormatByName(QStringLiteral("RECORDS")));
    if (!rows)
        return out;
    const int columns = rows->GetFormatFieldCount();
    auto& all = rows->GetAllRows();
    for (int r = 0; r < all.GetSize(); ++r) {
        xfSubfileRow* row = all.GetAt(r);
        if (!row)
            continue;
        QHash<QString, QString> values;
        // The smaller of the two counts bounds the loop, so a row shorter than the format is read
        // as far as it goes.
        for (int i = 0; i < columns && i < row->GetFieldCount(); ++i) {
            const xfFieldModel* column = rows->GetFormatField(i);
            xfFieldModel* cell = row->GetField(i);
            // Hidden columns are left out of the map; looking one up later gives an empty text, as
            // for a column the query did not return.
            if (column && cell && !column->IsHidden())
                values.insert(column->m_Name, cell->GetValue().trimmed());
        }
        out.push_back(std::move(values));
    }
    return out;
}

// Copies `source` over `target` through a temporary file beside it, so a
// failed write leaves what was there; `why` gets the reason of a failure.
bool xfWriteCopy(const QString& source, const QString& target, QString& why)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        why = in.errorString();
        return false;
    }
    // QSaveFile writes beside the target and puts the new file in its place at commit(), so an
    // early return leaves the old file as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        why = out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        // An empty chunk can also be a plain end of file, so the stream's error state decides.
        // Chunks are 1 << 16 = 65536 bytes, which keeps large documents out of memory.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            why = in.errorString();
            out.cancelWriting();
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            why = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    // Errors that show up while the data is flushed or the file is renamed come out here, so the
    // copy counts as made after this call and not before.
    if (!out.commit()) {
        why = out.errorString();
        return false;
    }
    return true;
}

// Column of the template table for a zero-based index: 0 gives XLICD1, 8 gives XLICD9, 9 gives
// XLICDA and 15 gives XLICDG. The class table numbers its columns in decimals instead, as
// LoadClassesFromTable does.
QString idColumn(int index)
{
    return index < 9 ? QStringLiteral("XLICD%1").arg(index + 1) : QStringLiteral("XLICD") + QChar(u'A' + (index - 9));
}

} // namespace

// --- exit options ------------------------------------------------------------------------

xfExitOptionsDialog::xfExitOptionsDialog(QWidget* parent)
    : xfBaseDialog(2076, parent)
{
    // The "ctl<id>" object names matter: Check and OnConfirm find the radio buttons by them.
    setObjectName(QStringLiteral("exitOptions"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("ctl%1").arg(IdGroup));
    auto* inner = new QVBoxLayout(group);
    for (int id : {IdSave, IdDiscard, IdCancelExit}) {
        auto* radio = new QRadioButton(group);
        radio->setObjectName(QStringLiteral("ctl%1").arg(id));
        inner->addWidget(radio);
    }
    layout->addWidget(group);
    auto* confirm = new QPushButton(QStringLiteral("Conferma"), this);
    confirm->setObjectName(QStringLiteral("ctl%1").arg(IdConfirm));
    confirm->setDefault(true);
    connect(confirm, &QPushButton::clicked, this, &xfExitOptionsDialog::OnConfirm);
    layout->addWidget(confirm);
    m_titleId = 58102;
    m_title.SetText(QStringLiteral("Quovane400 - Gestione Allegati"));
}

int xfExitOptionsDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(IdSave, 58099, QStringLiteral("Salva modifiche"));
    SetControlText(IdDiscard, 58100, QStringLiteral("Abbandona modifiche"));
    SetControlText(IdCancelExit, 58028, QStringLiteral("Annulla"));
    if (auto* group = findChild<QGroupBox*>(QStringLiteral("ctl%1").arg(IdGroup)))
        group->setTitle(xfLoadResourceString(58101, "Opzioni di uscita"));
    // A caption set by the caller replaces the title given by the base dialog, so it has to be
    // applied after the base's initialisation.
    if (!m_caption.isEmpty())
        setWindowTitle(m_caption);
    // Saving is the preselected choice.
    Check(IdSave);
    return 1;
}

void xfExitOptionsDialog::Check(int id)
{
    if (auto* radio = findChild<QRadioButton*>(QStringLiteral("ctl%1").arg(id)))
        radio->setChecked(true);
}

// Reports the choice through m_choice and accepts in either case. With no button checked the
// choice stays 0, which OnCancel takes as neither saving nor discarding and so keeps the
// attachments dialog open.
void xfExitOptionsDialog::OnConfirm()
{
    m_choice = 0;
    for (int id : {IdSave, IdDiscard, IdCancelExit}) {
        auto* radio = findChild<QRadioButton*>(QStringLiteral("ctl%1").arg(id));
        if (radio && radio->isChecked()) {
            m_choice = id;
            break;
        }
    }
    accept();
}

// --- construction -----------------------------------------------------------------------

xfAttachmentsDialog::xfAttachmentsDialog(xfJobModel* job, xfQuovane400Session* session,
                                         xfQuovane400ResponseEx* answer, QWidget* parent)
    : xfBaseDialog(6011, parent)
    , m_job(job)
    , m_answer(answer)
{
    // The session used is the job's own, passed to LoadLinkRecord below; later code reads it back
    // from the model.
    Q_UNUSED(session);
    setObjectName(QStringLiteral("attachmentsDialog"));
    // The clock is a member so that the keep-alive can run on another time source; it counts in
    // seconds.
    m_clock = [] { return QDateTime::currentSecsSinceEpoch(); };
    m_title.SetText(QStringLiteral("QUOVANE400 - GESTIONE ALLEGATI"));
    xfGetUniqueTempFolder(m_tempFolder);
    xfRemoveTrailingBackslash(m_tempFolder);
    // The dialog's own files (copies handed to outside programs) stay with
    // the user alone and go with the dialog.
    if (QDir().mkpath(m_tempFolder))
        QFile::setPermissions(m_tempFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The controls have to exist before the record is loaded, because loading may fetch the
    // document and put its icon into m_iconLabel.
    buildControls();
    // Without a job the session is null and the record stays null; OnCancel has its own way out
    // for that state.
    LoadLinkRecord(job ? job->GetSession() : nullptr);
}

xfAttachmentsDialog::~xfAttachmentsDialog()
{
    if (m_timer)
        m_timer->stop();
    // The counterpart of the call with 0 in OnInitDialog.
    if (xf400EnvironmentControl* env = xfGetEnvironment())
        env->EnableNotificationChannel(1);
    // m_class points into m_classes without owning anything, so it is dropped before the list that
    // owns the object.
    if (m_class)
        m_class = nullptr;
    m_classes.clear();
    m_dataSources.clear();
    // The signed copy made by Sign lies in this folder and goes with it.
    if (!m_tempFolder.isEmpty())
        QDir(m_tempFolder).removeRecursively();
}

QWidget* xfAttachmentsDialog::Control(int id) const
{
    return xfGetDlgItem(const_cast<xfAttachmentsDialog*>(this), id);
}

// Builds the layout and the connections; most texts follow in OnInitDialog, where the resource
// strings are loaded. The name "ctl<id>" given by `make` is what the later lookups by id rely on,
// so a control added without it would not be connected or filled.
void xfAttachmentsDialog::buildControls()
{
    auto make = [this](auto* widget, int id) {
        widget->setObjectName(QStringLiteral("ctl%1").arg(id));
        return widget;
    };
    auto edit = [&](int id) { return make(new QLineEdit(this), id); };
    auto label = [&](int id) { return make(new QLabel(this), id); };
    auto group = [&](int id) { return make(new QGroupBox(this), id); };
    auto button = [&](int id) { return make(new QPushButton(this), id); };

    auto* top = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 1);
    top->addLayout(columns);

    // The document: title, revision, class, description, private.
    QGroupBox* document = group(7355);
    auto* d = new QGridLayout(document);
    d->addWidget(label(7233), 0, 0);
    d->addWidget(edit(IdTitle), 0, 1, 1, 3);
    d->addWidget(label(7356), 1, 0);
    d->addWidget(edit(IdRevision), 1, 1);
    auto* inProgress = make(new QCheckBox(QStringLiteral("Revisione in corso"), this), IdRevisionInProgress);
    d->addWidget(inProgress, 1, 2, 1, 2);
    d->addWidget(label(7359), 2, 0);
    auto* combo = make(new QComboBox(this), IdClassCombo);
    d->addWidget(combo, 2, 1, 1, 2);
    QLineEdit* code = edit(IdClassCode);
    code->setReadOnly(true);
    d->addWidget(code, 2, 3);
    d->addWidget(label(7330), 3, 0);
    d->addWidget(edit(IdDescription), 3, 1, 1, 3);
    d->addWidget(make(new QCheckBox(this), IdPrivate), 4, 1);
    left->addWidget(document);

    // Keywords and sort order.
    QGroupBox* keywords = group(7171);
    auto* k = new QGridLayout(keywords);
    k->addWidget(label(7360), 0, 0);
    k->addWidget(edit(IdKey1), 0, 1);
    k->addWidget(edit(IdKey2), 0, 2);
    k->addWidget(edit(IdKey3), 0, 3);
    k->addWidget(label(7361), 1, 0);
    k->addWidget(edit(IdSortOrder), 1, 1);
    left->addWidget(keywords);

    // Who entered and changed the link, and when.
    QGroupBox* upkeep = group(7125);
    auto* u = new QGridLayout(upkeep);
    u->addWidget(label(7238), 0, 0);
    u->addWidget(edit(IdEntryUser), 0, 1);
    u->addWidget(label(7239), 0, 2);
    u->addWidget(edit(IdChangeUser), 0, 3);
    u->addWidget(label(7325), 1, 0);
    u->addWidget(edit(IdEntryDate), 1, 1);
    u->addWidget(edit(IdEntryTime), 1, 2);
    u->addWidget(label(7326), 2, 0);
    u->addWidget(edit(IdChangeDate), 2, 1);
    u->addWidget(edit(IdChangeTime), 2, 2);
    // The upkeep values come from the record and are shown, not typed.
    for (int id : {IdEntryUser, IdChangeUser, IdEntryDate, IdEntryTime, IdChangeDate, IdChangeTime})
        setReadOnly(id, true);
    left->addWidget(upkeep);

    // The document's paths and icon.
    QGroupBox* paths = group(7130);
    auto* p = new QGridLayout(paths);
    p->addWidget(label(7357), 0, 0);
    p->addWidget(edit(IdPathToArchive), 0, 1);
    p->addWidget(label(7358), 1, 0);
    QLineEdit* stored = edit(IdStoredPath);
    stored->setReadOnly(true);
    p->addWidget(stored, 1, 1);
    auto* frame = make(new QFrame(this), IdIcon);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFixedSize(48, 48);
    m_iconLabel = new QLabel(frame);
    m_iconLabel->setObjectName(QStringLiteral("documentIcon"));
    m_iconLabel->setGeometry(8, 8, 32, 32);
    p->addWidget(frame, 0, 2, 2, 1);
    left->addWidget(paths);

    // The operations.
    QGroupBox* operations = group(7211);
    auto* o = new QVBoxLayout(operations);
    for (int id : {IdNew, IdBrowse, IdSpool, IdScan, IdPaste, IdModify, IdView, IdSaveAs, IdSendTo, IdSign})
        o->addWidget(button(id));
    right->addWidget(operations);
    QGroupBox* options = group(IdOptionsGroup);
    (new QVBoxLayout(options))->addWidget(make(new QCheckBox(this), IdUpdateSources));
    right->addWidget(options);
    QGroupBox* align = group(IdAlignGroup);
    (new QVBoxLayout(align))->addWidget(make(new QCheckBox(this), IdAlignAll));
    right->addWidget(align);
    right->addStretch(1);

    QPushButton* exit = button(IdExit);
    exit->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(exit);
    top->addLayout(bottom);


    connect(exit, &QPushButton::clicked, this, &xfAttachmentsDialog::OnCancel);
    // Button ids and their handlers. A row whose button does not exist is passed over by the loop
    // below.
    const std::pair<int, void (xfAttachmentsDialog::*)()> handlers[] = {
        {IdNew, &xfAttachmentsDialog::OnNew},       {IdBrowse, &xfAttachmentsDialog::Browse},
        {IdPaste, &xfAttachmentsDialog::OnPaste},   {IdModify, &xfAttachmentsDialog::Modify},
        {IdView, &xfAttachmentsDialog::OnView},     {IdSaveAs, &xfAttachmentsDialog::OnSaveAs},
        {IdSendTo, &xfAttachmentsDialog::OnSendTo}, {IdSign, &xfAttachmentsDialog::Sign},
        {IdSpool, &xfAttachmentsDialog::OnSpool}, {IdScan, &xfAttachmentsDialog::OnScan}};
    for (const auto& [id, handler] : handlers)
        if (auto* b = findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id)))
            connect(b, &QPushButton::clicked, this, handler);
    // activated() fires on a user's choice and not on setCurrentIndex, so code that sets the combo
    // does not run OnClassChange.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this](int) { OnClassChange(); });
    // textChanged also fires when code sets the text, so a text put in by code is cut as well;
    // exchangeText blocks the signal while it loads the record.
    for (const Limit& l : kLimits) {
        const int id = l.id;
        if (auto* e = findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id)))
            connect(e, &QLineEdit::textChanged, this, [this, id] { OnLimitedTextChange(id); });
    }
    // textEdited fires on typing and not on setText. The path rebuilding behind it is therefore
    // not set off when the record is loaded into the edits.
    if (auto* e = findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(IdTitle)))
        connect(e, &QLineEdit::textEdited, this, [this] { OnTitleChange(); });
    if (auto* e = findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(IdRevision)))
        connect(e, &QLineEdit::textEdited, this, [this] { OnRevisionChange(); });
    // OnInitDialog starts the timer. The five seconds are just the rate at which OnTimer looks at
    // the clock; the keep-alive itself is much rarer.
    m_timer = new QTimer(this);
    m_timer->setInterval(5000);
    connect(m_timer, &QTimer::timeout, this, &xfAttachmentsDialog::OnTimer);
}

void xfAttachmentsDialog::LoadLinkRecord(xfQuovane400Session* session)
{
    if (!m_answer || !session)
        return;
    // The model needs its session before anything is loaded: Confirm, Proceed and the fetches
    // below take the session from the model.
    m_model.SetSession(session, false);
    xfDisplayFile file;
    // The display file brings the formats and the answer then fills them with values, so the
    // second load makes sense just when the first one returned 1.
    if (file.Load(session, m_answer->m_displayFileLibrary, m_answer->m_displayFileName, m_answer->m_displayFileCcsid,
                  &m_model)
        == 1)
        m_model.Load(m_answer);
    // Null when the display file has no such format. field() then finds nothing, value() gives
    // empty texts and setValue() does nothing.
    m_record = m_model.FindFormatByName(QLatin1String(kFormatName));
    m_kind = KindOf(value(kKindField));
    m_storedPath = value(kPathField);
    // ResolveDocument returns 3 when the document is in the cache. A deletion does not need the
    // document itself, so nothing is fetched for it.
    if (!m_storedPath.isEmpty() && m_kind != KindDelete && ResolveDocument(1) == 3) {
        LoadDocumentIcon(m_workingFile);
        // Fixes the time that Confirm compares with later to see whether the document was edited.
        stampWorkingFile();
    }
}

// --- small helpers ------------------------------------------------------------------------

xfFieldModel* xfAttachmentsDialog::field(const char* name) const
{
    // Null when there is no record, no such field, or the item is not a plain field; the exchange
    // methods test for it and leave their control alone.
    return m_record ? dynamic_cast<xfFieldModel*>(m_record->FindField(QLatin1String(name), false)) : nullptr;
}

QString xfAttachmentsDialog::value(const char* name) const
{
    xfFieldModel* f = field(name);
    return f ? f->GetValue() : QString();
}

// Sets the value and marks the field changed, as the exchange methods do when they save.
// ApplyRevisionToPaths sets the path without this mark.
void xfAttachmentsDialog::setValue(const char* name, const QString& text)
{
    if (xfFieldModel* f = field(name)) {
        f->SetValue(text, false);
        f->SetChanged(1);
    }
}

void xfAttachmentsDialog::enableControl(int id, bool on)
{
    if (QWidget* w = Control(id))
        w->setEnabled(on);
}

void xfAttachmentsDialog::setVisibleControl(int id, bool on)
{
    if (QWidget* w = Control(id))
        w->setVisible(on);
}

void xfAttachmentsDialog::setReadOnly(int id, bool on)
{
    // Works on line edits; for another kind of control the cast gives null and nothing happens.
    if (auto* e = qobject_cast<QLineEdit*>(Control(id)))
        e->setReadOnly(on);
}

void xfAttachmentsDialog::setText(int id, const QString& t)
{
    xfSetChildText(this, id, t);
}

void xfAttachmentsDialog::message(int id, const QString& def, int kind, const QStringList& args)
{
    // The resource text wins over the default given in the code. Numbers are passed as texts in
    // `args`, which is why "%d" is turned into "%s": {"40"} then fills either form.
    QString pattern = xfLoadResourceString(id);
    if (pattern.isEmpty())
        pattern = def;
    // The limits' texts count with "%d".
    pattern.replace(QStringLiteral("%d"), QStringLiteral("%s"));
    xfShowMessageBox(this, xfFormatMessageText(pattern, args), kind);
}

void xfAttachmentsDialog::ShowWaitMessage(const QString& t)
{
    // The window is made at the first call and kept. Its type is chosen then from the main frame's
    // version, so later calls just change the text.
    if (!m_wait) {
        xf400EnvironmentControl* env = xfGetEnvironment();
        if (env && env->m_MainFrameVersion == 7)
            m_wait = std::make_unique<xfWaitMessageEx>(this);
        else
            m_wait = std::make_unique<xfWaitMessage>(this);
    }
    m_wait->Show(t);
}

void xfAttachmentsDialog::HideWaitMessage()
{
    if (m_wait)
        m_wait->Hide();
}

QString xfAttachmentsDialog::jobKey() const
{
    // The key names files on the host, so the blanks around it are cut here once for the callers.
    return m_model.m_header[xfFormatModel::JobKey].trimmed();
}

QString xfAttachmentsDialog::answerFile() const
{
    // One IFS file per job: the class-list program and the revision program are both given this
    // path, and a later run reuses it.
    return QStringLiteral("/quovane400/temp/%1.xml").arg(jobKey());
}

int xfAttachmentsDialog::runCommand(const QString& command, const QString& localFile, bool fetch)
{
    // Returns 0 without a job, which the callers take as a failed run. Commands whose answer is
    // read pass a local file and `fetch`; the others pass an empty name and false.
    if (!m_job)
        return 0;
    xfTrace(QStringLiteral("xfAttachmentsDialog: %1").arg(command));
    return m_job->RunJobCommandToFile(&m_model, command, localFile, fetch, QStringLiteral("EXECSCMD"));
}

int xfAttachmentsDialog::runQuery(const QString& statement, const QString& localFile)
{
    // Same rule as runCommand: 0 without a job, and `localFile` is to be read after a nonzero
    // result.
    if (!m_job)
        return 0;
    xfTrace(QStringLiteral("xfAttachmentsDialog: %1").arg(statement));
    return m_job->RunSqlExportJob(&m_model, statement, localFile, nullptr);
}

QString xfAttachmentsDialog::cachePathOf(const QString& link) const
{
    // The cache path depends on the link and the display file's library alone. A changed
    // m_storedPath therefore means another local file, and a copy made under the old path is not
    // found until it is renamed or copied again.
    if (link.isEmpty())
        return QString();
    xfObjectURL url(link, m_model.m_header[xfFormatModel::DisplayFileLibrary]);
    QString path;
    url.GetCachePath(link, path);
    return path;
}

void xfAttachmentsDialog::waitForProcess(QProcess& process, int milliseconds)
{
    // A process that has already ended sends no further signal; without this test the loop would
    // run until the limit.
    if (process.state() == QProcess::NotRunning)
        return;
    // A local event loop keeps the client painting and its timers running. It ends when the
    // process finishes, reports an error or reaches the limit; the process is not stopped here, so
    // after the limit it may still be running.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that fails to start reports an error and sends no finished(), so both signals end
    // the loop.
    connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    limit.start(milliseconds);
    loop.exec();
}

void xfAttachmentsDialog::stampWorkingFile()
{
    QFile f(m_workingFile);
    if (!f.exists())
        return;
    // Both times are set to now, so that a time carried over from elsewhere cannot pass for an
    // edit made here.
    const QDateTime now = QDateTime::currentDateTime();
    if (f.open(QIODevice::ReadWrite)) {
        f.setFileTime(now, QFileDevice::FileModificationTime);
        f.setFileTime(now, QFileDevice::FileAccessTime);
        f.close();
    }
    // The time is read back from the file and not taken from `now`: a file system may store it
    // more coarsely, and Confirm has to compare like with like.
    m_stampedTime = workingFileTime();
}

QDateTime xfAttachmentsDialog::workingFileTime() const
{
    // An invalid time stands for a missing file; Confirm checks for it before comparing.
    const QFileInfo info(m_workingFile);
    return info.exists() ? info.lastModified() : QDateTime();
}

// --- initialisation -----------------------------------------------------------------------

bool xfAttachmentsDialog::Create()
{
    // The dialog is shown without blocking the caller, so its end is learnt from its result and
    // not from this return.
    setModal(false);
    show();
    return isVisible();
}

int xfAttachmentsDialog::OnInitDialog()
{
    // Turned on again in the destructor.
    if (xf400EnvironmentControl* env = xfGetEnvironment())
        env->EnableNotificationChannel(0);
    for (const Mask& m : kMasks) {
        if (auto* e = qobject_cast<QLineEdit*>(Control(m.id))) {
            QString mask = QString::fromLatin1(m.mask);
            // In a Qt mask "#" would also accept a sign, while "0" takes a digit or nothing.
            // "#.##" becomes "0.00;_", with "_" shown for a place not filled.
            mask.replace(QLatin1Char('#'), QLatin1Char('0'));
            e->setInputMask(mask + QStringLiteral(";_"));
        }
    }
    m_titleId = 58102;
    m_title.SetText(QStringLiteral("Quovane400 - Gestione Allegati"));
    xfBaseDialog::OnInitDialog();
    SetControlText(IdPrivate, 58140, QStringLiteral("Privato"));
    SetControlText(IdAlignAll, 58177, QStringLiteral("Allinea tutti i legami"));
    SetControlText(IdUpdateSources, 58150, QStringLiteral("Aggiorna Fonti Dati"));
    SetControlText(IdNew, 58129, QStringLiteral("&Nuovo"));
    SetControlText(IdBrowse, 58132, QStringLiteral("&Sfoglia"));
    SetControlText(IdSpool, 58192, QStringLiteral("Stampe"));
    SetControlText(IdScan, 58178, QStringLiteral("Acquisisci"));
    SetControlText(IdPaste, 58133, QStringLiteral("&Incolla"));
    SetControlText(IdModify, 58130, QStringLiteral("&Modifica"));
    SetControlText(IdView, 58131, QStringLiteral("&Visualizza"));
    SetControlText(IdSaveAs, 58134, QStringLiteral("&Salva con Nome"));
    SetControlText(IdSendTo, 58141, QStringLiteral("Invia a"));
    SetControlText(IdSign, 58225, QStringLiteral("Firma"));
    SetControlText(IdExit, 58136, QStringLiteral("&Esci / Archivia"));
    const std::pair<int, std::pair<int, const char*>> labels[] = {
        {7233, {58083, "Titolo"}},           {7356, {58143, "Revisione"}},
        {7359, {58146, "Classe Documento"}}, {7330, {58070, "Descrizione"}},
        {7360, {58148, "Chiavi di ricerca"}}, {7361, {58149, "Ordinamento"}},
        {7238, {58074, "Utente Inserimento"}}, {7239, {58075, "Utente Aggiornamento"}},
        {7325, {58095, "Data/Ora  Immiss."}}, {7326, {58098, "Data/Ora Modifica"}},
        {7357, {58144, "Da Archiviare"}},    {7358, {58145, "Archiviato"}}};
    for (const auto& [id, t] : labels)
        SetControlText(id, t.first, QString::fromUtf8(t.second));
    const std::pair<int, std::pair<int, const char*>> groups[] = {
        {7355, {58139, "Estremi Allegato"}}, {7171, {58147, "Parole chiave"}},
        {7125, {58096, "Estremi Manutenzione"}}, {7130, {58142, "Percorso Allegato"}},
        {7211, {58058, "Operazioni"}},       {IdOptionsGroup, {58037, "Opzioni"}},
        {IdAlignGroup, {58176, "Allineamento"}}};
    for (const auto& [id, t] : groups)
        if (auto* g = qobject_cast<QGroupBox*>(Control(id)))
            g->setTitle(xfLoadResourceString(t.first, t.second));

    setAcceptDrops(true);
    // Comes before InitControlsForKind, which asks m_class for data sources and, for a prefilled
    // document, searches m_classes.
    LoadDocumentClasses();
    UpdateData(false);
    InitControlsForKind();
    // The class an addition shows is the class it uses.
    if (m_kind == KindAdd && !m_class) {
        // LoadDocumentClasses has set the combo to the first class without choosing it. Choosing
        // has to wait until here, since OnClassChange starts by saving the controls into the
        // record and would write empty edits over it before UpdateData(false) ran.
        auto* combo = qobject_cast<QComboBox*>(Control(IdClassCombo));
        if (combo && combo->currentIndex() >= 0)
            OnClassChange();
    }
    if (m_kind == KindAdd) {
        // A new document can be made when the class has a model of its own or at least one
        // template. InitControlsForKind has disabled the button and set its text to "...", so both
        // are put right here.
        const bool canCreate = m_class && (!m_class->m_XM1LNK.isEmpty() || !m_class->m_templates.empty());
        enableControl(IdNew, canCreate);
        if (canCreate) {
            SetControlText(IdNew, 58129, QStringLiteral("&Nuovo"));
            SetControlText(IdBrowse, 58132, QStringLiteral("&Sfoglia"));
            if (auto* c = qobject_cast<QCheckBox*>(Control(IdUpdateSources)))
                c->setChecked(true);
        }
    }
    // A kind of none of the four words leaves nothing after the colon.
    const QString kindText = m_kind == KindNone ? QString() : xfLoadResourceString(KindCaptionId(m_kind), KindCaptionDefault(m_kind));
    setWindowTitle(windowTitle() + QStringLiteral(" : ") + kindText);
    // Signed copies go to the class's storage folder: without one there is
    // nothing to sign for.
    enableControl(IdSign, m_class && !m_class->m_XP3LNK.isEmpty());
    // Stopping first makes a repeated initialisation start a full interval.
    m_timer->stop();
    m_timer->start();
    // Until this is set, OnTitleChange and OnRevisionChange return at once, so no path is rebuilt
    // from half-filled controls.
    m_initialised = 1;
    // A zero timer lets this method return to the event loop first; Confirm may end the dialog,
    // which should not happen in the middle of its initialisation.
    if (m_confirmAtOnce)
        QTimer::singleShot(0, this, [this] { Confirm(); });
    return 1;
}

void xfAttachmentsDialog::InitControlsForKind()
{
    // A common starting state: the optional groups are hidden and the creating buttons off. The
    // cases below then switch on what their kind needs.
    for (int id : {IdUpdateSources, IdOptionsGroup, IdAlignAll, IdAlignGroup})
        setVisibleControl(id, false);
    enableControl(IdNew, false);
    setText(IdNew, QStringLiteral("..."));
    enableControl(IdScan, false);
    enableControl(IdSpool, false);
    // The host's "N" asks for no user step: OnInitDialog then schedules Confirm, and a change is
    // uploaded even when the file's time has not moved.
    if (value(kOptionsField) == QLatin1String("N"))
        m_confirmAtOnce = 1;
    // Taken from the class the record named, one id being enough; the ids are kept as empty texts
    // where unused.
    const bool classHasSources = m_class && std::any_of(std::begin(m_class->m_XLICD), std::end(m_class->m_XLICD),
                                                        [](const QString& id) { return !id.isEmpty(); });
    auto showSources = [&] {
        if (!classHasSources)
            return;
        // Shown but unchecked: for an existing document a refresh of its data is the user's
        // choice, whereas a new document starts with the box checked.
        setVisibleControl(IdUpdateSources, true);
        setVisibleControl(IdOptionsGroup, true);
        if (auto* c = qobject_cast<QCheckBox*>(Control(IdUpdateSources)))
            c->setChecked(false);
    };
    // Takes over a document path the host has already put into the record. `revisionOne` is false
    // for a new revision, whose number SetNextRevision works out afterwards.
    auto takePrefilled = [&](bool revisionOne) {
        const QString prefilled = value(kPrefilledField);
        if (prefilled.isEmpty())
            return;
        m_pathToArchive = prefilled;
        m_workingFile = prefilled;
        if (revisionOne)
            setText(IdRevision, QStringLiteral("1.00"));
        // Local paths begin with "/" here as IFS paths do: a path whose
        // folder exists on this computer is taken as local, any other is an
        // IFS path, only remembered.
        const bool local = QFileInfo(QFileInfo(prefilled).absolutePath()).isDir();
        // Attaching needs the class as well, because the stored path is built from the class's
        // folder. A local file that cannot be found is reported, and the dialog goes on.
        if (!value(kClassField).isEmpty() && local && !AttachPrefilledDocument())
            message(57346, QStringLiteral("File non trovato."), xfMbOk | xfMbIconError);
    };
    switch (m_kind) {
    // The document goes back to the path it came from, so revision, path and title are locked and
    // no other file can be chosen.
    case KindChange:
        for (int id : {IdRevision, IdStoredPath, IdTitle})
            setReadOnly(id, true);
        enableControl(IdBrowse, false);
        enableControl(IdPaste, false);
        showSources();
        takePrefilled(true);
        break;
    // There is no stored document yet: nothing to modify or view until one is taken, while spool
    // and scanner are offered as sources. The revision starts at 1.00.
    case KindAdd:
        enableControl(IdModify, false);
        SetControlText(IdBrowse, 58215, QStringLiteral("Crea/&Sfoglia"));
        enableControl(IdView, false);
        enableControl(IdSpool, true);
        enableControl(IdScan, true);
        setValue(kRevisionField, QStringLiteral("1.00"));
        takePrefilled(true);
        break;
    // Title and path stay those of the link and just the revision moves on. A replacement file may
    // be chosen with Browse.
    case KindNewRevision:
        setReadOnly(IdStoredPath, true);
        setReadOnly(IdTitle, true);
        enableControl(IdBrowse, true);
        enableControl(IdPaste, false);
        showSources();
        setVisibleControl(IdAlignAll, true);
        setVisibleControl(IdAlignGroup, true);
        takePrefilled(false);
        SetNextRevision();
        break;
    // Nothing can be edited or opened, and the exit button carries the word for deleting, as
    // confirming is what deletes.
    case KindDelete:
        enableControl(IdView, false);
        for (int id : {IdRevision, IdStoredPath, IdTitle})
            setReadOnly(id, true);
        for (int id : {IdBrowse, IdPaste, IdModify, IdSaveAs, IdSendTo})
            enableControl(id, false);
        SetControlText(IdExit, 58068, QStringLiteral("Elimina"));
        break;
    default:
        break;
    }
    // Runs after the switch because the path contains the revision that the cases have just set.
    BuildLinkPaths();
    // The cached copy still has the old revision in its name and is renamed, so that it is found
    // under the new path.
    if (m_kind == KindNewRevision)
        ApplyRevisionToPaths();
    UpdateData(false);
}

// --- data exchange ------------------------------------------------------------------------

void xfAttachmentsDialog::exchangeText(int id, const char* name, bool save)
{
    xfFieldModel* f = field(name);
    auto* e = qobject_cast<QLineEdit*>(Control(id));
    // A missing field or control is passed over, so a record without some of the fields still
    // works with the rest of the dialog.
    if (!f || !e)
        return;
    if (save) {
        f->SetValue(e->text(), false);
        f->SetChanged(1);
    } else if (e->text() != f->GetValue()) {
        // Loading must not look like typing: the blocked signal would otherwise run the length
        // check and its message box.
        const QSignalBlocker block(e);
        e->setText(f->GetValue());
    }
}

void xfAttachmentsDialog::exchangeMasked(int id, const char* name, bool save)
{
    xfFieldModel* f = field(name);
    auto* e = qobject_cast<QLineEdit*>(Control(id));
    // A value of "0" means nothing to show, and the field is left alone in both directions; saving
    // would replace the "0" with an empty mask.
    if (!f || !e || f->GetValue() == QLatin1String("0"))
        return;
    if (save) {
        // The edit's text with the mask's literals ("1.01", "09/12/31").
        QString t = e->text();
        // The mask's blank character is turned into a space before the value goes to the record.
        t.replace(QLatin1Char('_'), QLatin1Char(' '));
        f->SetValue(t, false);
        f->SetChanged(1);
        return;
    }
    // Inner blanks are dropped first, so that the length test below counts real characters.
    QString v = f->GetValue();
    v.remove(QLatin1Char(' '));
    // A numeric field loses its leading zero: 93015 has five characters and becomes 093015, which
    // "##:##:##" shows as 09:30:15. In the same way 91231 becomes 09/12/31.
    if (v.size() == 5)
        v.prepend(QLatin1Char('0'));
    // Separators in the value are ignored and the mask supplies its own: "1.01" gives the digits
    // 101, which "#.##" shows as 1.01 again.
    QString digits;
    for (const QChar c : v)
        if (c.isDigit())
            digits += c;
    QString shown;
    qsizetype next = 0;
    // A "#" takes the next digit and another character is copied as it stands. When the digits run
    // out blanks follow, so a short value fills the mask from the left.
    for (const char m : QByteArray(maskOf(id))) {
        if (m == '#')
            shown += next < digits.size() ? digits.at(next++) : QLatin1Char(' ');
        else
            shown += QLatin1Char(m);
    }
    const QSignalBlocker block(e);
    e->setText(shown);
}

void xfAttachmentsDialog::exchangeCheck(int id, const char* name, bool save, const char* on, const char* off)
{
    xfFieldModel* f = field(name);
    auto* c = qobject_cast<QCheckBox*>(Control(id));
    if (!f || !c)
        return;
    // On saving, the box writes one of the two texts. On loading, just the `on` text checks it, so
    // an empty or unknown value shows as unchecked.
    if (save) {
        f->SetValue(QLatin1String(c->isChecked() ? on : off), false);
        f->SetChanged(1);
    } else {
        c->setChecked(f->GetValue() == QLatin1String(on));
    }
}

void xfAttachmentsDialog::refreshField(int id, const char* name)
{
    // Brings a single control up to date without touching the others, for code that has just
    // changed one field of the record.
    exchangeText(id, name, false);
}

void xfAttachmentsDialog::UpdateData(bool save)
{
    auto* code = qobject_cast<QLineEdit*>(Control(IdClassCode));
    auto* archive = qobject_cast<QLineEdit*>(Control(IdPathToArchive));
    // `save` true copies controls to record, false copies record to controls. The path to archive
    // and the class code live in members and not in the record, so they are handled apart. As
    // saving reads m_pathToArchive from its edit, code that sets the member has to load the
    // controls before the next save.
    if (save) {
        if (archive)
            m_pathToArchive = archive->text();
    } else {
        if (code)
            code->setText(m_classCode);
        if (archive && archive->text() != m_pathToArchive)
            archive->setText(m_pathToArchive);
    }
    // Plain texts. The stored path belongs here too, though its edit is read-only, so saving
    // writes back what was last shown.
    const std::pair<int, const char*> texts[] = {
        {IdDescription, kDescriptionField}, {IdKey1, kKey1Field},         {IdKey2, kKey2Field},
        {IdKey3, kKey3Field},               {IdSortOrder, kSortField},    {IdTitle, kTitleField},
        {IdEntryUser, kEntryUserField},     {IdChangeUser, kChangeUserField}, {IdStoredPath, kPathField}};
    for (const auto& [id, name] : texts)
        exchangeText(id, name, save);
    // The class code follows the record's class value when loading (the
    // record's value wins), and is never typed.
    if (!save && code && field(kClassField) && !value(kClassField).isEmpty())
        code->setText(value(kClassField));
    exchangeCheck(IdPrivate, kPrivateField, save, "S", "N");
    exchangeCheck(IdAlignAll, kAlignField, save, "S", "N");
    exchangeCheck(IdRevisionInProgress, kInProgressField, save, "1", "0");
    // Fields shown through an input mask, which need their digits laid out and their blanks
    // replaced.
    const std::pair<int, const char*> masked[] = {{IdRevision, kRevisionField},
                                                  {IdEntryDate, kEntryDateField},
                                                  {IdEntryTime, kEntryTimeField},
                                                  {IdChangeDate, kChangeDateField},
                                                  {IdChangeTime, kChangeTimeField}};
    for (const auto& [id, name] : masked)
        exchangeMasked(id, name, save);
}

void xfAttachmentsDialog::OnLimitedTextChange(int id)
{
    auto* e = qobject_cast<QLineEdit*>(Control(id));
    if (!e)
        return;
    for (const Limit& l : kLimits) {
        if (l.id != id || e->text().size() <= l.limit)
            continue;
        // Setting the shortened text would fire textChanged again; blocking it keeps this method
        // from calling itself.
        const QSignalBlocker block(e);
        // With the limit of 80, a pasted text of 95 characters keeps its first 80, and the message
        // names 80.
        e->setText(e->text().left(l.limit));
        message(57467, QStringLiteral("La descrizione può essere al\n massimo di %d caratteri."), xfMbOk | xfMbIconWarning,
                {QString::number(l.limit)});
    }
}

void xfAttachmentsDialog::OnTitleChange()
{
    // Typing is handled once the dialog is initialised; before that the paths are built by
    // InitControlsForKind.
    if (!m_initialised)
        return;
    auto* e = qobject_cast<QLineEdit*>(Control(IdTitle));
    // The cut applies to additions. In the other kinds that act on the title, its edit is
    // read-only.
    if (m_kind == KindAdd && e && e->text().size() > kTitleLimit) {
        {
            const QSignalBlocker block(e);
            e->setText(e->text().left(kTitleLimit));
        }
        message(57475, QStringLiteral("Il titolo può essere al\n massimo di %d caratteri."), xfMbOk | xfMbIconWarning,
                {QString::number(kTitleLimit)});
        return;
    }
    // The order counts: the title goes into the record, the link path is built from the edit, and
    // then the cached copy is renamed to match the new path.
    if (e)
        setValue(kTitleField, e->text());
    BuildLinkPaths();
    ApplyRevisionToPaths();
}

void xfAttachmentsDialog::OnRevisionChange()
{
    if (!m_initialised)
        return;
    // Saves just the revision; the two calls after it then put it into the link path and into the
    // name of the local copy.
    exchangeMasked(IdRevision, kRevisionField, true);
    BuildLinkPaths();
    ApplyRevisionToPaths();
}

// --- keep-alive ---------------------------------------------------------------------------

void xfAttachmentsDialog::OnTimer()
{
    // Sending may take a while; a tick that arrives during it is dropped and does not start a
    // second send.
    if (m_inTimer)
        return;
    m_inTimer = true;
    const qint64 now = m_clock();
    // More than 900 seconds must have passed: after a send at second 1000, the tick at 1900 does
    // nothing and the one at 1905 sends again.
    if (now - m_lastAlive > 900) {
        auto* session = dynamic_cast<xfQuovane400Session*>(m_model.GetSession());
        if (session && m_job)
            session->SendAlive(m_job->GetJobName(), jobKey(), m_model.m_header[xfFormatModel::ProgramKey]);
        // Noted even when there was no session or job, so the next look comes after another 900
        // seconds and not at the next tick.
        m_lastAlive = now;
    }
    m_inTimer = false;
}

// --- the exit path ------------------------------------------------------------------------

bool xfAttachmentsDialog::IsEditorRunning() const
{
    // A process that is still starting counts as running too, since the test is against
    // NotRunning.
    return m_editor && m_editor->state() != QProcess::NotRunning;
}

void xfAttachmentsDialog::Confirm()
{
    // What the user typed has to be in the record before the checks below read it.
    UpdateData(true);
    xfDoWaitCursor(1);
    // Takes the wait cursor back on each of the many returns below.
    struct Cursor {
        ~Cursor() { xfDoWaitCursor(-1); }
    } cursor;
    // An open editor may still hold unsaved changes, and the file on disk would be stored without
    // them.
    if (IsEditorRunning()) {
        message(57402, QStringLiteral("Chiudere il documento prima di salvarlo."), xfMbOk | xfMbIconWarning);
        return;
    }
    if (!m_record)
        return;
    if (m_classCode.isEmpty()) {
        message(57401, QStringLiteral("Specificare la classe del documento."), xfMbOk | xfMbIconWarning);
        return;
    }
    // Concerns new revisions; CheckRevision returns 1 for the other kinds. The message names the
    // highest revision the host reported.
    if (!CheckRevision()) {
        message(57476, QStringLiteral("La revisione deve essere maggiore di %s."), xfMbOk | xfMbIconWarning,
                {m_hostRevision});
        return;
    }
    UpdateData(false);
    const QString library = m_model.m_header[xfFormatModel::DisplayFileLibrary];
    switch (m_kind) {
    case KindChange: {
        // The editor works on the cache copy, so that is the file whose time is checked and which
        // is uploaded.
        m_workingFile = cachePathOf(m_storedPath);
        bool stored = true;
        const QDateTime now = workingFileTime();
        // The document is sent when it was written after it was fetched: stamped at 10:00 and
        // saved at 10:05 it goes up, merely looked at it does not. An immediate confirmation sends
        // it regardless.
        if ((now.isValid() && m_stampedTime.isValid() && now > m_stampedTime) || m_confirmAtOnce) {
            xfObjectURL url(m_storedPath, library);
            // UploadFile reports success with 3; another value leaves the dialog open with a
            // message.
            stored = url.UploadFile(m_storedPath, m_workingFile) == 3;
        }
        // Runs whether or not the document itself was edited, because it may have been signed
        // without any other change.
        UploadCopies();
        if (!stored) {
            message(57413, QStringLiteral("Errore durante il salvataggio dell'oggetto."), xfMbOk | xfMbIconError);
            return;
        }
        // The answer key is assigned after the upload, so the host is not told of a document that
        // has not arrived.
        m_record->ApplyKeyAssignment(QStringLiteral("K01=1"));
        // The local copy is removed once the host has answered; after a failed exchange it is
        // still there for another try.
        if (Proceed())
            DeleteLocalDocument();
        return;
    }
    case KindAdd: {
        // No document was taken, named or cached, so there is nothing to store and the dialog
        // simply stays.
        if (!m_documentChosen && m_pathToArchive.isEmpty() && m_cacheCopy.isEmpty())
            return;
        // With an empty path box the document is one made or cached here, and the cache copy is
        // what gets uploaded.
        if (m_pathToArchive.isEmpty() && !m_cacheCopy.isEmpty())
            m_workingFile = m_cacheCopy;
        m_extension = extensionOf(m_workingFile);
        // Builds the path a last time, with the title, revision, extension and time as they are
        // now, so the test and the upload below use the final name.
        BuildLinkPaths();
        QString probe;
        // The host is asked for the object itself: a result of 1 means that the path is taken.
        // What came down is of no use, and the probe file is removed either way.
        xfGetTempFileName(probe, QStringLiteral("@QV"));
        auto* session = dynamic_cast<xfQuovane400Session*>(m_model.GetSession());
        const bool exists = session && session->GetIFSObject(m_storedPath, probe, 0, 0, 0) == 1;
        QFile::remove(probe);
        if (exists) {
            message(57400, QStringLiteral("L'oggetto è già presente in archivio.\nImpostare un nome diverso."),
                    xfMbOk | xfMbIconError);
            return;
        }
        xfObjectURL url(m_storedPath, library);
        if (url.UploadFile(m_storedPath, m_workingFile) != 3) {
            message(57413, QStringLiteral("Errore durante il salvataggio dell'oggetto."), xfMbOk | xfMbIconError);
            return;
        }
        // The record gets the path after the upload has succeeded, and UploadCopies below derives
        // its targets from that same path.
        setValue(kPathField, m_storedPath);
        UploadCopies();
        UpdateData(false);
        m_record->ApplyKeyAssignment(QStringLiteral("K01=1"));
        if (Proceed())
            DeleteLocalDocument();
        return;
    }
    case KindNewRevision: {
        // Puts the confirmed revision into the link path, so the upload goes to a new object
        // beside the earlier revisions.
        BuildLinkPaths();
        xfObjectURL url(m_storedPath, library);
        if (url.UploadFile(m_storedPath, m_workingFile) != 3) {
            message(57413, QStringLiteral("Errore durante il salvataggio dell'oggetto."), xfMbOk | xfMbIconError);
            return;
        }
        setValue(kPathField, m_storedPath);
        UploadCopies();
        // The local copy goes once the host has the answer, so a failed
        // exchange can be tried again with it.
        m_record->ApplyKeyAssignment(QStringLiteral("K01=1"));
        if (Proceed())
            DeleteLocalDocument();
        return;
    }
    case KindDelete:
        // A second try after a failed exchange does not delete again.
        if (!m_deletionRun) {
            RunDeletionProgram();
            m_deletionRun = true;
        }
        DeleteLocalDocument();
        m_record->ApplyKeyAssignment(QStringLiteral("K01=1"));
        // The second program runs after the host has answered, so a failed exchange leaves that
        // step undone.
        if (Proceed())
            RunSecondDeletionProgram();
        return;
    default:
        return;
    }
}

void xfAttachmentsDialog::OnCancel()
{
    // The dialog stays open while an editor works on its document; the user closes the editor
    // first.
    if (IsEditorRunning())
        return;
    if (!m_record) {
        // Without the link record the host still waits for the display
        // file's answer: it is told the user left it.
        m_model.ApplyKeyAssignment(QStringLiteral("K05=1"));
        Proceed();
        return;
    }
    // The choice comes back in m_choice. A third choice, or none, matches neither branch below,
    // and the dialog goes on.
    xfExitOptionsDialog options(nullptr);
    xfGetAttachmentsServices().RunExitOptions(options);
    xfDoWaitCursor(1);
    if (options.m_choice == xfExitOptionsDialog::IdSave) {
        Confirm();
    } else if (options.m_choice == xfExitOptionsDialog::IdDiscard) {
        // K05=1 is the answer for leaving, where K01=1 stands for a confirmed link.
        m_record->ApplyKeyAssignment(QStringLiteral("K05=1"));
        if (Proceed())
            DeleteLocalDocument(m_workingFile);
    }
    xfDoWaitCursor(-1);
    // Proceed has already closed the dialog, so its controls are not to be refreshed any more.
    if (m_ended)
        return;
    // The user stays: controls and link path are brought back in line with the record.
    UpdateData(false);
    BuildLinkPaths();
    // The exit choice is gone and the user goes on here.
    takeKeyboardBack();
}

void xfAttachmentsDialog::takeKeyboardBack()
{
    if (!isVisible())
        return;
    // With no window manager nobody gives the keyboard back to the dialog
    // once a box it opened has closed.
    raise();
    activateWindow();
    // The control that had the focus gets it back when it can still take it; otherwise the exit
    // button does, so the keyboard has somewhere to go.
    QWidget* focus = focusWidget();
    if (!focus || !focus->isVisible() || !focus->isEnabled())
        focus = Control(IdExit);
    if (focus)
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

// Posts the model to the host and acts on the answer. True means that the host answered, which the
// callers wait for before they delete local copies; it does not say whether the dialog ended.
// Ending shows in m_ended.
bool xfAttachmentsDialog::Proceed()
{
    xfDoWaitCursor(1);
    auto* session = dynamic_cast<xfQuovane400Session*>(m_model.GetSession());
    // Without a session there is no one to answer: the dialog can only go.
    bool end = !session || !m_answer;
    bool answered = false;
    if (!end) {
        xfQuovane400Request request;
        QByteArray buffer;
        int length = 0;
        request.BuildDisplayRequest(buffer, length, &m_model, "PROCEED");
        // A request with nothing to send leaves the dialog as it is: no
        // exchange, no link program.
        if (length > 0 && !buffer.isEmpty()) {
            // The buffer may be larger than the request; `length` is the part that counts.
            buffer.truncate(length);
            const int posted = session->Post(buffer);
            // The answer object always holds what came back (nothing, when
            // nothing came): the caller never acts on the screen that opened
            // this dialog a second time.
            const int code = m_answer->DecodeHostResponseBuffer(session->GetBuffer(),
                                                                posted > 0 ? session->GetBodyLength() : 0);
            // Nothing arrived, or what arrived named no action. The early return skips the link
            // program and the closing below.
            if (posted <= 0 || (code == xfActionNone && m_answer->m_action.isEmpty())) {
                // The host never saw the user's answer: the dialog stays
                // where it was, so the user can try again.
                xfTrace(QStringLiteral("xfAttachmentsDialog::Proceed(no answer, HTTP %1)").arg(session->GetStatus()));
                xfDoWaitCursor(-1);
                xfShowMessageBox(this, xfSignOnFailureText(*session), xfMbOk | xfMbIconError);
                takeKeyboardBack();
                return false;
            }
            answered = true;
            // The host may answer with a further record, whose values replace those in the model.
            if (code == xfActionProceed)
                m_model.Load(m_answer);
            // The dialog goes on just when the answer says to proceed and names an attachment
            // display file with its library; another answer belongs to a different screen and ends
            // it here.
            end = code != xfActionProceed || m_answer->m_displayFileName.trimmed().isEmpty()
                  || !xfIsAttachmentDisplayFile(m_answer->m_displayFileName)
                  || m_answer->m_displayFileLibrary.trimmed().isEmpty();
        }
    }
    // The program is told of the stored path after a completed exchange, whether the dialog ends
    // or goes on.
    if (answered)
        RunProceedLinkProgram();
    xfDoWaitCursor(-1);
    m_timer->stop();
    if (end) {
        // OnCancel reads m_ended after this call, so it is set before done().
        m_ended = true;
        m_answered = answered;
        done(QDialog::Rejected);
    } else if (answered) {
        // Loading the answer may have rebuilt the formats, so the record is looked up again and
        // the old pointer is not kept.
        m_record = m_model.FindFormatByName(QLatin1String(kFormatName));
    }
    return answered;
}

void xfAttachmentsDialog::RunProceedLinkProgram()
{
    // Without a stored path there is no document to name to the program.
    if (m_storedPath.isEmpty())
        return;
    runCommand(CallCommand(xfAttachmentNames::AfterExchangeProgram(), {m_storedPath}), QString(), false);
}

void xfAttachmentsDialog::RunDeletionProgram()
{
    // The path comes from the record as the host gave it, and the result is not checked: the
    // exchange goes on in either case.
    runCommand(CallCommand(xfAttachmentNames::DeletionProgram(), {value(kPathField)}), QString(), false);
}

void xfAttachmentsDialog::RunSecondDeletionProgram()
{
    // Skipped when a class is in use and lacks the PDF mark; with no class in use the program
    // runs.
    if (m_class && !m_class->m_XBLPDF)
        return;
    runCommand(CallCommand(xfAttachmentNames::SecondDeletionProgram(), {value(kPathField)}), QString(), false);
}

void xfAttachmentsDialog::UploadCopies()
{
    // Copies go to the class's own folder for them, so a class without one has none, and a
    // deletion stores nothing.
    if (!m_class || m_class->m_XP3LNK.isEmpty() || m_kind == KindDelete)
        return;
    QString folder = m_class->m_XP3LNK;
    // "/docs/signed//" becomes "/docs/signed", so the slash added below is the only one.
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString library = m_model.m_header[xfFormatModel::DisplayFileLibrary];
    // The document taken is itself signed and nothing was signed here: it goes to the copies
    // folder under the name of the stored object.
    if ((m_kind == KindAdd || m_kind == KindNewRevision) && m_signedCopy.isEmpty()
        && xfIsSignedDocument(m_workingFile)) {
        m_signedCopy = m_workingFile;
        const QString target = QStringLiteral("%1/%2").arg(folder, QFileInfo(m_storedPath).fileName());
        xfObjectURL(target, library).UploadFile(target, m_signedCopy);
        return;
    }
    // From here on the copy is the one made by Sign; none, or one that no longer exists as a file,
    // means nothing to upload.
    if (m_signedCopy.isEmpty() || !QFileInfo(m_signedCopy).isFile())
        return;
    const QString target = CopyTarget(folder, m_storedPath, m_signedCopy);
    // An empty target means that no copy is stored for this combination of names.
    if (!target.isEmpty())
        xfObjectURL(target, library).UploadFile(target, m_signedCopy);
}

// --- classes, templates and data sources ---------------------------------------------------

void xfAttachmentsDialog::LoadDocumentClasses()
{
    // The host program is asked first; the class table is read by SQL when the program gave no
    // usable list.
    if (!LoadClassesFromHost())
        LoadClassesFromTable();
    auto* combo = qobject_cast<QComboBox*>(Control(IdClassCombo));
    if (!combo || m_classes.empty()) {
        UpdateData(false);
        return;
    }
    const QString recordClass = value(kClassField);
    if (recordClass.isEmpty()) {
        // An addition starts on the first class, which is then the chosen
        // one (OnInitDialog chooses it once the controls hold the record);
        // other kinds show no class they do not use.
        combo->setCurrentIndex(m_kind == KindAdd ? 0 : -1);
        UpdateData(false);
        return;
    }
    // The record's class value may be longer than the code; its first two characters are compared.
    // "A1 Offers" finds the class "A1".
    const QString wanted = recordClass.left(2);
    for (int i = 0; i < int(m_classes.size()); ++i) {
        if (m_classes[size_t(i)]->m_XCLSDO != wanted)
            continue;
        // A plain pointer to the object owned by m_classes; it stays valid while the list keeps
        // that object.
        m_class = m_classes[size_t(i)].get();
        combo->setCurrentIndex(i);
        m_classCode = m_class->m_XCLSDO;
        m_classIndex = i;
        // The templates have to be there before the record's template can be looked up by name.
        LoadTemplates(m_classCode);
        if (!value(kTemplateField).isEmpty())
            SelectTemplateByName(value(kTemplateField));
        UpdateData(false);
        return;
    }
    // A class of the record that matches none: no class is used until the
    // user picks one, and the combo shows none.
    combo->setCurrentIndex(-1);
    UpdateData(false);
}

int xfAttachmentsDialog::LoadClassesFromHost()
{
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@QV"));
    const QString user = xfGetEnvironment() ? xfGetEnvironment()->GetUser() : QString();
    // Stays 0 when the command failed or its file held no list, which makes the caller turn to the
    // table.
    int reached = 0;
    std::vector<std::unique_ptr<xfLinkClass>> read;
    if (runCommand(CallCommand(xfAttachmentNames::ClassListProgram(), {user, answerFile()}), temp, true) >= 1)
        reached = ReadClassList(temp, read);
    QFile::remove(temp);
    auto* combo = qobject_cast<QComboBox*>(Control(IdClassCombo));
    // Combo and m_classes grow together: OnClassChange uses the combo's index directly as the
    // index into the list.
    for (auto& c : read) {
        if (combo)
            combo->addItem(c->m_XCLSDS);
        m_classes.push_back(std::move(c));
    }
    return reached;
}

void xfAttachmentsDialog::LoadClassesFromTable()
{
    UpdateData(true);
    xfDoWaitCursor(1);
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@XF"));
    // The statement asks for the columns it finds, so a column the table lacks reads as an empty
    // text below.
    const int ran = runQuery(QStringLiteral("SELECT * FROM %1").arg(xfAttachmentNames::ClassTable()), temp);
    xfDoWaitCursor(-1);
    if (ran) {
        auto* combo = qobject_cast<QComboBox*>(Control(IdClassCombo));
        for (const auto& row : queryRows(temp, nullptr)) {
            auto c = std::make_unique<xfLinkClass>();
            c->m_XCLSDO = row.value(QStringLiteral("XCLSDO"));
            c->m_XCLSDS = row.value(QStringLiteral("XCLSDS"));
            c->m_XP1LNK = row.value(QStringLiteral("XP1LNK"));
            c->m_XM1LNK = row.value(QStringLiteral("XM1LNK"));
            c->m_XP2LNK = row.value(QStringLiteral("XP2LNK"));
            // Exactly "S" sets the mark. This way of loading does not fill m_XP3LNK, so signing,
            // which needs that folder, stays off for classes read here.
            c->m_XBLPDF = row.value(QStringLiteral("XBLPDF")) == QLatin1String("S");
            c->m_XBLZIP = row.value(QStringLiteral("XBLZIP")) == QLatin1String("S");
            for (int i = 0; i < xfLinkClass::kDataSources; ++i)
                c->m_XLICD[i] = row.value(QStringLiteral("XLICD%1").arg(i + 1));
            if (combo)
                combo->addItem(c->m_XCLSDS);
            // Appended right after the combo's entry, so both keep the same index.
            m_classes.push_back(std::move(c));
        }
    }
    QFile::remove(temp);
}

int xfAttachmentsDialog::LoadTemplates(const QString& classCode)
{
    // Without a job or a class there is nothing to ask; the result is 1 in either case and tells
    // the caller nothing about the rows.
    if (!m_job || !m_class)
        return 1;
    xfDoWaitCursor(1);
    // The first pass asks for 16 data-source columns, the second for 8, for a template table that
    // has fewer columns. A query the host refuses leads to the next pass; one that succeeds ends
    // the loop, even with no rows.
    for (int pass = 0; pass < 2; ++pass) {
        QStringList columns{QStringLiteral("XCLSMO"), QStringLiteral("XM1LNK")};
        for (int i = 0; i < (pass == 0 ? xfLinkTemplatesClass::kDataSources : 8); ++i)
            columns << idColumn(i);
        const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE XCLSDO = '%3'")
                                      .arg(columns.join(QStringLiteral(", ")), xfAttachmentNames::TemplateTable(),
                                           xfQuoteLiteralText(classCode));
        QString temp;
        xfGetTempFileName(temp, QStringLiteral("@XF"));
        // Emptied on each pass, so choosing the same class again does not double its templates.
        m_class->RemoveAllTemplates();
        const int ran = runQuery(statement, temp);
        QString cpf;
        const auto rows = ran ? queryRows(temp, &cpf) : std::vector<QHash<QString, QString>>();
        QFile::remove(temp);
        // The SQL job itself failed: the host answered nothing usable, and
        // the same query is not asked again.
        if (!ran)
            break;
        if (!cpf.isEmpty()) {
            // Refused twice, the table counts as missing. PrepareDataSourceFiles then leaves the
            // template's name out of its parameters.
            if (pass == 1)
                m_noTemplateTable = 1;
            continue;
        }
        for (const auto& row : rows) {
            auto t = std::make_unique<xfLinkTemplatesClass>();
            t->m_name = row.value(QStringLiteral("XCLSMO"));
            t->m_path = row.value(QStringLiteral("XM1LNK"));
            // After the shorter query the last eight ids are not in the rows and become empty
            // texts.
            for (int i = 0; i < xfLinkTemplatesClass::kDataSources; ++i)
                t->m_ids[i] = row.value(idColumn(i));
            m_class->m_templates.push_back(std::move(t));
        }
        break;
    }
    xfDoWaitCursor(-1);
    return 1;
}

void xfAttachmentsDialog::OnClassChange()
{
    auto* combo = qobject_cast<QComboBox*>(Control(IdClassCombo));
    if (!combo)
        return;
    // The class of an existing link is fixed: the combo springs back to the one in use, or to none
    // when the index is -1.
    if (m_kind != KindAdd) {
        combo->setCurrentIndex(m_classIndex);
        BuildLinkPaths();
        UpdateData(false);
        return;
    }
    xfDoWaitCursor(1);
    // Keeps what was typed so far; the UpdateData(false) at the end would otherwise put the
    // record's older values back.
    UpdateData(true);
    const int index = combo->currentIndex();
    if (index < 0 || index >= int(m_classes.size())) {
        xfDoWaitCursor(-1);
        return;
    }
    m_class = m_classes[size_t(index)].get();
    m_classIndex = index;
    LoadTemplates(m_class->m_XCLSDO);
    auto* session = dynamic_cast<xfQuovane400Session*>(m_model.GetSession());
    // CheckIFSPath is called for the "Rev" folder under both document folders. "/docs/a/" is
    // checked as "/docs/a/Rev"; a folder that is empty or does not begin with "/" is passed over.
    for (const QString& folder : {m_class->m_XP1LNK, m_class->m_XP2LNK}) {
        if (!folder.startsWith(QLatin1Char('/')))
            continue;
        QString path = folder;
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (session)
            session->CheckIFSPath(path + QStringLiteral("/Rev"));
    }
    m_classCode = m_class->m_XCLSDO;
    // UpdateData shows the record's class value when there is one, so the record has to get the
    // new code or the old one would reappear.
    setValue(kClassField, m_classCode);
    const bool canCreate = !m_class->m_XM1LNK.isEmpty() || !m_class->m_templates.empty();
    enableControl(IdNew, canCreate);
    // An addition's class is chosen here: signing follows the chosen class.
    enableControl(IdSign, !m_class->m_XP3LNK.isEmpty() && !xfIsSignedDocument(m_workingFile));
    if (canCreate) {
        SetControlText(IdNew, 58129, QStringLiteral("&Nuovo"));
        SetControlText(IdBrowse, 58132, QStringLiteral("&Sfoglia"));
    }
    if (std::any_of(std::begin(m_class->m_XLICD), std::end(m_class->m_XLICD),
                    [](const QString& id) { return !id.isEmpty(); }))
        if (auto* c = qobject_cast<QCheckBox*>(Control(IdUpdateSources)))
            c->setChecked(true);
    // The class's folder is the start of the link path, so a new class means a new path.
    BuildLinkPaths();
    UpdateData(false);
    xfDoWaitCursor(-1);
}

// Lays a template over the class: model path, data-source ids and template name are replaced in
// the class itself, so the code that follows needs no separate case for a template. The class's
// own values are saved first, and OnNew puts its model and ids back before it offers the models
// again.
void xfAttachmentsDialog::SelectTemplate(const xfLinkTemplatesClass& t)
{
    if (!m_class)
        return;
    m_savedModelPath = m_class->m_XM1LNK;
    for (int i = 0; i < xfLinkClass::kDataSources; ++i)
        m_savedIds[i] = m_class->m_XLICD[i];
    m_savedTemplateName = m_class->m_templateName;
    m_templateApplied = 1;
    m_class->m_XM1LNK = t.m_path;
    for (int i = 0; i < xfLinkClass::kDataSources; ++i)
        m_class->m_XLICD[i] = t.m_ids[i];
    m_class->m_templateName = t.m_name;
    if (auto* c = qobject_cast<QCheckBox*>(Control(IdUpdateSources)))
        c->setChecked(true);
    // The record keeps the name, and LoadDocumentClasses applies the same template by it when the
    // link is opened again.
    setValue(kTemplateField, t.m_name);
}

int xfAttachmentsDialog::SelectTemplateByName(const QString& name)
{
    if (!m_class)
        return 1;
    // The first template of that name is applied; an unknown name leaves the class with its own
    // model and sources.
    for (const auto& t : m_class->m_templates)
        if (t->m_name == name) {
            SelectTemplate(*t);
            break;
        }
    return 1;
}

int xfAttachmentsDialog::SelectTemplateByIndex(int index)
{
    // An index outside the list is ignored, and the result is 1 all the same.
    if (m_class && index >= 0 && index < int(m_class->m_templates.size()))
        SelectTemplate(*m_class->m_templates[size_t(index)]);
    return 1;
}

// Fills the document with fresh data before it is opened. It returns true when there was nothing
// to do as well, so false means that the document manager could not be started and the document
// should not be opened.
bool xfAttachmentsDialog::UpdateDataSources()
{
    auto* check = qobject_cast<QCheckBox*>(Control(IdUpdateSources));
    if (!check || !check->isChecked())
        return true;
    xfDoWaitCursor(1);
    LoadDataSourcesIfAny();
    bool made = true;
    // The order is fixed: the list of sources, then their XML files, then their templates, because
    // the manager's command file names the local files the earlier steps have set.
    if (!m_dataSources.empty()) {
        ShowWaitMessage(xfLoadResourceString(57442, "Caricamento Fonti Dati..."));
        PrepareDataSourceFiles();
        DownloadDataSourceTemplates();
        ShowWaitMessage(xfLoadResourceString(57438, "Creazione Documento..."));
        made = StartDocumentManager();
        HideWaitMessage();
    }
    xfDoWaitCursor(-1);
    return made;
}

void xfAttachmentsDialog::LoadDataSourcesIfAny()
{
    // Guards LoadDataSources: with no id at all, its statement would end in a WHERE without a
    // condition.
    if (m_class && std::any_of(std::begin(m_class->m_XLICD), std::end(m_class->m_XLICD),
                               [](const QString& id) { return !id.isEmpty(); }))
        LoadDataSources();
}

void xfAttachmentsDialog::LoadDataSources()
{
    // Each update starts from an empty list: a second one would otherwise
    // hand the document manager every source twice.
    m_dataSources.clear();
    if (!m_class)
        return;
    // Ids A1 and B2 give "XLICDF = 'A1' OR XLICDF = 'B2'"; each id is quoted for use inside an SQL
    // literal.
    QStringList conditions;
    for (const QString& id : m_class->m_XLICD)
        if (!id.isEmpty())
            conditions << QStringLiteral("XLICDF = '%1'").arg(xfQuoteLiteralText(id));
    const QString statement = QStringLiteral("SELECT XLICDF, XTIPBD, XPAMBD, XSUNBD FROM %1 WHERE %2")
                                  .arg(xfAttachmentNames::DataSourceTable(), conditions.join(QStringLiteral(" OR ")));
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@XF"));
    if (runQuery(statement, temp)) {
        for (const auto& row : queryRows(temp, nullptr)) {
            auto s = std::make_unique<xfLinkDataSourceClass>();
            s->m_id = row.value(QStringLiteral("XLICDF"));
            s->m_templatePath = row.value(QStringLiteral("XPAMBD"));
            // The two marks are set by exactly "S"; they decide later whether a template is
            // fetched and whether the XML file is left out.
            s->m_hasTemplate = row.value(QStringLiteral("XTIPBD")) == QLatin1String("S");
            s->m_noXml = row.value(QStringLiteral("XSUNBD")) == QLatin1String("S");
            m_dataSources.push_back(std::move(s));
        }
    }
    QFile::remove(temp);
}

// Has a host program write the data of each source to the IFS and fetches the files. The fetch
// depends on the names the program uses, which consist of the job key and the source's id.
void xfAttachmentsDialog::PrepareDataSourceFiles()
{
    if (!m_record)
        return;
    // Just the folder of this temporary name is wanted; the file itself is removed again.
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@DA"));
    const QString folder = QFileInfo(temp).absolutePath();
    // The program's parameters go by position: job key, class, template name, P0XFLNAM, P0XFLK01
    // to P0XFLK10 and an empty one. That makes 15, or 14 without the template name, so a change
    // here has to be matched by the program on the host.
    QStringList parameters{jobKey(), m_classCode};
    if (!m_noTemplateTable)
        parameters << (m_class ? m_class->m_templateName : QString());
    parameters << value("P0XFLNAM");
    // The width of 2 filled with "0" gives P0XFLK01 for 1 and P0XFLK10 for 10.
    for (int i = 1; i <= 10; ++i)
        parameters << value(QStringLiteral("P0XFLK%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData());
    parameters << QString();
    const int ran = runCommand(CallCommand(xfAttachmentNames::DataSourceProgram(), parameters), QString(), false);
    QFile::remove(temp);
    auto* session = dynamic_cast<xfQuovane400Session*>(m_model.GetSession());
    // When the program did not run, older files of the same job could still lie on the host, so
    // nothing is fetched.
    if (ran < 1 || !session)
        return;
    for (auto& s : m_dataSources) {
        if (s->m_noXml)
            continue;
        // Host texts name a local file here: only their letters and digits.
        s->m_xmlPath = QStringLiteral("%1/%2%3.xml").arg(folder, xfMakeAlphanumericName(jobKey()),
                                                         xfMakeAlphanumericName(s->m_id));
        // The host path uses the texts as they are, unlike the local name, because that is how the
        // program named the file.
        session->GetIFSObject(QStringLiteral("/quovane400/temp/%1%2.xml").arg(jobKey(), s->m_id), s->m_xmlPath, 1, 1,
                              0);
    }
}

void xfAttachmentsDialog::DownloadDataSourceTemplates()
{
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@DA"));
    const QString folder = QFileInfo(temp).absolutePath();
    QFile::remove(temp);
    auto* session = dynamic_cast<xfQuovane400Session*>(m_model.GetSession());
    for (auto& s : m_dataSources) {
        // Needs both the mark and an IFS path; a value without a slash names no folder to fetch
        // from.
        if (!s->m_hasTemplate || !s->m_templatePath.contains(QLatin1Char('/')))
            continue;
        // "/models/offer.xsl" is stored locally as "offer.xsl". A path that ends in a slash gives
        // an empty name, and "." and ".." name folders, so these are passed over.
        const QString name = s->m_templatePath.section(QLatin1Char('/'), -1);
        if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
            continue;
        s->m_localTemplatePath = QStringLiteral("%1/%2").arg(folder, name);
        if (session)
            session->GetIFSObject(s->m_templatePath, s->m_localTemplatePath, 0, 0, 0);
    }
}

// Writes a small XML command file and runs the document manager on it. True means that the program
// was started, not that it succeeded: it is waited for, but its exit code is not looked at.
bool xfAttachmentsDialog::StartDocumentManager()
{
    QString path;
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env || !env->GetComponentPath(7, path, 0) || path.isEmpty()) {
        HideWaitMessage();
        message(57412, QStringLiteral("Gestore documenti attivi non installato."), xfMbOk | xfMbIconWarning);
        return false;
    }
    QString commandFile;
    xfGetTempFileName(commandFile, QStringLiteral("@QV"));
    // The manager works on the cache copy in place, so the path has to be the one under which the
    // document was fetched.
    m_workingFile = cachePathOf(m_storedPath);
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVCMDLINE>";
    // The values are escaped, so an "&" or "<" in a path does not break the XML.
    auto add = [&xml](const QString& name, const QString& value) {
        xml += "<" + name.toLatin1() + ">" + value.toHtmlEscaped().toUtf8() + "</" + name.toLatin1() + ">";
    };
    add(QStringLiteral("LOCOBJ"), m_workingFile);
    int n = 1;
    // The number ties the elements of one source together: CLASSID2, XMLPATH2 and TMPLTPATH2. A
    // source without a template leaves its TMPLTPATH out, and the count still moves on for the
    // next one.
    for (const auto& s : m_dataSources) {
        add(QStringLiteral("CLASSID%1").arg(n), s->m_id);
        add(QStringLiteral("XMLPATH%1").arg(n), s->m_xmlPath);
        if (!s->m_localTemplatePath.isEmpty())
            add(QStringLiteral("TMPLTPATH%1").arg(n), s->m_localTemplatePath);
        ++n;
    }
    xml += "</QVCMDLINE>\n";
    QFile f(commandFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
        return false;
    // Closed before the start, so the manager finds the whole file on disk.
    f.close();
    QProcess manager;
    manager.setProgram(path);
    manager.setArguments({QStringLiteral("/F%1").arg(commandFile)});
    manager.start();
    if (!manager.waitForStarted(5000))
        return false;
    // `manager` is a local QProcess, whose destructor kills a program that still runs; the wait is
    // the time it has for its work.
    waitForProcess(manager, m_programWaitMs);
    return true;
}

// --- paths and revisions ------------------------------------------------------------------

void xfAttachmentsDialog::BuildLinkPaths()
{
    auto* revision = qobject_cast<QLineEdit*>(Control(IdRevision));
    // Blank places of the mask count as spaces in a path, as they do in the record.
    const QString revisionText = revision ? revision->text().replace(QLatin1Char('_'), QLatin1Char(' ')) : QString();
    switch (m_kind) {
    // An addition's path is put together anew from the class's folder, title or chosen name, time
    // stamp, revision and extension. As the time is part of it, two calls can give different
    // paths; whoever builds a new path has to move or copy the cached document after it.
    case KindAdd: {
        if (!m_class)
            return;
        auto* title = qobject_cast<QLineEdit*>(Control(IdTitle));
        const QString stem = LinkStem(title ? title->text() : value(kTitleField), m_chosenName);
        bool signedName = false;
        // The extension comes from the working file, so m_workingFile has to be set before this
        // method is called.
        m_extension = LinkExtension(m_workingFile, &signedName);
        m_signedName = signedName;
        // The trailing slashes are taken off in the class itself, so later calls find the folder
        // already trimmed.
        while (m_class->m_XP1LNK.endsWith(QLatin1Char('/')))
            m_class->m_XP1LNK.chop(1);
        m_storedPath = xfAttachmentRules::StoredLinkPath(m_class->m_XP1LNK, stem,
                                                         LinkStamp(QDateTime::currentDateTime()), revisionText,
                                                         m_extension, signedName);
        setValue(kPathField, m_storedPath);
        refreshField(IdStoredPath, kPathField);
        return;
    }
    case KindNewRevision:
    case KindDelete:
        // Starts from the record's path and not from m_storedPath, and replaces the revision in
        // it; the rest of the path stays.
        m_storedPath = ReplaceRevisionInPath(value(kPathField), revisionText);
        return;
    // A change keeps m_storedPath as the record gave it.
    default:
        return;
    }
}

void xfAttachmentsDialog::ApplyRevisionToPaths()
{
    if (m_workingFile.isEmpty())
        return;
    // LocateCachedDocument overwrites m_workingFile with the name that fits the current link path,
    // so the name the file has now is kept for the rename.
    const QString previous = m_workingFile;
    LocateCachedDocument();
    auto* revision = qobject_cast<QLineEdit*>(Control(IdRevision));
    const QString revisionText = revision ? revision->text().replace(QLatin1Char('_'), QLatin1Char(' ')) : QString();
    const QString renamed = ReplaceRevisionInPath(m_workingFile, revisionText);
    // Renames when the name really changes and there is a file; otherwise just the members move to
    // the new name.
    if (!renamed.isEmpty() && renamed != previous && QFileInfo::exists(previous))
        xfRenameFile(previous, renamed);
    m_workingFile = renamed;
    m_cacheCopy = renamed;
    // Keeps the record's path in step with the local name, so that the next BuildLinkPaths starts
    // from the right revision.
    if (xfFieldModel* f = field(kPathField))
        f->SetValue(ReplaceRevisionInPath(f->GetValue(), revisionText), false);
}

void xfAttachmentsDialog::QueryLastRevision()
{
    if (m_storedPath.isEmpty() && value(kPathField).isEmpty())
        return;
    // The path built last is preferred; the record's serves when none has been built.
    const QString link = m_storedPath.isEmpty() ? value(kPathField) : m_storedPath;
    xfDoWaitCursor(1);
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@QV"));
    // When the command fails, m_hostRevision keeps its earlier value.
    if (runCommand(CallCommand(xfAttachmentNames::RevisionProgram(), {answerFile(), link}), temp, true) > 0)
        m_hostRevision = ReadLastRevision(temp);
    QFile::remove(temp);
    xfDoWaitCursor(-1);
}

void xfAttachmentsDialog::SetNextRevision()
{
    // Saves the edits first: just the revision is loaded back below, so what the user typed
    // elsewhere stays.
    UpdateData(true);
    QueryLastRevision();
    const QString next = NextRevision(m_hostRevision);
    // No next revision could be worked out from the host's answer; the one in the record stays.
    if (next.isEmpty())
        return;
    setValue(kRevisionField, next);
    exchangeMasked(IdRevision, kRevisionField, false);
}

int xfAttachmentsDialog::CheckRevision()
{
    // The revision is checked for a new revision alone; the other kinds pass with 1.
    if (m_kind != KindNewRevision)
        return 1;
    if (!RevisionAbove(value(kRevisionField), m_hostRevision))
        return 0;
    // The revision passed the check, so the path that Confirm uploads to is built from it.
    BuildLinkPaths();
    return 1;
}

// --- documents ------------------------------------------------------------------------------

bool xfAttachmentsDialog::requireContext()
{
    // Stores the controls and checks that class and title are there, because an addition's link
    // path is built from both. The callers stop on false, before anything is chosen.
    UpdateData(true);
    auto* title = qobject_cast<QLineEdit*>(Control(IdTitle));
    if (m_class && title && !title->text().trimmed().isEmpty())
        return true;
    message(57410, QStringLiteral("Specificare descrizione e classe del documento."), xfMbOk | xfMbIconWarning);
    return false;
}

// The common end of browsing, spool, scan, paste and drop. The working file is set to the source
// first, because BuildLinkPaths reads the extension from it; CopyToCache then copies the source
// and moves the working file to the cache.
void xfAttachmentsDialog::takeFile(const QString& path, bool enableModify)
{
    m_pathToArchive = path;
    m_workingFile = path;
    LoadDocumentIcon(path);
    m_documentChosen = 1;
    BuildLinkPaths();
    CopyToCache();
    // After the copy this is the cache file's name, which serves as the chosen name when the path
    // is built again.
    m_chosenName = QFileInfo(m_workingFile).fileName();
    // A dropped file does not switch Modify on; the other ways of taking a document do.
    if (enableModify)
        enableControl(IdModify, true);
    // A document taken can be looked at.
    enableControl(IdView, true);
}

void xfAttachmentsDialog::OnNew()
{
    if (!requireContext())
        return;
    // Clears what an earlier document left, so that its name and extension do not go into the new
    // path.
    m_extension.clear();
    m_chosenName.clear();
    m_workingFile.clear();
    xfDoWaitCursor(1);
    // Undoes an earlier template, so the class's own model is offered and not the one the template
    // had put in its place.
    if (m_templateApplied) {
        m_class->m_XM1LNK = m_savedModelPath;
        for (int i = 0; i < xfLinkClass::kDataSources; ++i)
            m_class->m_XLICD[i] = m_savedIds[i];
    }
    QStringList models;
    const bool classModel = !m_class->m_XM1LNK.isEmpty();
    if (classModel)
        models << m_class->m_XM1LNK;
    for (const auto& t : m_class->m_templates)
        if (!t->m_path.isEmpty())
            models << t->m_path;
    // With a single model there is nothing to choose, and the chooser is not shown.
    if (models.size() > 1) {
        const int chosen = xfGetTemplateChooser().Choose(this, models);
        // A negative index is the user's cancel; the wait cursor set above is taken back before
        // leaving.
        if (chosen < 0) {
            xfDoWaitCursor(-1);
            return;
        }
        if (classModel && chosen == 0)
            setValue(kTemplateField, QString());
        else
            SelectTemplateByIndex(classModel ? chosen - 1 : chosen);
    }
    const QString model = m_class->m_XM1LNK;
    // The new document takes the model's kind.
    m_workingFile = QStringLiteral("new.") + ModelDocumentExtension(model).toLower();
    BuildLinkPaths();
    // The path came out without an extension, so the model's is added to path, record and edit.
    if (m_storedPath.endsWith(QLatin1Char('.'))) {
        m_storedPath += ModelDocumentExtension(model);
        setValue(kPathField, m_storedPath);
        refreshField(IdStoredPath, kPathField);
    }
    m_documentChosen = 1;
    // Derived after the path is final; otherwise the model would be stored under a name that is
    // not looked for later.
    const QString target = cachePathOf(m_storedPath);
    enableControl(IdModify, true);
    // The document is made here and not taken from a file, so Confirm uploads the cache copy.
    m_pathToArchive.clear();
    ShowWaitMessage(xfLoadResourceString(57443, "Caricamento Documento..."));
    auto* session = dynamic_cast<xfQuovane400Session*>(m_model.GetSession());
    // The model is fetched straight to the cache path and so becomes the new document. An empty
    // model, an empty target or a missing session counts as not available.
    const bool fetched = session && !model.isEmpty() && !target.isEmpty()
                         && session->GetIFSObject(model, target, 0, 0, 0) == 1;
    if (fetched) {
        m_workingFile = target;
        m_cacheCopy = target;
        LoadDocumentIcon(target);
        // A document the manager was to make and could not is not opened:
        // no wait for an editor on a model that was never filled.
        if (UpdateDataSources())
            OpenDocument();
    } else {
        HideWaitMessage();
        message(57404, QStringLiteral("Modello selezionato non disponibile."), xfMbOk | xfMbIconWarning);
    }
    HideWaitMessage();
    UpdateData(false);
    xfDoWaitCursor(-1);
}

void xfAttachmentsDialog::Browse()
{
    if (!requireContext())
        return;
    const QString chosen =
        xfGetAttachmentsServices().OpenFile(this, xfLoadResourceString(59039, "Seleziona File Da Allegare"));
    if (chosen.isEmpty())
        return;
    setText(IdPathToArchive, chosen);
    m_extension = extensionOf(chosen);
    m_chosenName = baseNameOf(chosen);
    // A new revision keeps the extension in its path, so a file of another type would be stored
    // under a wrong one. Upper and lower case count as equal: "PDF" matches "pdf".
    if (m_kind == KindNewRevision
        && extensionOf(chosen).toUpper() != extensionOf(value(kPathField)).toUpper()) {
        message(57486, QStringLiteral("Il nuovo file deve avere la stessa estensione dell'originale"),
                xfMbOk | xfMbIconWarning);
        return;
    }
    // Builds the path, copies the file to the cache and switches on Modify and View.
    takeFile(chosen, true);
    UpdateData(false);
}

void xfAttachmentsDialog::OnSpool()
{
    if (!requireContext())
        return;
    // The box lists the spool documents through this dialog's job and model, which it needs before
    // it runs.
    xfPrintBoxSelectDialog box(this);
    box.m_job = m_job;
    box.m_format = &m_model;
    if (xfGetAttachmentsServices().RunPrintBox(box) != QDialog::Accepted)
        return;
    xfPrintBox* entry = box.Grid().SelectedEntry();
    if (!entry)
        return;
    // An entry that was already looked at in the box has its local file; otherwise it is fetched
    // now, and a failed fetch ends the operation.
    if (entry->m_localFile.isEmpty()) {
        QString link = xfChoosePrintBoxLink(*entry);
        if (!box.Grid().FetchDocument(link, entry, false))
            return;
    }
    setText(IdPathToArchive, entry->m_localFile);
    m_extension = extensionOf(entry->m_localFile);
    takeFile(entry->m_localFile, true);
    UpdateData(false);
}

void xfAttachmentsDialog::OnScan()
{
    if (!requireContext())
        return;
    xfScanDialog scan(this);
    // IsAvailable is false when SANE could not be loaded or started. Counting the devices also
    // fills the scanner's list, from which one is chosen later.
    if (!scan.Scanner().IsAvailable() || scan.Scanner().GetDeviceCount() <= 0) {
        message(57521, QStringLiteral("Nessuno scanner disponibile."), xfMbOk | xfMbIconWarning);
        return;
    }
    // The pages go to a folder of the user's own.
    QString folder;
    xfGetUniqueTempFolder(folder);
    xfRemoveTrailingBackslash(folder);
    // Owner-only rights on the folder keep the scanned pages from other users of the computer.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The pages are taken into the cache; their folder goes in every case.
    struct RemoveFolder {
        QString path;
        ~RemoveFolder() { QDir(path).removeRecursively(); }
    } removeFolder{folder};
    // The scanner adds ".TIF" itself, so the pages are looked for below under "SCAN.TIF".
    scan.m_targetPath = folder + QStringLiteral("/SCAN");
    if (xfGetAttachmentsServices().RunScanner(scan) != QDialog::Accepted || scan.GetPageCount() <= 0)
        return;
    const QString pages = scan.m_targetPath + QStringLiteral(".TIF");
    // Pages may have been counted and the file gone since, so its presence is checked too.
    if (!QFileInfo(pages).isFile())
        return;
    setText(IdPathToArchive, pages);
    m_extension = extensionOf(pages);
    // Copies the pages to the cache; this has to happen before `removeFolder` deletes their folder
    // at the end of the method.
    takeFile(pages, true);
    UpdateData(false);
}

void xfAttachmentsDialog::OnPaste()
{
    if (!requireContext())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls())
        return;
    // The clipboard's file name: the first local file of its URI list.
    QString path;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) {
            path = url.toLocalFile();
            break;
        }
    // A folder on the clipboard is also a local URL, but cannot be attached.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    ShowWaitMessage(xfLoadResourceString(57440, "Acquisizione allegato..."));
    takeFile(QFileInfo(path).absoluteFilePath(), true);
    HideWaitMessage();
    // A settable pause before the controls are refreshed; it blocks the client for that time.
    QThread::msleep(m_takePauseMs);
    UpdateData(false);
}

void xfAttachmentsDialog::TakeDroppedFile(const QString& path)
{
    // The path is checked again here, although dropEvent has found a local URL: it may name a
    // folder. The context check runs first and shows its own message.
    if (!requireContext() || path.isEmpty() || path.size() > 520 || !QFileInfo(path).isFile())
        return;
    ShowWaitMessage(xfLoadResourceString(57440, "Acquisizione allegato..."));
    takeFile(path, false);
    QThread::msleep(m_takePauseMs);
    HideWaitMessage();
    UpdateData(false);
}

void xfAttachmentsDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void xfAttachmentsDialog::dropEvent(QDropEvent* event)
{
    // One document per link: the first local file is taken and further ones in the same drop are
    // ignored.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            TakeDroppedFile(url.toLocalFile());
            return;
        }
}

void xfAttachmentsDialog::keyPressEvent(QKeyEvent* event)
{
    // Paste anywhere in the dialog takes the clipboard's file.
    if (event->matches(QKeySequence::Paste) && !qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        OnPaste();
        return;
    }
    xfBaseDialog::keyPressEvent(event);
}

// Takes a document the host prefilled. It returns 0 when the given name leads to no file, upon
// which the caller shows the message.
int xfAttachmentsDialog::AttachPrefilledDocument()
{
    LoadDocumentIcon(m_pathToArchive);
    m_documentChosen = 1;
    // As in LoadDocumentClasses, two characters of the record's value name the class. Without a
    // match the class in use stays.
    const QString wanted = value(kClassField).left(2);
    for (int i = 0; i < int(m_classes.size()); ++i)
        if (m_classes[size_t(i)]->m_XCLSDO == wanted) {
            selectClassIndex(i);
            break;
        }
    m_chosenName = QFileInfo(m_workingFile).fileName();
    // A name without a dot has no extension, so the folder is searched for a file that fits;
    // FindDocumentByTitle then sets the real path.
    if (!QFileInfo(m_workingFile).fileName().contains(QLatin1Char('.')) && !FindDocumentByTitle()) {
        enableControl(IdModify, true);
        return 0;
    }
    // The path is built after the class and the extension are known, and the copy to the cache
    // follows it.
    BuildLinkPaths();
    CopyToCache();
    enableControl(IdModify, true);
    return 1;
}

// Chooses a class by code, without what a user's choice in OnClassChange also does: no templates
// are loaded and no host folders are checked.
void xfAttachmentsDialog::selectClassIndex(int index)
{
    if (index < 0 || index >= int(m_classes.size()))
        return;
    m_class = m_classes[size_t(index)].get();
    m_classIndex = index;
    m_classCode = m_class->m_XCLSDO;
    setValue(kClassField, m_classCode);
    if (auto* combo = qobject_cast<QComboBox*>(Control(IdClassCombo)))
        combo->setCurrentIndex(index);
}

int xfAttachmentsDialog::FindDocumentByTitle()
{
    // An IFS-style path and a local path both use "/", so the last slash separates the folder from
    // the name.
    const qsizetype slash = m_workingFile.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return 0;
    const QString folder = m_workingFile.left(slash);
    const QString name = m_workingFile.mid(slash + 1);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        // "/in/offer" finds "/in/offer.pdf". The entries are sorted by name, so of offer.doc and
        // offer.pdf the first is taken.
        if (e.completeBaseName() == name || baseNameOf(e.fileName()) == name) {
            m_workingFile = e.absoluteFilePath();
            m_pathToArchive = m_workingFile;
            return 1;
        }
    }
    return 0;
}

// Copies the chosen file to the cache path of the current link and makes that copy the working
// file, so an editor or a signer does not touch the user's own file. It needs m_storedPath to be
// built already.
void xfAttachmentsDialog::CopyToCache()
{
    if (m_pathToArchive.isEmpty())
        return;
    // Read before the working file is moved to the cache path.
    m_extension = extensionOf(m_workingFile);
    const QString target = cachePathOf(m_storedPath);
    if (target.isEmpty())
        return;
    m_workingFile = target;
    // When the chosen file is the cache copy itself, replacing it with itself is avoided.
    if (QFileInfo(m_pathToArchive).absoluteFilePath() != QFileInfo(target).absoluteFilePath())
        xfReplaceFile(target, m_pathToArchive);
    // A document that is already signed is not signed again here.
    if (xfIsSignedDocument(m_workingFile))
        enableControl(IdSign, false);
    UpdateData(false);
}

void xfAttachmentsDialog::LocateCachedDocument()
{
    // Works out the name without checking that a file is there; the callers test for that where it
    // matters.
    m_workingFile = cachePathOf(m_storedPath);
    if (!m_workingFile.isEmpty())
        m_cacheCopy = m_workingFile;
}

void xfAttachmentsDialog::DeleteLocalDocument(const QString& path)
{
    // An empty path stands for the cache copy of the current link, whose name is worked out first.
    QString target = path;
    if (target.isEmpty()) {
        LocateCachedDocument();
        target = m_workingFile;
    }
    if (!target.isEmpty() && QFileInfo(target).isFile())
        QFile::remove(target);
}

// Fetches the stored document into the cache. It returns 3 on success and 0 otherwise, and
// m_workingFile changes on success alone, so after a failure it does not name a file that was not
// fetched.
int xfAttachmentsDialog::ResolveDocument(int mode)
{
    Q_UNUSED(mode);
    ShowWaitMessage(xfLoadResourceString(57436, "Risoluzione URL..."));
    int result = 0;
    auto* session = dynamic_cast<xfQuovane400Session*>(m_model.GetSession());
    const QString target = cachePathOf(m_storedPath);
    if (session && !target.isEmpty()) {
        xfObjectURL url(m_storedPath, m_model.m_header[xfFormatModel::DisplayFileLibrary]);
        if (url.FetchIFSObject(*session, m_storedPath, target)) {
            m_workingFile = target;
            result = 3;
        }
    }
    HideWaitMessage();
    return result;
}

void xfAttachmentsDialog::LoadDocumentIcon(const QString& path)
{
    m_icon = xfGetUIEnvironment()->GetDrawingAndFormatting()->GetAssociatedIcon(path);
    // The label is 32 pixels square; the icon is scaled to fit and keeps its proportions. Without
    // an icon the label is cleared.
    if (m_iconLabel)
        m_iconLabel->setPixmap(m_icon.isNull() ? QPixmap() : m_icon.scaled(32, 32, Qt::KeepAspectRatio));
}

void xfAttachmentsDialog::Modify()
{
    if (m_kind != KindChange && m_kind != KindAdd && m_kind != KindNewRevision)
        return;
    // A chosen file is copied to the cache again before editing; without one the existing cache
    // copy is used, and its name is worked out if it is not known yet.
    if (!m_pathToArchive.isEmpty())
        CopyToCache();
    else if (m_cacheCopy.isEmpty())
        LocateCachedDocument();
    // A document whose data could not be filled in is not opened.
    if (UpdateDataSources())
        OpenDocument();
}

void xfAttachmentsDialog::OpenDocument()
{
    // One editor at a time: a second start would have two programs writing the same file.
    if (IsEditorRunning())
        return;
    ShowWaitMessage(xfLoadResourceString(57437, "Caricamento oggetto..."));
    m_workingFile = cachePathOf(m_storedPath);
    const QString extension = extensionOf(m_workingFile).toUpper();
    // DOC and DOT files go through the converter first, if there is one; a failed conversion has
    // already been reported, and the file is not opened.
    if ((extension == QLatin1String("DOC") || extension == QLatin1String("DOT")) && !ConvertDocument()) {
        HideWaitMessage();
        return;
    }
    // The check above has made sure that the old process has ended, so dropping the object kills
    // no running editor.
    m_editor.reset();
    const xfObjectURL object(m_storedPath, m_model.m_header[xfFormatModel::DisplayFileLibrary]);
    // The broker hands the process back in m_editor, which outlives this method. The wait is
    // limited to m_brokerPauseMs and an editor may run on; Confirm and OnCancel ask
    // IsEditorRunning for that reason.
    if (xfGetUIEnvironment()->StartOleObjectBroker(object, m_workingFile, m_editor) && m_editor)
        waitForProcess(*m_editor, m_brokerPauseMs);
    HideWaitMessage();
}

bool xfAttachmentsDialog::ConvertDocument()
{
    QString path;
    xf400EnvironmentControl* env = xfGetEnvironment();
    // No converter is installed: true lets the document open as it is.
    if (!env || !env->GetComponentPath(9, path, 0) || path.isEmpty())
        return true;
    QString marker;
    // The temporary file is made for its unique name, from which the two marker names are formed:
    // base "x" gives "xrdy" and "xerr".
    xfGetTempFileName(marker, QStringLiteral("@HL"));
    QFile::remove(marker);
    const QString base = baseNameOf(marker);
    const QString folder = QFileInfo(m_workingFile).absolutePath();
    const QString ready = QStringLiteral("%1rdy").arg(base);
    const QString error = QStringLiteral("%1err").arg(base);
    QProcess converter;
    converter.setProgram(path);
    converter.setArguments({QStringLiteral("/F%1").arg(m_workingFile), QStringLiteral("/R%1").arg(ready),
                            QStringLiteral("/E%1").arg(error), QStringLiteral("/C0")});
    // The markers are passed without a folder, so they are looked for in the folder the converter
    // runs in, beside the document.
    converter.setWorkingDirectory(folder);
    converter.start();
    // A converter that does not start leaves no error marker, and the document is then opened
    // unconverted.
    if (converter.waitForStarted(5000))
        waitForProcess(converter, m_programWaitMs);
    // The markers are files; an error marker means the converted document
    // is not to be trusted.
    const bool failed = QFileInfo(QDir(folder).filePath(error)).isFile();
    // Both markers are removed after they have been read, as the cache folder is used again.
    for (const QString& m : {ready, error}) {
        const QFileInfo info(QDir(folder).filePath(m));
        if (info.isFile())
            QFile::remove(info.absoluteFilePath());
    }
    if (failed) {
        xfTrace(QStringLiteral("xfAttachmentsDialog: the converter failed on %1").arg(m_workingFile));
        HideWaitMessage();
        message(57523, QStringLiteral("Impossibile convertire il documento %s: non viene aperto."), xfMbOk | xfMbIconError,
                {QFileInfo(m_workingFile).fileName()});
    }
    return !failed;
}

// Shows the local copy: with a chosen file that file is copied to the cache first, and without
// either one the cache name is worked out from the link.
void xfAttachmentsDialog::OnView()
{
    if (m_cacheCopy.isEmpty() && m_pathToArchive.isEmpty())
        LocateCachedDocument();
    else if (!m_pathToArchive.isEmpty())
        CopyToCache();
    xfShellExecuteAndWait(QStringLiteral("open"), m_workingFile);
}

void xfAttachmentsDialog::OnSaveAs()
{
    UpdateData(true);
    auto* title = qobject_cast<QLineEdit*>(Control(IdTitle));
    // Class, title and a working file are needed; one message covers the three.
    if (!m_class || !title || title->text().isEmpty() || m_workingFile.isEmpty()) {
        message(57408, QStringLiteral("Nessun file selezionato."), xfMbOk | xfMbIconWarning);
        return;
    }
    // The dialog proposes the working file's own name in the user's documents folder; an empty
    // answer is a cancel.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString target = xfGetAttachmentsServices().SaveFile(
        this, xfLoadResourceString(58134, "Save As"), QDir(documents).filePath(QFileInfo(m_workingFile).fileName()));
    if (target.isEmpty())
        return;
    // Overwriting is asked only about a file that is there; any other
    // failure says why.
    if (QFileInfo::exists(target)) {
        const QString ask = xfLoadResourceString(57383);
        if (xfShowMessageBox(this, ask.isEmpty() ? QStringLiteral("Il file esiste già: sovrascriverlo?") : ask,
                             xfMbOkCancel | xfMbIconQuestion)
            != xfIdOk)
            return;
    }
    QString why;
    // A failure names the target and the reason; a file that was there before is kept.
    if (!xfWriteCopy(m_workingFile, target, why))
        message(57494, QStringLiteral("Impossibile scrivere il file %s:\n%s"), xfMbOk | xfMbIconError, {target, why});
}

void xfAttachmentsDialog::Sign()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    QString program;
    // A button that is enabled either signs or says why it cannot.
    if (!m_class || m_class->m_XP3LNK.isEmpty()) {
        message(57602, QStringLiteral("Impossibile firmare: la classe del documento non ha una cartella per le copie firmate."),
                xfMbOk | xfMbIconWarning);
        return;
    }
    if (xfCurrentSessionConfig().QVMEFI.isEmpty()) {
        message(57491, QStringLiteral("Impossibile firmare: la firma digitale non è configurata per questa sessione."),
                xfMbOk | xfMbIconWarning);
        return;
    }
    // The earlier checks concern the class and the session; this one is about the computer, where
    // the signing program may be missing.
    if (!env || !env->GetComponentPath(24, program, 0) || program.isEmpty()) {
        message(57520, QStringLiteral("Impossibile firmare: il programma di firma non è installato."),
                xfMbOk | xfMbIconWarning);
        return;
    }
    // Stores the controls after the checks that need no document, so the test below sees the
    // current state.
    UpdateData(true);
    if (m_workingFile.isEmpty()) {
        message(57408, QStringLiteral("Nessun file selezionato."), xfMbOk | xfMbIconWarning);
        return;
    }
    QByteArray pin;
    {
        xfPinDialog ask(this);
        if (xfGetAttachmentsServices().RunPinDialog(ask) != QDialog::Accepted)
            return;
        // The PIN is taken out of the dialog while that still exists; the block then destroys the
        // dialog before the signer runs.
        pin = ask.TakePin();
    }
    // The signer is waited for with the event loop running, so the dialog is disabled against
    // clicks that would change the document meanwhile.
    setEnabled(false);
    ShowWaitMessage(QStringLiteral("Firma documento in corso..."));
    auto trace = [](const char* method, const QString& text) {
        xfTrace(QStringLiteral("xfAttachmentsDialog::%1: %2").arg(QLatin1String(method), text));
    };

    xfDigitalSigner signer(dynamic_cast<xfQuovane400Session*>(m_model.GetSession()));
    signer.m_operation = xfDigitalSigner::Sign;
    signer.m_program = program;
    xfGetUniqueTempFolder(signer.m_downloadFolder);
    signer.m_rootCAFolder = env->GetRootCADirectory();
    signer.m_tokenLibrary = xfCurrentSessionConfig().QVDLLN;
    signer.m_pin = pin;
    // Filling detaches `pin` from the buffer it shares with the signer's copy, so the signer still
    // has the digits and clears them when it goes.
    pin.fill('\0');
    // With the value "T" no certificate files are fetched; with another value the signer takes
    // those named in the session configuration.
    if (xfCurrentSessionConfig().QVMEFI != QLatin1String("T"))
        signer.FetchCertificateFiles();
    QString inputFolder;
    QString workFolder;
    xfGetUniqueTempFolder(inputFolder);
    xfGetUniqueTempFolder(workFolder);
    // The signer gets a copy in a folder of its own, under the document's real name, and writes to
    // a second folder; the cache copy stays as it is.
    const QString input = QDir(inputFolder).filePath(QFileInfo(m_workingFile).fileName());
    xfCopyFile(m_workingFile, input);
    trace("Sign", QStringLiteral("input %1").arg(input));
    if (m_class->m_XSSFP7)
        signer.m_signedExtension = QStringLiteral(".p7m");

    QString signedFile;
    QString timestampFile;
    QString resultFile;
    const int run = signer.Run(input, workFolder, signedFile, timestampFile, resultFile);
    trace("Sign", signedFile);
    trace("ResultFile", resultFile);
    // A started program is not yet a signature: the judgement also reads the result file and looks
    // at the signed file.
    const xfSignerJudgement outcome = xfJudgeSignerRun(run, resultFile, signer.m_operation, signedFile);
    if (outcome.ok() && !signedFile.isEmpty()) {
        // The work folder is removed below, so the result is copied to the dialog's own folder.
        // m_signedCopy then tells UploadCopies to store it when the link is confirmed.
        const QString copy = QDir(m_tempFolder).filePath(QFileInfo(signedFile).fileName());
        xfCopyFile(signedFile, copy);
        m_signedCopy = copy;
        trace("Sign", QStringLiteral("signed copy %1").arg(copy));
        xfShowMessageBox(this, QStringLiteral("File Successfully Signed"), xfMbOk | xfMbIconInformation);
    } else {
        if (!outcome.trace.isEmpty())
            trace("Sign", outcome.trace);
        xfShowMessageBox(this, QStringLiteral("Error Signing File. Code %1").arg(outcome.code),
                         xfMbOk | xfMbIconError);
    }
    // Both outcomes come through here, so the two folders go and the dialog is enabled again after
    // a failure as well.
    QDir(inputFolder).removeRecursively();
    QDir(workFolder).removeRecursively();
    HideWaitMessage();
    setEnabled(true);
}

void xfAttachmentsDialog::OnSendTo()
{
    UpdateData(true);
    // The mail gets the working file, so there has to be one.
    if (m_workingFile.isEmpty()) {
        message(57408, QStringLiteral("Nessun file selezionato."), xfMbOk | xfMbIconInformation);
        return;
    }
    // The mail agent is given a text file that holds the document's path in UTF-8, not the
    // document's path itself.
    QString list;
    xfGetTempFileName(list, QStringLiteral("@MA"));
    QFile f(list);
    if (f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        f.write(m_workingFile.toUtf8());
        // Closed before the agent starts, so the path is on disk when it reads the list.
        f.close();
        xfGetUIEnvironment()->StartMailAgent(list);
    }
}
