/*
 * Edits the layout attributes of one subfile (header rows, option rows, repositioning, size) and
 * stores them as numbered rules on the host. Values go from the model through LoadFromModel into
 * the members and on to the controls; user edits come back into the members and raise a flag in
 * m_changed. OK sends the rules whose flags are up through ApplyChanges, and an accepted rule is
 * added to the model before the grid is laid out again. Reset clears the members and the model's
 * settings and asks the host to delete the rules. Both paths call takeSession first, since the
 * host calls do nothing without m_session.
 */
#include "subfile/xfPivoraSflAttributesDlg.h"

#include "environment/xfGatewayNames.h"
#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "model/xfAttribute.h"
#include "model/xfAttributeManager.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "subfile/xfSubfileControl.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSelectOptionMessage = 57369;
constexpr int kReloadMessage = 57378;

// The object name is the only link between an id and its control: edit() and the check box lookups
// search for this same "ctl" name, so both sides must keep one pattern.
template <typename T>
T* named(T* control, int id)
{
    control->setObjectName(QStringLiteral("ctl%1").arg(id));
    return control;
}

// The standard decimal reading: leading blanks, a sign, the leading digits;
// 0 without digits.
int leadingInt(const QString& text)
{
    // For example " -12ab" gives -12, and "abc" or an empty text gives 0.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Clamping after each digit keeps the 64-bit value from overflowing however many digits
        // follow; the largest negative result is therefore -2147483647.
        if (value > std::numeric_limits<int>::max())
            value = std::numeric_limits<int>::max();
        ++i;
    }
    return int(negative ? -value : value);
}

// The ids of the eleven edits in the order of the changed flags.
constexpr int kEditIds[] = {59366, 59357, 59358, 59359, 59360, 59361, 59362, 59363, 59364, 59365, 59372};

} // namespace

xfPivoraSflAttributesDlg::xfPivoraSflAttributesDlg(QWidget* parent) : xfBaseDialog(2247, parent)
{
    setObjectName(QStringLiteral("pivoraSflAttributes"));
    m_titleId = 59334;
    m_title.SetText(QStringLiteral("Subfiles Attributes"));
    setFont(QFont(QStringLiteral("Arial"), 9));
    auto* top = new QVBoxLayout(this);
    const auto section = [&](int boxId) {
        auto* box = named(new QGroupBox(this), boxId);
        top->addWidget(box);
        return box;
    };
    // A label and its edit take two neighbouring grid columns, so col counts pairs: col 1 puts the
    // label in column 2 and the edit in column 3.
    const auto addEdit = [&](QGroupBox* box, QGridLayout* grid, int labelId, int editId, int row, int col) {
        grid->addWidget(named(new QLabel(box), labelId), row, col * 2);
        grid->addWidget(named(new QLineEdit(box), editId), row, col * 2 + 1);
    };
    QGroupBox* headers = section(59335);
    auto* headerGrid = new QGridLayout(headers);
    addEdit(headers, headerGrid, 59341, IdHeaderRows, 0, 0);
    headerGrid->addWidget(named(new QCheckBox(headers), IdFlatHeaders), 0, 2, 1, 2);
    const int lineLabels[] = {59343, 59344, 59345, 59346};
    // The edit ids of the four lines must be consecutive. Two pairs share a row below the count: i
    // = 2 lands in row 2, pair 0.
    for (int i = 0; i < 4; ++i)
        addEdit(headers, headerGrid, lineLabels[i], IdHeaderLine1 + i, 1 + i / 2, i % 2);
    QGroupBox* options = section(59337);
    auto* optionGrid = new QGridLayout(options);
    // The label of option row 2 is 39348, as the template has it.
    const int optionLabels[] = {59347, 39348, 59349, 59350};
    for (int i = 0; i < 4; ++i)
        addEdit(options, optionGrid, optionLabels[i], IdOptionRow1 + i, i / 2, i % 2);
    QGroupBox* position = section(59339);
    auto* positionGrid = new QGridLayout(position);
    addEdit(position, positionGrid, 59351, IdRepositioning, 0, 0);
    addEdit(position, positionGrid, 59370, IdResize, 1, 0);
    auto* buttons = new QDialogButtonBox(this);
    named(buttons->addButton(QDialogButtonBox::Ok), IdOk);
    auto* reset = named(buttons->addButton(QString(), QDialogButtonBox::ResetRole), IdReset);
    named(buttons->addButton(QDialogButtonBox::Cancel), IdCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &xfPivoraSflAttributesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, &xfPivoraSflAttributesDlg::OnReset);
    top->addWidget(buttons);
    // The index into kEditIds is also the index into m_changed and the argument of memberOf, so
    // the three orders must agree. textEdited fires for user input only, so the setText calls of
    // DoDataExchange raise no flags.
    for (int which = 0; which < ChFlatHeaders; ++which)
        connect(edit(kEditIds[which]), &QLineEdit::textEdited, this, [this, which] { onEdited(which); });
    connect(findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(IdFlatHeaders)), &QCheckBox::clicked, this,
            &xfPivoraSflAttributesDlg::OnFlatHeadersClicked);
}

