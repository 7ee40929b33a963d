// The customisation key dialog and its two subfile subclasses: the number of
// rows a subfile shows and the heading of one of its columns.
#include "subfile/xfVideoCustomizationDlg.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Session.h"
#include "model/xfAttribute.h"
#include "model/xfAttributeManager.h"
#include "model/xfDisplayFile.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfJobModel.h"
#include "subfile/xfSubfileControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSelectKeyMessage = 57347;
constexpr int kLanguageMessage = 57348;
constexpr int kIllegalValueMessage = 57499;
// The cache time that makes the next use of a display file download it.
constexpr qint64 kStaleCacheTime = 86400;

// Names a control after its id, so id 12 becomes "ctl12". check, edit and formatBox find controls
// by this name, so a control created without it is invisible to UpdateData. Returning the control
// lets the call stand inside an addWidget call.
template <typename T>
T* named(T* control, int id)
{
    control->setObjectName(QStringLiteral("ctl%1").arg(id));
    return control;
}

// Makes the text exactly ten characters: "ITA" gains seven blanks, and a text of twelve loses its
// last two.
QString fit10(const QString& text)
{
    return text.left(10).leftJustified(10, QLatin1Char(' '));
}

void showMessage(QWidget* parent, int id, const char* fallback, int kind = xfMbOk | xfMbIconError)
{
    xfShowMessageBox(parent, xfLoadResourceString(id, fallback), kind);
}

// Passes null through, so callers can test the result once instead of testing the format first.
xfFormatModel* rootOf(xfFormatModel* format)
{
    return format ? format->GetTopFormat() : nullptr;
}

// The customisation dialogs' button row: OK, Delete (captioned later) and
// Cancel; Delete runs `onDelete`.
template <typename Dialog>
void addOkDeleteCancel(Dialog* dialog, QVBoxLayout* top, void (Dialog::*onDelete)())
{
    auto* buttons = new QDialogButtonBox(dialog);
    named(buttons->addButton(QDialogButtonBox::Ok), int(xfBaseDialog::IdOk));
    // ActionRole keeps this button out of the box's accepted and rejected signals; its own clicked
    // signal is the one that leads to onDelete. It has no text until the OnInitDialog of the
    // dialog sets the caption.
    auto* remove = named(buttons->addButton(QString(), QDialogButtonBox::ActionRole), int(Dialog::IdDelete));
    named(buttons->addButton(QDialogButtonBox::Cancel), int(xfBaseDialog::IdCancel));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(remove, &QPushButton::clicked, dialog, onDelete);
    top->addWidget(buttons);
}

} // namespace

// Writes the size as seven digits with leading zeros inside the rule: 25 gives
// "T();R(0000025);E();". The new size field is limited to 9999999 to match this width.
QString xfSizeRule(int size)
{
    return QStringLiteral("T();R(%1);E();").arg(size, 7, 10, QLatin1Char('0'));
}

// Gives -1 when the field or the attribute is missing, which callers can tell from a stored 0.
// When m_value is empty the text comes from GetValuePart instead. "0000025" reads as 25, and text
// that is no number reads as 0.
int xfAttributeNumber(xfFieldModel* field, int id)
{
    xfAttribute* attribute = field ? field->FindAttribute(id) : nullptr;
    if (!attribute)
        return -1;
    QString value = attribute->m_value;
    if (value.isEmpty())
        attribute->GetValuePart(value);
    return value.trimmed().toInt();
}

// The text goes through xfQuoteLiteralText before the outer apostrophes are added, so pass the
// plain value here and not one that is already quoted.
QString xfQuoteCommandValue(const QString& value)
{
    return QLatin1Char('\'') + xfQuoteLiteralText(value) + QLatin1Char('\'');
}

// --- the key dialog --------------------------------------------------------------------

xfVideoCustomizationDlg::xfVideoCustomizationDlg(QWidget* parent, int templateId) : xfBaseDialog(templateId, parent)
{
    m_title.SetText(QStringLiteral("QUOVANE400 - Impostazione Estremi Di Personalizzazione"));
    m_titleId = 59031;
    setFont(QFont(QStringLiteral("Arial"), 9));
    // Only template 2210 gets the standard key controls. The subclasses pass 2248 and 2249 and lay
    // out their own controls in their constructors; a QWidget takes one top-level layout, so
    // building both would clash.
    if (templateId == 2210)
        buildKeyControls(false);
}

xfVideoCustomizationDlg::~xfVideoCustomizationDlg() = default;