QLineEdit* xfPivoraSflAttributesDlg::edit(int id) const
{
    return findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
}

// Maps a changed flag to the number it guards, which lets onEdited and DoDataExchange treat the
// fields alike. A value outside the tested ones falls through to m_flatHeaders.
int* xfPivoraSflAttributesDlg::memberOf(int which)
{
    if (which == ChHeaderRows)
        return &m_headerRows;
    if (which >= ChLine1 && which <= ChLine4)
        return &m_headerLines[size_t(which - ChLine1)];
    if (which >= ChOption1 && which <= ChOption4)
        return &m_optionRows[size_t(which - ChOption1)];
    if (which == ChRepositioning)
        return &m_repositioningRows;
    if (which == ChResize)
        return &m_resizeRows;
    return &m_flatHeaders;
}

int xfPivoraSflAttributesDlg::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(59335, 59336, QStringLiteral("Headers Section"));
    SetControlText(59337, 59338, QStringLiteral("Options Section"));
    SetControlText(59339, 59340, QStringLiteral("Position Section"));
    // QGroupBox shows its title and has no text property of its own, so a caption stored under
    // "text" has to be copied over by hand. This must come after the three section captions are
    // set.
    for (auto* box : findChildren<QGroupBox*>()) {
        const QString text = box->property("text").toString();
        if (!text.isEmpty())
            box->setTitle(text);
    }
    SetControlText(59341, 59342, QStringLiteral("Header Rows"));
    const int lineLabels[] = {59343, 59344, 59345, 59346};
    const int optionLabels[] = {59347, 39348, 59349, 59350};
    // Header lines and option rows share the four captions from 59352 on: i = 2 gives both third
    // labels 59354, with "Row 3" as the fallback.
    for (int i = 0; i < 4; ++i) {
        const QString fallback = QStringLiteral("Row %1").arg(i + 1);
        SetControlText(lineLabels[i], 59352 + i, fallback);
        SetControlText(optionLabels[i], 59352 + i, fallback);
    }
    SetControlText(59351, 59356, QStringLiteral("Move up n rows"));
    SetControlText(IdFlatHeaders, 59368, QStringLiteral("Enable FLAT mode"));
    SetControlText(IdReset, 58077, QStringLiteral("Reset"));
    SetControlText(IdCancel, 58073, QStringLiteral("Exit"));
    SetControlText(59370, 59371, QStringLiteral("Resize n Rows"));
    SetControlText(IdOk, 58029, QStringLiteral("OK"));
    // The members must be filled before the exchange, which copies them into the controls.
    LoadFromModel();
    DoDataExchange(false);
    return 1;
}

// With save true the controls are read into the members, else the members are shown. The number
// fields convert at once; the two position fields travel as raw text and become numbers only in
// ReadPositionTexts. The check box is only written here, since OnFlatHeadersClicked does its
// reading.
void xfPivoraSflAttributesDlg::DoDataExchange(bool save)
{
    for (int which = 0; which < ChRepositioning; ++which) {
        QLineEdit* line = edit(kEditIds[which]);
        if (!line)
            continue;
        if (save)
            *memberOf(which) = leadingInt(line->text());
        else
            line->setText(QString::number(*memberOf(which)));
    }
    const auto text = [&](int id, QString& member) {
        if (QLineEdit* line = edit(id)) {
            if (save)
                member = line->text();
            else
                line->setText(member);
        }
    };
    text(IdRepositioning, m_repositioningText);
    text(IdResize, m_resizeText);
    if (!save)
        if (auto* box = findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(IdFlatHeaders)))
            box->setChecked(m_flatHeaders != 0);
}

void xfPivoraSflAttributesDlg::ReadPositionTexts()
{
    m_repositioningRows = leadingInt(m_repositioningText);
    m_resizeRows = leadingInt(m_resizeText);
}

void xfPivoraSflAttributesDlg::onEdited(int which)
{
    // The old number has to be taken before the exchange, which overwrites the members of all
    // edits.
    const int before = *memberOf(which);
    DoDataExchange(true);
    if (which == ChRepositioning || which == ChResize)
        ReadPositionTexts();
    // Numbers are compared, not texts, so changing "5" to "05" raises no flag. A raised flag stays
    // up when the old number is typed again; OnReset clears it.
    if (*memberOf(which) != before)
        m_changed[size_t(which)] = 1;
}

void xfPivoraSflAttributesDlg::OnFlatHeadersClicked()
{
    const int before = m_flatHeaders;
    auto* box = findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(IdFlatHeaders));
    m_flatHeaders = box && box->isChecked() ? 1 : 0;
    if (m_flatHeaders != before)
        m_changed[ChFlatHeaders] = 1;
}

void xfPivoraSflAttributesDlg::LoadFromModel()
{
    if (!m_model || !m_grid)
        return;
    // A model count of 0 means none is set, and the count the grid uses is shown instead.
    m_headerRows = m_model->m_headerRowCount ? m_model->m_headerRowCount : m_grid->m_headerRowCount;
    if (m_model->m_flatHeadings != 0)
        m_flatHeaders = m_model->m_flatHeadings;
    m_headerLines.fill(0);
    // Without stored lines the model's count yields a default sequence, at most four long: a count
    // of 3 gives 1, 2, 3, 0.
    if (m_model->m_headerRows[0] <= 0) {
        for (int i = 0; i < qMin(m_model->m_headerRowCount, 4); ++i)
            m_headerLines[size_t(i)] = i + 1;
    } else {
        for (size_t i = 0; i < 4 && m_model->m_headerRows[i] >= 1; ++i)
            m_headerLines[i] = m_model->m_headerRows[i];
    }
    m_optionRows.fill(0);
    // Both 0 and the -1 that OnReset stores end the option list.
    for (size_t i = 0; i < 4 && m_model->m_optionRows[i] > 0; ++i)
        m_optionRows[i] = m_model->m_optionRows[i];
    m_repositioningRows = m_model->m_repositioningRows;
    m_resizeRows = m_model->m_size;
    m_repositioningText = QString::number(m_repositioningRows);
    m_resizeText = QString::number(m_resizeRows);
}

void xfPivoraSflAttributesDlg::accept()
{
    DoDataExchange(true);
    ReadPositionTexts();
    bool any = false;
    for (int flag : m_changed)
        any = any || flag;
    // The same message covers two cases: nothing was changed, or ApplyChanges had no rule
    // accepted. The base accept is not called, which is what keeps the dialog open.
    if (!any || !ApplyChanges())
        xfShowMessageBox(this, xfLoadResourceString(kSelectOptionMessage, "Selezionare un'opzione."), xfMbOk | xfMbIconError);
    // The dialog stays open: Cancel ("Esci") closes it.
}