// Creates the controls without captions or values: OnInitDialog supplies both. With languageOnly
// just the language row and the buttons are made, and the code that reads the controls copes with
// the absent ones.
void xfVideoCustomizationDlg::buildKeyControls(bool languageOnly)
{
    auto* top = new QVBoxLayout(this);
    auto* keys = named(new QGroupBox(this), IdKeysBox);
    auto* grid = new QGridLayout(keys);
    int row = 0;
    const auto addKey = [&](int checkId, int editId) {
        grid->addWidget(named(new QCheckBox(keys), checkId), row, 0);
        auto* line = named(new QLineEdit(keys), editId);
        // Ten characters is also the width PadKeysTo10 cuts to, so nothing typed here is lost on
        // the way to a command.
        line->setMaxLength(10);
        grid->addWidget(line, row, 1);
        ++row;
    };
    addKey(IdLanguageCheck, IdLanguage);
    if (!languageOnly) {
        addKey(IdCompanyCheck, IdCompany);
        addKey(IdGroupCheck, IdGroup);
        addKey(IdUserCheck, IdUser);
        grid->addWidget(named(new QCheckBox(keys), IdFormatCheck), row, 0);
        grid->addWidget(named(new QComboBox(keys), IdFormat), row, 1);
    }
    top->addWidget(keys);
    if (!languageOnly) {
        auto* info = named(new QGroupBox(this), IdInfoBox);
        auto* form = new QGridLayout(info);
        form->addWidget(named(new QLabel(info), IdLibraryLabel), 0, 0);
        auto* library = named(new QLineEdit(info), IdLibrary);
        // Library and display file are shown for information only. UpdateData still reads them
        // back, so these boxes must hold the values FillKeys found.
        library->setEnabled(false);
        form->addWidget(library, 0, 1);
        form->addWidget(named(new QLabel(info), IdDisplayFileLabel), 1, 0);
        auto* file = named(new QLineEdit(info), IdDisplayFile);
        file->setEnabled(false);
        form->addWidget(file, 1, 1);
        top->addWidget(info);
    }
    auto* buttons = new QDialogButtonBox(this);
    named(buttons->addButton(QDialogButtonBox::Ok), IdOk);
    named(buttons->addButton(QDialogButtonBox::Cancel), IdCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
}

// findChild searches nested children too, so controls inside the group boxes are found. The result
// is null when this variant of the dialog has no such control; the same holds for edit and
// formatBox, and callers test for it.
QCheckBox* xfVideoCustomizationDlg::check(int id) const
{
    return findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(id));
}

QLineEdit* xfVideoCustomizationDlg::edit(int id) const
{
    return findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
}

QComboBox* xfVideoCustomizationDlg::formatBox() const
{
    return findChild<QComboBox*>(QStringLiteral("ctl%1").arg(IdFormat));
}

// Null without a format model, or when the top format's session is of another class. The save and
// delete paths test for this before they talk to the host.
xfQuovane400Session* xfVideoCustomizationDlg::session() const
{
    xfFormatModel* root = rootOf(m_formatModel);
    return root ? dynamic_cast<xfQuovane400Session*>(root->GetSession()) : nullptr;
}

// Loads the keys, the names and the kind before the dialog is shown; OnInitDialog then turns them
// into titles and control contents. Any format of the tree may be passed, since the header values
// are taken from its top format. Without an environment, user and company start out empty.
void xfVideoCustomizationDlg::FillKeys(xfFormatModel* root, const QStringList& formats, int kind)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    const xfSessionConfig& config = xfCurrentSessionConfig();
    m_user = env ? env->GetUser() : QString();
    m_company = env ? env->GetInformationSystem() : QString();
    m_group = config.QVGRPID;
    m_language = config.QVLANGID;
    m_formatModel = root;
    if (xfFormatModel* top = rootOf(root)) {
        m_library = top->m_header[xfFormatModel::DisplayFileLibrary];
        m_displayFile = top->GetDisplayFileIdentity().name;
        // The name in the display file's identity comes first; the header value serves only when
        // that one is empty.
        if (m_displayFile.isEmpty())
            m_displayFile = top->m_header[xfFormatModel::DisplayFileName];
    }
    m_formats = formats;
    m_kind = kind;
}