bool xfPivoraSflAttributesDlg::takeSession()
{
    // The model's own session wins and the parent format's is the fallback. A session of another
    // type makes the cast null, and the callers then stop before changing anything.
    xfFormatModel* parent = m_model ? m_model->GetParentFormat() : nullptr;
    xfModelSession* own = m_model ? m_model->GetSession() : nullptr;
    if (!own && parent)
        own = parent->GetSession();
    m_session = dynamic_cast<xfQuovane400Session*>(own);
    return m_session != nullptr;
}

int xfPivoraSflAttributesDlg::ApplyChanges()
{
    if (!m_model || !m_grid || !takeSession())
        return 0;
    const bool lines = m_changed[ChLine1] || m_changed[ChLine2] || m_changed[ChLine3] || m_changed[ChLine4];
    const bool options =
        m_changed[ChOption1] || m_changed[ChOption2] || m_changed[ChOption3] || m_changed[ChOption4];
    // Each group is written in its own statement, so a refusal in one does not keep the next from
    // being sent. One accepted group is enough for the refresh and a result of 1.
    const int a = (m_changed[ChFlatHeaders] || m_changed[ChHeaderRows] || lines) ? WriteHeaderRules() : 0;
    const int b = options ? WriteOptionRows() : 0;
    const int c = m_changed[ChRepositioning] ? WriteRepositioningRows() : 0;
    const int d = m_changed[ChResize] ? WriteResizeRows() : 0;
    if (!a && !b && !c && !d)
        return 0;
    RefreshDescription();
    ReapplyLayout();
    return 1;
}

int xfPivoraSflAttributesDlg::WriteHeaderRules()
{
    const bool lines = m_changed[ChLine1] || m_changed[ChLine2] || m_changed[ChLine3] || m_changed[ChLine4];
    // The list opens with a fixed "1;" and takes the lines up to the first one that is not
    // positive: 2, 3, 0, 0 gives "1;2;3;".
    QString list = QStringLiteral("1;");
    for (int line : m_headerLines) {
        if (line <= 0)
            break;
        list += QStringLiteral("%1;").arg(line);
    }
    int result = 0;
    // Rule 2316 carries the row count and 2317 the line list. Where both are sent, the result is
    // that of the second write.
    if (m_changed[ChHeaderRows] && !lines) {
        WriteRule(2317, QStringLiteral("1"));
        result = WriteRule(2316, QString::number(m_headerRows));
    } else if (m_changed[ChHeaderRows]) {
        WriteRule(2316, QString::number(m_headerRows));
        result = WriteRule(2317, list);
    } else {
        result = WriteRule(2317, lines ? list : QStringLiteral("1"));
    }
    if (result) {
        // Model and grid each hold this setting, so both are changed together, as in OnReset.
        m_model->m_flatArrangement = 0;
        m_grid->m_flatArrangement = 0;
    }
    return result;
}

int xfPivoraSflAttributesDlg::WriteOptionRows()
{
    // An empty first row means there is no list to send; the host rule is removed through OnReset
    // instead.
    if (m_optionRows[0] <= 0)
        return 0;
    QString list;
    // Rows after a gap are left out: 3, 0, 5, 0 gives "3;".
    for (int row : m_optionRows) {
        if (row <= 0)
            break;
        list += QStringLiteral("%1;").arg(row);
    }
    const int result = WriteRule(2318, list);
    if (result)
        ShowGridComponents();
    return result;
}

int xfPivoraSflAttributesDlg::WriteRepositioningRows()
{
    return WriteRule(2319, QString::number(m_repositioningRows));
}

int xfPivoraSflAttributesDlg::WriteResizeRows()
{
    return WriteRule(2326, QString::number(m_resizeRows));
}

// The host comes first and the model follows only on acceptance, so a refused rule never reaches
// the model through here.
int xfPivoraSflAttributesDlg::WriteRule(int id, const QString& value, const QString& sequence)
{
    if (!WriteAttributeOnHost(id, value, sequence))
        return 0;
    AddAttributeToModel(id, value);
    return 1;
}

namespace {

// The request of an attribute rule of the subfile's record format, or
// nothing when a name is not an IBM i name.
bool ruleRequest(xfSubfileModel* model, const QString& action, int id, const QString* value,
                 const QString& sequence, xfRequestPairs& pairs)
{
    // Library and file come from the top format and the record format name from the subfile model.
    // The display file identity is preferred, with the header field as the fallback when its name
    // is empty. On false, pairs is left as it was.
    xfFormatModel* parent = model ? model->GetParentFormat() : nullptr;
    if (!parent)
        return false;
    xfFormatModel* top = parent->GetTopFormat();
    const QString library = top->m_header[xfFormatModel::DisplayFileLibrary];
    QString file = top->GetDisplayFileIdentity().name;
    if (file.isEmpty())
        file = top->m_header[xfFormatModel::DisplayFileName];
    const QString format = xfStripQvPrefix(model->m_Name.toUpper());
    if (!xfIsValidIbmiName(library) || !xfIsValidIbmiName(file) || !xfIsValidIbmiName(format)) {
        xfTrace(QStringLiteral("xfPivoraSflAttributesDlg: refused the names %1/%2 %3").arg(library, file, format));
        return false;
    }
    pairs = {{QStringLiteral("ACTION"), action},          {QStringLiteral("DSPFLIB"), library},
             {QStringLiteral("XDSPFN"), file},            {QStringLiteral("XFFMTN"), format},
             {QStringLiteral("XFATYP"), QString::number(id)}, {QStringLiteral("XFSEQA"), sequence}};
    // A null value means no XFRULE pair at all, which is how a delete request differs; an empty
    // string would still be sent.
    if (value)
        pairs.append({QStringLiteral("XFRULE"), *value});
    return true;
}

// Accepted: an answer came back and it is not an error.
bool answerAccepted(xfQuovane400Session& session, const xfRequestPairs& pairs)
{
    if (session.PostHeadRequest(pairs) <= 0)
        return false;
    // The local copy keeps the bytes alive while the decoder reads them through a raw pointer.
    const QByteArray answer = session.GetBody();
    xfQuovane400Response response;
    response.DecodeHostResponseBuffer(answer.constData(), answer.size());
    return !response.m_action.isEmpty() && response.m_action != QLatin1String("ERROR")
        && response.m_actionCode != xfActionProgramError;
}

} // namespace

int xfPivoraSflAttributesDlg::WriteAttributeOnHost(int id, const QString& value, const QString& sequence)
{
    xfRequestPairs pairs;
    if (!m_session || !ruleRequest(m_model, QStringLiteral("QVWRTATR"), id, &value, sequence, pairs))
        return 0;
    return answerAccepted(*m_session, pairs) ? 1 : 0;
}

// Sends the same names and id as a write but no value, and leaves the model alone; OnReset clears
// the model's fields itself.
int xfPivoraSflAttributesDlg::DeleteAttributeOnHost(int id, const QString& sequence)
{
    xfRequestPairs pairs;
    if (!m_session || !ruleRequest(m_model, QStringLiteral("QVDELATR"), id, nullptr, sequence, pairs))
        return 0;
    return answerAccepted(*m_session, pairs) ? 1 : 0;
}

void xfPivoraSflAttributesDlg::AddAttributeToModel(int id, const QString& value)
{
    if (!m_model)
        return;
    // The value becomes the R part of the rule text: "1;2;3;" gives "T();R(1;2;3;);E()". ParseRule
    // has to run before the move, which leaves the local pointer null.
    auto attribute = std::make_unique<xfAttribute>(id, QStringLiteral("T();R(%1);E()").arg(value));
    attribute->ParseRule();
    m_model->AddAttribute(std::move(attribute));
}