// Prepares the controls from what FillKeys stored. Subclasses call this first and then replace the
// titles, ticks or format list that differ for them.
int xfVideoCustomizationDlg::OnInitDialog()
{
    // Both tables are indexed by the kind, so their entries must keep the order of the
    // enumerators. A kind outside the range from Language to AddColumn keeps the title its
    // constructor set.
    static const int kTitles[] = {0, 59329, 59330, 59331, 59333, 59332};
    static const char* const kTitleTexts[] = {"", "Manage Language", "Manage Objects Attributes",
                                              "Manage SQL Tabs", "SaveDefault", "Add Column"};
    if (m_kind >= Language && m_kind <= AddColumn) {
        m_titleId = kTitles[m_kind];
        m_title.SetText(QString::fromLatin1(kTitleTexts[m_kind]));
    }
    xfBaseDialog::OnInitDialog();
    SetControlText(IdLanguageCheck, 58056, QStringLiteral("Lingua"));
    SetControlText(IdCompanyCheck, 58055, QStringLiteral("Società"));
    SetControlText(IdGroupCheck, 58057, QStringLiteral("Gruppo"));
    SetControlText(IdUserCheck, 58005, QStringLiteral("Utente"));
    SetControlText(IdFormatCheck, 58120, QStringLiteral("Formato"));
    SetControlText(IdOk, 58072, QStringLiteral("Conferma"));
    SetControlText(IdLibraryLabel, 58162, QStringLiteral("Libreria Files Video"));
    SetControlText(IdDisplayFileLabel, 58049, QStringLiteral("File Video"));
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl%1").arg(IdKeysBox)))
        box->setTitle(xfLoadResourceString(58060, "Estremi Personalizzazione"));
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl%1").arg(IdInfoBox)))
        box->setTitle(xfLoadResourceString(58161, "Informazioni Generali"));
    if (QComboBox* box = formatBox()) {
        box->clear();
        for (const QString& name : m_formats) {
            // For SQL tabs the subfile formats are left out of the list. A name that is not found
            // in the tree stays in.
            if (m_kind == SqlTabs && m_formatModel) {
                xfFormatModel* format = rootOf(m_formatModel)->FindFormatByName(name);
                if (format && format->IsSubfile())
                    continue;
            }
            // The list shows the names without their QV prefix, and the chosen text later becomes
            // the record format in the host command.
            box->addItem(xfStripQvPrefix(name));
        }
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
    // *SYSVAL is a special value and not a language name, so the box starts empty. This has to
    // happen before UpdateData(false) copies the member into the control.
    if (m_language.trimmed() == QLatin1String("*SYSVAL"))
        m_language.clear();
    // A language customisation has no other key, and BuildCommand passes empty values for the
    // other three.
    if (m_kind == Language)
        for (int id : {IdCompany, IdCompanyCheck, IdGroup, IdGroupCheck, IdUser, IdUserCheck})
            if (QWidget* w = xfGetDlgItem(this, id))
                w->setEnabled(false);
    // A set of defaults covers all answer formats of the screen, so there is no single format to
    // choose.
    if (m_kind == SaveDefault)
        for (int id : {IdFormat, IdFormatCheck})
            if (QWidget* w = xfGetDlgItem(this, id))
                w->setEnabled(false);
    // Comes last, so that the controls get the members as adjusted above.
    UpdateData(false);
    return 1;
}

// Copies controls to members when save is true, and members to controls when it is false. A
// control that this dialog does not have is skipped and its member keeps its value. That is how
// the heading dialog, which has no library box, still holds the library from FillKeys.
void xfVideoCustomizationDlg::UpdateData(bool save)
{
    const auto exchangeText = [&](int id, QString& member) {
        if (QLineEdit* line = edit(id)) {
            if (save)
                member = line->text();
            else
                line->setText(member);
        }
    };
    const auto exchangeCheck = [&](int id, bool& member) {
        if (QCheckBox* box = check(id)) {
            if (save)
                member = box->isChecked();
            else
                box->setChecked(member);
        }
    };
    exchangeText(IdLanguage, m_language);
    exchangeText(IdCompany, m_company);
    exchangeText(IdGroup, m_group);
    exchangeText(IdUser, m_user);
    exchangeText(IdLibrary, m_library);
    exchangeText(IdDisplayFile, m_displayFile);
    exchangeCheck(IdLanguageCheck, m_languageOn);
    exchangeCheck(IdCompanyCheck, m_companyOn);
    exchangeCheck(IdGroupCheck, m_groupOn);
    exchangeCheck(IdUserCheck, m_userOn);
    exchangeCheck(IdFormatCheck, m_formatOn);
    // The record format goes one way only: OnInitDialog chooses the entry in the box, and the text
    // is read back here.
    if (save) {
        if (QComboBox* box = formatBox())
            m_recordFormat = box->currentText();
    }
}

// Gives each value a fixed width of ten, whatever was typed. A cleared key becomes ten blanks and
// not empty text, so code that runs after this must trim before it tests for an empty key.
void xfVideoCustomizationDlg::PadKeysTo10()
{
    for (QString* key : {&m_language, &m_company, &m_group, &m_user, &m_library, &m_displayFile, &m_recordFormat})
        *key = fit10(*key);
}

// Returns the CL command for the kind. Empty text means that nothing is to be run, either because
// a message was just shown or because the kind has no command; accept then leaves the dialog open.
// The keys must already be padded.
QString xfVideoCustomizationDlg::BuildCommand()
{
    const auto q = [](const QString& value) { return xfQuoteCommandValue(value); };
    const bool allKeysEmpty = m_language.trimmed().isEmpty() && m_company.trimmed().isEmpty()
        && m_group.trimmed().isEmpty() && m_user.trimmed().isEmpty();
    switch (m_kind) {
    case Language:
        if (m_language.trimmed().isEmpty()) {
            showMessage(this, kLanguageMessage, "Inserire una lingua.");
            return {};
        }
        // Passing the values to one arg call replaces the markers in a single pass. In a chain of
        // calls, a typed "%2" would be taken for a marker by the next call.
        return QStringLiteral("CALL QVLNGMC PARM(%1 %2 %3 %4 %5 %6 %7)")
            .arg(q(m_language), q(QString()), q(QString()), q(QString()), q(m_library), q(m_displayFile),
                 q(m_recordFormat));
    case ObjectAttributes:
        // accept checks the ticks, and this checks the texts: a ticked key with a blank box passes
        // the first test and is stopped here.
        if (allKeysEmpty) {
            showMessage(this, kSelectKeyMessage, "Selezionare almeno un elemento di personalizzazione.");
            return {};
        }
        return QStringLiteral("CALL QVOBJPRFC PARM(%1 %2 %3 %4 %5 %6 %7)")
            .arg(q(m_language), q(m_company), q(m_group), q(m_user), q(m_library), q(m_displayFile),
                 q(m_recordFormat));
    case SqlTabs:
        return QStringLiteral("CALL QVTABHANC PARM(%1 %2 %3 %4 %5 %6 %7)")
            .arg(q(m_language), q(m_company), q(m_group), q(m_user), q(m_library), q(m_displayFile),
                 q(m_recordFormat));
    case AddColumn:
        // This program takes its parameters in another order: library, file and format come first,
        // then an empty value, and only then the four keys.
        return QStringLiteral("CALL QVDSAHANC PARM(%1 %2 %3 %4 %5 %6 %7 %8 'P' )")
            .arg(q(m_library), q(m_displayFile), q(m_recordFormat), q(QString()), q(m_language), q(m_company),
                 q(m_group), q(m_user));
    default:
        return {};
    }
}

// Reads the controls, clears what is not ticked, checks the names, and then either saves the
// defaults or runs the command. Clearing touches the members only. When a message keeps the dialog
// open, the typed texts are still in the controls and the next OK reads them again.
void xfVideoCustomizationDlg::accept()
{
    UpdateData(true);
    if (!m_formatOn)
        m_recordFormat.clear();
    if (!m_languageOn) {
        // A set of field defaults may be kept for the whole system when the
        // screen's design is open to this session.
        const bool systemLevel = m_kind == SaveDefault && xfCurrentSessionConfig().IsDesignEnabled();
        // With no key ticked only two cases go on: adding a column, and saving defaults in a
        // session with design enabled. In the second case all four keys stay blank and
        // SaveDefaults marks the set as one for the system.
        if (!m_companyOn && !m_groupOn && !m_userOn && m_kind != AddColumn && !systemLevel) {
            showMessage(this, kSelectKeyMessage, "Selezionare almeno un elemento di personalizzazione.");
            return;
        }
        m_language.clear();
    }
    if (!m_companyOn)
        m_company.clear();
    if (!m_groupOn)
        m_group.clear();
    if (!m_userOn)
        m_user.clear();
    // Names reach a host command: only IBM i names (an empty record format
    // stands for all of them).
    if (!xfIsValidIbmiName(m_library.trimmed()) || !xfIsValidIbmiName(m_displayFile.trimmed())
        || (!m_recordFormat.trimmed().isEmpty() && !xfIsValidIbmiName(m_recordFormat.trimmed()))) {
        xfTrace(QStringLiteral("xfVideoCustomizationDlg: refused the names %1/%2 %3")
                    .arg(m_library, m_displayFile, m_recordFormat));
        showMessage(this, kIllegalValueMessage, "Valore illegale");
        return;
    }
    // Padding waits until the names are checked and comes before both branches, since SaveDefaults
    // and BuildCommand each work on the padded values.
    PadKeysTo10();
    // SaveDefaults does its own asking and error messages and returns no result, so this dialog
    // closes after it in every case.
    if (m_kind == SaveDefault) {
        SaveDefaults();
        xfBaseDialog::accept();
        return;
    }
    const QString command = BuildCommand();
    if (command.isEmpty())
        return;
    xfFormatModel* root = rootOf(m_formatModel);
    if (auto* job = root ? dynamic_cast<xfJobModel*>(root->GetJobModel()) : nullptr)
        job->RunHostProgram(command, 0);
    xfBaseDialog::accept();
}

// --- the subfile size --------------------------------------------------------------------

xfSubfileSizeCustomizationDlg::xfSubfileSizeCustomizationDlg(QWidget* parent)
    : xfVideoCustomizationDlg(parent, 2248)
{
    // Builds its own controls because template 2248 makes the base class create none. There is no
    // language row and no library box here, so the members for those keep what FillKeys gave them.
    m_kind = SubfileSize;
    m_title.SetText(QStringLiteral("Customize Subfile Size"));
    m_titleId = 59046;
    auto* top = new QVBoxLayout(this);
    auto* sizes = new QGridLayout;
    auto* label = named(new QLabel(this), IdSizeLabel);
    label->setTextFormat(Qt::PlainText);
    sizes->addWidget(label, 0, 0);
    auto* newSize = named(new QLineEdit(this), IdNewSize);
    // The upper limit is the largest number that fits the seven digits of xfSizeRule. The limit of
    // the subfile itself is tested in accept.
    newSize->setValidator(new QIntValidator(0, 9999999, newSize));
    sizes->addWidget(newSize, 0, 1);
    auto* current = named(new QLineEdit(this), IdCurrentSize);
    current->setEnabled(false);
    sizes->addWidget(current, 1, 1);
    sizes->addWidget(named(new QCheckBox(this), IdPersistent), 2, 0, 1, 2);
    top->addLayout(sizes);
    auto* keys = named(new QGroupBox(this), IdKeysBox);
    auto* grid = new QGridLayout(keys);
    int row = 0;
    for (auto [checkId, editId] : {std::pair{IdCompanyCheck, IdCompany}, std::pair{IdGroupCheck, IdGroup},
                                   std::pair{IdUserCheck, IdUser}}) {
        grid->addWidget(named(new QCheckBox(keys), checkId), row, 0);
        auto* line = named(new QLineEdit(keys), editId);
        line->setMaxLength(10);
        grid->addWidget(line, row, 1);
        ++row;
    }
    grid->addWidget(named(new QCheckBox(keys), IdFormatCheck), row, 0);
    grid->addWidget(named(new QComboBox(keys), IdFormat), row, 1);
    top->addWidget(keys);
    addOkDeleteCancel(this, top, &xfSubfileSizeCustomizationDlg::OnDelete);
    newSize->setFocus();
}

// Finds the format and field that carry the size attributes, and must run before the dialog is
// shown. If no size field is found both pointers stay null: current size and maximum then come out
// as 0, and accept refuses a positive size.
void xfSubfileSizeCustomizationDlg::SetSubfile(xfSubfileModel* model)
{
    m_subfileModel = model;
    xfFormatModel* parent = model ? model->GetParentFormat() : nullptr;
    FillKeys(parent, model ? QStringList{model->m_Name} : QStringList(), SubfileSize);
    m_sizeFormat = nullptr;
    m_sizeField = nullptr;
    if (!model || !parent)
        return;
    // The size field of the subfile's own record, else the display file's
    // size record QVVVSFS.
    xfFormatModel* record = parent->FindFormatByRecordName(model->m_Name);
    if (!record)
        record = model;
    // The field decides, not the record: a record without QVVVSFS falls through to the search from
    // the top format.
    if (auto* field = dynamic_cast<xfFieldModel*>(record->FindField(QStringLiteral("QVVVSFS"), false))) {
        m_sizeFormat = record;
        m_sizeField = field;
        return;
    }
    if (xfFormatModel* size = rootOf(parent)->FindFormatByName(QStringLiteral("QVVVSFS")))
        if (auto* field = dynamic_cast<xfFieldModel*>(size->FindField(QStringLiteral("QVVVSFS"), false))) {
            m_sizeFormat = size;
            m_sizeField = field;
        }
}

// Runs the base version first and then changes the format list, the ticks and the sizes for this
// dialog.
int xfSubfileSizeCustomizationDlg::OnInitDialog()
{
    xfVideoCustomizationDlg::OnInitDialog();
    m_title.SetText(QStringLiteral("Customize Subfile Size"));
    m_title.LoadWithDefault(59046, m_title.Text());
    setWindowTitle(m_title.Text());
    m_formatOn = true;
    if (QComboBox* box = formatBox()) {
        // The base class filled the box with the name stripped of its prefix; here the full name
        // of the subfile takes its place.
        box->clear();
        if (m_subfileModel)
            box->addItem(m_subfileModel->m_Name);
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
    // Without QVDESCG the group and user controls are locked, so their ticks stay as the code sets
    // them.
    if (!xfCurrentSessionConfig().QVDESCG)
        for (int id : {IdGroup, IdGroupCheck, IdUser, IdUserCheck})
            if (QWidget* w = xfGetDlgItem(this, id))
                w->setEnabled(false);
    m_companyOn = false;
    m_userOn = true;
    // Attribute 661 holds the current size and 660 the maximum. Without 660 the current size is
    // also the maximum: with 661 at 25, sizes from 1 to 25 are accepted, and with 660 at 100 they
    // go up to 100. A missing 661 counts as 0.
    const int current = xfAttributeNumber(m_sizeField, 661);
    m_currentSize = qMax(0, current);
    m_maxSize = m_currentSize;
    const int most = xfAttributeNumber(m_sizeField, 660);
    if (most >= 0)
        m_maxSize = most;
    SetControlText(IdPersistent, 58234, QStringLiteral("Fix Customization"));
    SetControlText(IdDelete, 58068, QStringLiteral("Delete"));
    xfSetChildText(this, IdSizeLabel,
                   QStringLiteral("%1\nMax: %2").arg(xfLoadResourceString(58233, "New Subfile Size")).arg(m_maxSize));
    xfSetChildText(this, IdCurrentSize, QString::number(m_currentSize));
    if (auto* box = check(IdPersistent))
        box->setChecked(m_persistent);
    // The base class has already filled the controls once, but the ticks were changed after that,
    // so they are copied again.
    UpdateData(false);
    if (QWidget* size = xfGetDlgItem(this, IdNewSize))
        size->setFocus();
    return 1;
}

// UpdateData covers only the controls known to the base class; the new size and the persistent
// tick are read here. An empty size box gives 0, which accept treats as no change.
void xfSubfileSizeCustomizationDlg::readSizeControls()
{
    UpdateData(true);
    if (auto* line = edit(IdNewSize))
        m_newSize = line->text().trimmed().toInt();
    if (auto* box = check(IdPersistent))
        m_persistent = box->isChecked();
}

// To be called after an attribute is written or deleted on the host. It first has the host update
// the display file's description and then ages the local copy, if there is one.
void xfSubfileSizeCustomizationDlg::refreshDescription(xfQuovane400Session& session)
{
    xfFormatModel* root = rootOf(m_formatModel);
    const QString library = m_library.trimmed();
    const QString file = m_displayFile.trimmed();
    session.UpdateDisplayFileDescription(library, file, root ? root->m_ccsid : 0);
    // The next use of the display file downloads it again.
    xfDisplayFile cache(library, file);
    // SetCachePaths must succeed before the container path is asked for, which is why it stands
    // first in the condition.
    if (cache.SetCachePaths() && QFileInfo::exists(cache.GetContainerPath()))
        xfSetFileTime(cache.GetContainerPath(), kStaleCacheTime);
}

// Passes the size to the host job through QVPUTENV. The names are put between apostrophes without
// further quoting, so callers must first have checked that they are valid IBM i names.
void xfSubfileSizeCustomizationDlg::putEnvironment(xfQuovane400Session& session, int size)
{
    xfFormatModel* root = rootOf(m_formatModel);
    const QString record = xfStripQvPrefix(m_subfileModel ? m_subfileModel->m_Name : QString());
    // Builds a name of fixed columns: nine characters with the blank, ten for the file and twelve
    // for the record, 31 in all. File ORDERS thus starts at column 10 and its record at column 20.
    // The command pads this to 50.
    const QString variable = QStringLiteral("QVSFLSIZ %1%2")
                                 .arg(m_displayFile.trimmed().left(10).leftJustified(10, QLatin1Char(' ')),
                                      record.left(12).leftJustified(12, QLatin1Char(' ')));
    const QString value = QStringLiteral("%1").arg(size, 7, 10, QLatin1Char('0'));
    const QString command = QStringLiteral("CALL PGM(QVPUTENV) PARM('%1' '%2')")
                                .arg(variable.left(50).leftJustified(50, QLatin1Char(' ')),
                                     value.leftJustified(50, QLatin1Char(' ')));
    session.ExecuteBatch(root ? root->m_header[xfFormatModel::JobKey] : QString(),
                         root ? root->m_header[xfFormatModel::ProgramKey] : QString(), command);
}

// Brings the field in memory in line with the size just sent, so a dialog opened later shows it as
// the current one. The old attribute is removed before the new one, parsed first, is handed to the
// field.
void xfSubfileSizeCustomizationDlg::setSizeAttribute(int size)
{
    if (!m_sizeField)
        return;
    auto attribute = std::make_unique<xfAttribute>(661, xfSizeRule(size));
    attribute->ParseRule();
    if (xfAttribute* old = m_sizeField->FindAttribute(661))
        m_sizeField->RemoveAttribute(old);
    m_sizeField->AddAttribute(std::move(attribute));
}

// A size of 0 or less closes the dialog without a change, and one above the maximum keeps it open.
// It ends in QDialog::accept because the base version would ask for ticked keys and build a host
// command.
void xfSubfileSizeCustomizationDlg::accept()
{
    readSizeControls();
    if (m_newSize <= 0) {
        QDialog::accept();
        return;
    }
    if (m_newSize > m_maxSize) {
        showMessage(this, kIllegalValueMessage, "Valore illegale");
        return;
    }
    xfQuovane400Session* host = session();
    // Names reach a host command and a cache path.
    const bool names = xfIsValidIbmiName(m_library.trimmed()) && xfIsValidIbmiName(m_displayFile.trimmed())
        && m_subfileModel && xfIsValidIbmiName(xfStripQvPrefix(m_subfileModel->m_Name));
    if (!host || !names) {
        QDialog::accept();
        return;
    }
    // The persistent part stores the rule on the host and is skipped when no size format was
    // found. The steps after it, which set the job's value and the field in memory, run with or
    // without the tick.
    if (m_persistent && m_sizeFormat) {
        xfAttributeManager manager;
        manager.SetSession(host);
        manager.SetModel(m_sizeFormat);
        manager.m_field = QStringLiteral("QVVVSFS");
        const QString rule = xfSizeRule(m_newSize);
        // With a key ticked the rule is stored for those keys, and an unticked one is passed
        // empty. With none ticked, WriteAttribute stores it without keys.
        if (m_companyOn || m_groupOn || m_userOn) {
            manager.m_company = m_companyOn ? m_company.trimmed() : QString();
            manager.m_group = m_groupOn ? m_group.trimmed() : QString();
            manager.m_user = m_userOn ? m_user.trimmed() : QString();
            manager.m_language.clear();
            manager.WriteCompanyAttribute(661, rule, QStringLiteral("1"));
        } else {
            manager.WriteAttribute(661, rule, QStringLiteral("1"));
        }
        refreshDescription(*host);
    }
    putEnvironment(*host, m_newSize);
    setSizeAttribute(m_newSize);
    QDialog::accept();
}

// Acts only with the user ticked, a host session and valid names; otherwise it just closes. The
// stored rule is deleted first, then the description is refreshed, and the job's value and the
// field in memory go to 0.
void xfSubfileSizeCustomizationDlg::OnDelete()
{
    readSizeControls();
    xfQuovane400Session* host = session();
    const bool names = xfIsValidIbmiName(m_library.trimmed()) && xfIsValidIbmiName(m_displayFile.trimmed())
        && m_subfileModel && xfIsValidIbmiName(xfStripQvPrefix(m_subfileModel->m_Name));
    if (m_userOn && host && names) {
        if ((m_companyOn || m_groupOn || m_userOn) && m_sizeFormat) {
            xfAttributeManager manager;
            manager.SetSession(host);
            manager.SetModel(m_sizeFormat);
            manager.m_field = QStringLiteral("QVVVSFS");
            manager.m_company = m_companyOn ? m_company.trimmed() : QString();
            manager.m_group = m_groupOn ? m_group.trimmed() : QString();
            manager.m_user = m_userOn ? m_user.trimmed() : QString();
            manager.DeleteCompanyAttribute(661, QStringLiteral("1"));
        }
        refreshDescription(*host);
        putEnvironment(*host, 0);
        setSizeAttribute(0);
        // Must be set before QDialog::accept, because that emits finished, and the handler in
        // xfOpenSubfileSizeDialog reads this flag.
        m_deleted = true;
    }
    QDialog::accept();
}

// --- the column heading ------------------------------------------------------------------

bool xfSubfileHeaderCustomizationDlg::namesAreIbmi() const
{
    // The names reach an attribute request of the host.
    return xfIsValidIbmiName(m_library.trimmed()) && xfIsValidIbmiName(m_displayFile.trimmed()) && m_format
        && xfIsValidIbmiName(xfStripQvPrefix(m_format->m_Name));
}

xfSubfileHeaderCustomizationDlg::xfSubfileHeaderCustomizationDlg(QWidget* parent)
    : xfVideoCustomizationDlg(parent, 2249)
{
    // Template 2249 leaves the controls to this constructor. Language is the only key here, so the
    // base exchange skips the others.
    m_kind = ColumnHeading;
    m_title.SetText(QStringLiteral("Set Header"));
    m_titleId = 59047;
    auto* top = new QVBoxLayout(this);
    auto* heading = named(new QLineEdit(this), IdHeading);
    top->addWidget(heading);
    auto* keys = named(new QGroupBox(this), IdKeysBox);
    auto* grid = new QGridLayout(keys);
    grid->addWidget(named(new QCheckBox(keys), IdLanguageCheck), 0, 0);
    auto* language = named(new QLineEdit(keys), IdLanguage);
    language->setMaxLength(10);
    grid->addWidget(language, 0, 1);
    top->addWidget(keys);
    addOkDeleteCancel(this, top, &xfSubfileHeaderCustomizationDlg::OnDelete);
}

int xfSubfileHeaderCustomizationDlg::OnInitDialog()
{
    xfVideoCustomizationDlg::OnInitDialog();
    m_title.SetText(QStringLiteral("Set Header"));
    m_title.LoadWithDefault(59047, m_title.Text());
    setWindowTitle(m_title.Text());
    SetControlText(IdDelete, 58068, QStringLiteral("Delete"));
    // Deleting makes sense only when the field carries a heading of its own, attribute 2321.
    if (QWidget* remove = xfGetDlgItem(this, IdDelete))
        remove->setEnabled(m_field && m_field->FindAttribute(2321));
    xfSetChildText(this, IdHeading, m_heading);
    return 1;
}

// Stores the text as attribute 2321: the heading Customer becomes "T();R(Customer);E();". Without
// a format, field, session or valid names nothing is written, but the dialog still closes.
void xfSubfileHeaderCustomizationDlg::accept()
{
    UpdateData(true);
    if (QLineEdit* line = edit(IdHeading))
        m_heading = line->text();
    xfQuovane400Session* host = session();
    if (m_format && m_field && host && namesAreIbmi()) {
        const QString rule = QStringLiteral("T();R(%1);E();").arg(m_heading);
        xfAttributeManager manager;
        manager.SetSession(host);
        manager.SetModel(m_format);
        // An unticked language is passed as empty text, even when the box still shows one.
        manager.m_language = m_languageOn ? m_language.trimmed() : QString();
        manager.m_field = m_field->m_Name;
        // The display file is refreshed and the field in memory changed only after the host took
        // the rule, so a failed write leaves the grid's heading as it was.
        if (manager.WriteAttribute(2321, rule, QStringLiteral("1"))) {
            manager.RefreshDisplayFile();
            auto attribute = std::make_unique<xfAttribute>(2321, rule);
            attribute->ParseRule();
            m_field->AddAttribute(std::move(attribute));
        }
    }
    QDialog::accept();
}

// Looks the attribute up first and removes it from the field last, after the host request. When
// finished then rebuilds the headers, the field no longer carries it.
void xfSubfileHeaderCustomizationDlg::OnDelete()
{
    UpdateData(true);
    xfQuovane400Session* host = session();
    xfAttribute* attribute = m_field ? m_field->FindAttribute(2321) : nullptr;
    if (attribute && m_format && host && namesAreIbmi()) {
        xfAttributeManager manager;
        manager.SetSession(host);
        manager.SetModel(m_format);
        manager.m_language = m_languageOn ? m_language.trimmed() : QString();
        manager.m_field = m_field->m_Name;
        manager.DeleteAttribute(2321, QStringLiteral("1"));
        manager.RefreshDisplayFile();
        m_field->RemoveAttribute(attribute);
    }
    QDialog::accept();
}

// --- the grid's openers ------------------------------------------------------------------

xfSubfileSizeCustomizationDlg* xfOpenSubfileSizeDialog(xfSubfileControl& grid)
{
    xfSubfileModel* model = grid.GetSubfileModel();
    if (!model)
        return nullptr;
    // The caller gets a pointer to a dialog that deletes itself on closing, so it must not be kept
    // beyond that. SetSubfile comes before open, which makes the keys and the size field ready
    // when the dialog appears.
    auto* dialog = new xfSubfileSizeCustomizationDlg(&grid);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetSubfile(model);
    QPointer<xfSubfileControl> owner(&grid);
    // open returns at once, so the work that follows a deletion hangs on finished. The QPointer
    // turns null if the grid is gone by then, and the subfile is asked for again in case the grid
    // has none any more.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, owner](int) {
        if (!dialog->m_deleted || !owner)
            return;
        xfSubfileModel* subfile = owner->GetSubfileModel();
        if (xfFormatModel* parent = subfile ? subfile->GetParentFormat() : nullptr)
            parent->AddTimerEvent(std::make_unique<xfTimerEvent>(6, 0, 0, nullptr, 0, 0, 0));
    });
    dialog->open();
    return dialog;
}

// Returns null without a subfile or a field. As with the size dialog, open does not wait, and the
// returned dialog deletes itself on closing.
xfSubfileHeaderCustomizationDlg* xfOpenSubfileHeadingDialog(xfSubfileControl& grid, xfFieldModel* field,
                                                           const QString& heading)
{
    xfSubfileModel* model = grid.GetSubfileModel();
    if (!model || !field)
        return nullptr;
    auto* dialog = new xfSubfileHeaderCustomizationDlg(&grid);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The keys come from the parent format, while m_format is the subfile itself, since the
    // heading attribute is written for a field of that format.
    dialog->FillKeys(model->GetParentFormat(), {model->m_Name}, xfVideoCustomizationDlg::ColumnHeading);
    dialog->m_format = model;
    dialog->m_field = field;
    dialog->m_heading = heading;
    QPointer<xfSubfileControl> owner(&grid);
    // The headers are rebuilt after each way of closing, Cancel included, provided the grid still
    // exists.
    QObject::connect(dialog, &QDialog::finished, dialog, [owner](int) {
        if (owner)
            owner->BuildColumnHeaders();
    });
    dialog->open();
    return dialog;
}