void xfPivoraSflAttributesDlg::RefreshDescription()
{
    xfFormatModel* parent = m_model ? m_model->GetParentFormat() : nullptr;
    if (!m_session || !parent)
        return;
    // Library and file are chosen as in ruleRequest, so the description asked for belongs to the
    // file whose rules were written. The two choices must stay the same.
    xfFormatModel* top = parent->GetTopFormat();
    const QString library = top->m_header[xfFormatModel::DisplayFileLibrary];
    QString file = top->GetDisplayFileIdentity().name;
    if (file.isEmpty())
        file = top->m_header[xfFormatModel::DisplayFileName];
    if (xfIsValidIbmiName(library) && xfIsValidIbmiName(file))
        m_session->UpdateDisplayFileDescription(library, file, 0);
}

void xfPivoraSflAttributesDlg::ReapplyLayout()
{
    if (!m_model || !m_grid)
        return;
    // The flag is up only during these grid calls, so a further layout step that depends on it
    // belongs before the line that lowers it.
    m_model->m_settingsChanged = 1;
    m_grid->Redraw();
    m_grid->OnInitialUpdate();
    m_grid->DoDataExchange(0);
    m_grid->ShowViewport();
    m_model->m_settingsChanged = 0;
}

void xfPivoraSflAttributesDlg::ShowGridComponents()
{
    if (m_grid)
        m_grid->ShowChildViewports(true);
}

void xfPivoraSflAttributesDlg::OnReset()
{
    // Without a session nothing is cleared, so the dialog and the model keep their values when the
    // host cannot be asked.
    if (!m_model || !m_grid || !takeSession())
        return;
    m_headerRows = 0;
    m_headerLines.fill(0);
    m_optionRows.fill(0);
    m_repositioningText.clear();
    m_resizeText.clear();
    m_repositioningRows = 0;
    m_resizeRows = 0;
    m_flatHeaders = 0;
    m_changed.fill(0);
    m_model->m_headerRowCount = 0;
    m_model->m_flatHeadings = 0;
    m_model->m_headerRows.fill(0);
    m_model->m_optionRows.fill(-1);
    ShowGridComponents();
    m_model->m_repositioningRows = 0;
    m_model->m_flatArrangement = 1;
    m_grid->m_flatArrangement = 1;
    m_model->m_size = 0;
    // These are the ids the Write methods use; a rule added there needs its id here too, or a
    // reset would leave it on the host.
    for (int id : {2319, 2317, 2316, 2318, 2326})
        DeleteAttributeOnHost(id, QStringLiteral("1"));
    RefreshDescription();
    ReapplyLayout();
    // setChecked does not emit clicked, so the flag cleared above is not raised again.
    if (auto* box = findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(IdFlatHeaders)))
        box->setChecked(false);
    xfShowMessageBox(this,
                     xfLoadResourceString(kReloadMessage, "Restart Program For The Modify To Take Effects."),
                     xfMbOk | xfMbIconInformation);
    // The number edits now show 0, while the two position edits go blank because their texts were
    // cleared.
    DoDataExchange(false);
}

xfPivoraSflAttributesDlg* xfOpenPivoraSflAttributes(xfSubfileModel& model, xfSubfileControl& grid)
{
    // The dialog deletes itself on closing, so a caller must not keep the returned pointer beyond
    // that. Model and grid are held as plain pointers and must outlive it.
    auto* dialog = new xfPivoraSflAttributesDlg(&grid);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->m_model = &model;
    dialog->m_grid = &grid;
    // Both pointers must be set by now, since LoadFromModel loads nothing without them. open()
    // returns at once, with the dialog still showing.
    dialog->open();
    return dialog;
}

void xfInstallPivoraSflAttributes()
{
    // The lambda drops the returned pointer, which is fine as the dialog owns its own lifetime.
    xfSetSubfileAttributesDialogOpener(
        [](xfSubfileModel& model, xfSubfileControl& grid) { xfOpenPivoraSflAttributes(model, grid); });
}
