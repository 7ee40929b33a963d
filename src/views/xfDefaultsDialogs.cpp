/*
 * Lets the user name a set of defaults and turn date values into codes relative to the current
 * day. The save dialog collects a code and a description and stays open until both are filled. The
 * date dialog passes its entries to the grid, which keeps the edited texts in its own cells; on
 * saving, the dialog reads them back row by row and writes the resulting codes into the XML
 * elements of the entries. Entry i is shown in grid row i + 1, and both directions depend on that.
 * The entries must be set before OnInitDialog runs, because the grid is filled there.
 */
#include "views/xfDefaultsDialogs.h"

#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfFieldModel.h"
#include "subfile/grid/CellControl.h"
#include "subfile/grid/GridDelegate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives the control an object name made from its id, so id 7 becomes "ctl7", and returns it so
// that the call can wrap a constructor. setGroupTitle finds its box by this name.
template <typename T>
T* named(T* control, int id)
{
    control->setObjectName(QStringLiteral("ctl%1").arg(id));
    return control;
}

// Does nothing if the dialog has no group box with that id.
void setGroupTitle(QWidget* dialog, int id, int stringId, const char* fallback)
{
    if (auto* box = dialog->findChild<QGroupBox*>(QStringLiteral("ctl%1").arg(id)))
        box->setTitle(xfLoadResourceString(stringId, fallback));
}

// Shared by the grid and its data cells, so the column widths InitGrid measures fit the text that
// is drawn.
QFont cellFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    return f;
}

// A drop-down list cell: a combo box that only offers the cell's choices.
class ListCell : public CellControl
{
public:
    QWidget* CreateEditor(QWidget* parent, const CellStyle& style) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->addItems(style.GetChoices());
        return combo;
    }
    void SetEditorValue(QWidget* editor, const CellStyle& style) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // A value that is not among the choices selects the first one. A fresh Format cell is
        // empty, for example, and so opens at *DMY.
        const int at = combo->findText(style.GetValue());
        combo->setCurrentIndex(at < 0 ? 0 : at);
    }
    QString GetEditorValue(QWidget* editor) const override { return static_cast<QComboBox*>(editor)->currentText(); }
};

void setElementText(xmlNodePtr element, const QString& text)
{
    // Clears the old content first, because xmlNodeAddContent appends. That call also takes raw
    // text, so characters such as & need no escaping, whereas xmlNodeSetContent would expect them
    // escaped.
    xmlNodeSetContent(element, nullptr);
    const QByteArray bytes = text.toUtf8();
    xmlNodeAddContent(element, reinterpret_cast<const xmlChar*>(bytes.constData()));
}

} // namespace

// Builds the stored code from the texts of one grid row: "*ENDMONTH", "-" and "5" give
// "*ENDMNT-5". A meaning that is not in the table, a blank one included, gives an empty string,
// which OnSave takes as nothing to write.
QString xfRelativeDateCode(const QString& meaning, const QString& sign, const QString& offset)
{
    static const std::pair<const char*, const char*> kCodes[] = {
        {"*TODAY", "*TDY"},     {"*STRMONTH", "*STRMNT"}, {"*ENDMONTH", "*ENDMNT"},
        {"*STRYEAR", "*STRYR"}, {"*ENDYEAR", "*ENDYR"},
    };
    QString code;
    for (const auto& [name, value] : kCodes)
        if (meaning == QLatin1String(name))
            code = QLatin1String(value);
    if (code.isEmpty())
        return code;
    // The offset counts only together with a sign: "*TODAY" with "10" but no sign gives plain
    // "*TDY", and so does a sign without an offset.
    if (!sign.isEmpty() && !offset.isEmpty())
        code += sign + offset;
    return code;
}

// Keeps what stands before the first letter: "10gg" becomes "10" and "abc" becomes empty. Other
// characters are not checked, so a text without letters comes back unchanged.
QString xfCutOffsetText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i).isLetter())
            return text.left(i);
    return text;
}

// --- the save dialog -------------------------------------------------------------------

xfDefaultsSaveDialog::xfDefaultsSaveDialog(QWidget* parent) : xfBaseDialog(2222, parent)
{
    setObjectName(QStringLiteral("defaultsSaveDialog"));
    m_titleId = 59016;
    m_title.SetText(QStringLiteral("Salvataggio Defaults"));
    auto* top = new QVBoxLayout(this);
    auto* box = named(new QGroupBox(this), IdBox);
    auto* form = new QFormLayout(box);
    auto* code = named(new QLineEdit(box), IdCode);
    code->setMaxLength(kCodeLength);
    // Turns the code into capitals while it is typed. setText() does not emit textEdited, so the
    // handler does not call itself; it does move the cursor to the end, which is why the position
    // is read before and restored after.
    connect(code, &QLineEdit::textEdited, code, [code](const QString& text) {
        const int at = code->cursorPosition();
        code->setText(text.toUpper());
        code->setCursorPosition(at);
    });
    auto* description = named(new QLineEdit(box), IdDescription);
    description->setMaxLength(kDescriptionLength);
    description->setMinimumWidth(320);
    form->addRow(named(new QLabel(box), IdCodeLabel), code);
    form->addRow(named(new QLabel(box), IdDescriptionLabel), description);
    top->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button box creates its buttons itself, so they get their names in the "ctl" form here.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ctl2"));
    // OK leads to the accept() below, which can refuse to close; Cancel goes straight to reject().
    connect(buttons, &QDialogButtonBox::accepted, this, &xfDefaultsSaveDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
}

// Fills in the captions, which the constructor leaves blank, and shows the current code and
// description, so values set before this point appear for editing.
int xfDefaultsSaveDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(IdOk, 58072, QStringLiteral("Conferma"));
    SetControlText(IdCancel, 58073, QStringLiteral("Esci"));
    SetControlText(IdCodeLabel, 58069, QStringLiteral("Codice"));
    SetControlText(IdDescriptionLabel, 58070, QStringLiteral("Descrizione"));
    setGroupTitle(this, IdBox, 58071, "Identificazione Default");
    xfSetChildText(this, IdCode, m_code);
    xfSetChildText(this, IdDescription, m_description);
    return 1;
}

void xfDefaultsSaveDialog::accept()
{
    // Both members are overwritten before the check, so after a refused attempt they hold the
    // incomplete input. Trimming makes a text of blanks count as empty.
    m_code = xfGetDlgItem(this, IdCode)->property("text").toString().trimmed();
    m_description = xfGetDlgItem(this, IdDescription)->property("text").toString().trimmed();
    if (m_code.isEmpty() || m_description.isEmpty()) {
        xfShowMessageBox(this,
                         xfLoadResourceString(57367, "Indicare un codice e una descrizione per identificare il Default."),
                         xfMbOk | xfMbIconError);
        // Returning without the base accept() keeps the dialog open for another try.
        return;
    }
    xfBaseDialog::accept();
}

// --- the date grid ---------------------------------------------------------------------

xfDefaultsDateGrid::xfDefaultsDateGrid(QWidget* parent) : GridView(parent)
{
    setFont(cellFont());
    // Registers the list editor under the id that GetStyleRowCol gives to the cells with fixed
    // choices.
    Delegate().RegisterControl(kListControl, std::make_unique<ListCell>());
}

// The lists are static because a reference is returned. The single blank in the first two lets the
// user take a choice back; OnSave trims it to empty. Columns without a list get an empty one.
const QStringList& xfDefaultsDateGrid::Choices(int col)
{
    static const QStringList meanings{QStringLiteral(" "),         QStringLiteral("*TODAY"),
                                      QStringLiteral("*STRMONTH"), QStringLiteral("*ENDMONTH"),
                                      QStringLiteral("*STRYEAR"),  QStringLiteral("*ENDYEAR")};
    static const QStringList signs{QStringLiteral(" "), QStringLiteral("+"), QStringLiteral("-")};
    static const QStringList formats{QStringLiteral("*DMY"), QStringLiteral("*MDY"), QStringLiteral("*YMD")};
    static const QStringList none;
    switch (col) {
    case Meaning: return meanings;
    case Sign: return signs;
    case Format: return formats;
    default: return none;
    }
}

// Starts afresh with one row per entry below the header row, dropping texts from an earlier call.
// An entry without a field keeps its row with empty texts, so that the row numbers still match the
// entries.
void xfDefaultsDateGrid::InitGrid(const std::vector<xfDefaultsDateEntry>& entries)
{
    m_cells.assign(entries.size(), {});
    for (size_t i = 0; i < entries.size(); ++i)
        if (xfFieldModel* field = entries[i].field) {
            m_cells[i][Name] = field->m_Name;
            m_cells[i][Current] = field->GetValueText();
        }
    SetColCount(ColumnCount);
    SetRowCount(1 + int(entries.size()));
    const int a = QFontMetrics(font()).horizontalAdvance(QLatin1Char('A'));
    // Widths in multiples of a capital A, in column order: if the A is 8 pixels wide, column 1
    // gets 13 * 8 = 104 pixels.
    const int widths[ColumnCount] = {3, 13, 15, 14, 5, 16, 10};
    for (int c = 0; c < ColumnCount; ++c)
        SetColWidth(c, widths[c] * a);
    Redraw();
}

// Takes grid coordinates, so row 1 reads the first entry. The header row, column 0 and positions
// outside the grid give an empty string.
QString xfDefaultsDateGrid::CellText(int row, int col) const
{
    if (row < 1 || row > int(m_cells.size()) || col < 1 || col >= ColumnCount)
        return {};
    return m_cells[size_t(row - 1)][size_t(col)];
}

// Lays this grid's content over the style set by the base class: captions in row 0, entry texts
// below. Column 0 keeps the base style as it is.
bool xfDefaultsDateGrid::GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type)
{
    GridView::GetStyleRowCol(row, col, style, modifyType, type);
    if (row == 0 && col > 0) {
        switch (col) {
        case Name: style.SetValue(xfLoadResourceString(58220, "Nome Campo")); break;
        case Current: style.SetValue(xfLoadResourceString(58221, "Valore Corrente")); break;
        case Meaning: style.SetValue(xfLoadResourceString(58222, "Significato")); break;
        case Sign: style.SetValue(QStringLiteral("+/-")); break;
        case Offset: style.SetValue(xfLoadResourceString(58223, "Offset")); break;
        case Format: style.SetValue(xfLoadResourceString(58224, "Formato Data")); break;
        default: break;
        }
        return true;
    }
    if (row < 1 || row > int(m_cells.size()) || col < 1 || col >= ColumnCount)
        return true;
    style.SetFont(cellFont()).SetValue(m_cells[size_t(row - 1)][size_t(col)]);
    // The first two hold the field's own data and are only shown; Offset is typed freely, and the
    // remaining columns offer their lists.
    if (col == Name || col == Current)
        style.SetReadOnly(true);
    else if (col == Offset)
        style.SetControl(GridControlId::Edit);
    else
        style.SetControl(kListControl).SetChoices(Choices(col));
    return true;
}

// Takes an edited value into m_cells, where OnSave finds it. False means that the position or the
// value was refused and the cell keeps its old text.
bool xfDefaultsDateGrid::StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type)
{
    (void)modifyType;
    (void)type;
    // Comparing with Meaning relies on the column order: the columns before it cannot be stored.
    if (row < 1 || row > int(m_cells.size()) || col < Meaning || col >= ColumnCount)
        return false;
    QString value = style.GetValue();
    // An offset is shortened rather than refused: "10 days" is stored as "10 ", and OnSave trims
    // the blank. A value for a list column must match one of its choices exactly.
    if (col == Offset)
        value = xfCutOffsetText(value);
    else if (!Choices(col).contains(value))
        return false;
    m_cells[size_t(row - 1)][size_t(col)] = value;
    // The stored text can differ from the typed one, so the cell is drawn again.
    RedrawRowCol(row, col, row, col);
    return true;
}

// --- the date dialog -------------------------------------------------------------------

xfDefaultsDateDialog::xfDefaultsDateDialog(QWidget* parent) : xfBaseDialog(2221, parent)
{
    setObjectName(QStringLiteral("defaultsDateDialog"));
    m_titleId = 59014;
    m_title.SetText(QStringLiteral("Impostazioni Campi Data"));
    auto* top = new QVBoxLayout(this);
    auto* box = named(new QGroupBox(this), IdBox);
    auto* inner = new QVBoxLayout(box);
    m_grid = new xfDefaultsDateGrid(box);
    m_grid->setObjectName(QStringLiteral("ctl%1").arg(IdGrid));
    inner->addWidget(m_grid);
    auto* help = named(new QLabel(box), IdHelp);
    help->setWordWrap(true);
    // Plain text shows the characters of the help as they are and keeps its line break.
    help->setTextFormat(Qt::PlainText);
    inner->addWidget(help);
    top->addWidget(box);
    auto* actions = named(new QGroupBox(this), IdActions);
    auto* row = new QHBoxLayout(actions);
    auto* save = new QPushButton(actions);
    save->setObjectName(QStringLiteral("ctl1"));
    save->setDefault(true);
    auto* cancel = new QPushButton(actions);
    cancel->setObjectName(QStringLiteral("ctl2"));
    row->addWidget(save);
    row->addWidget(cancel);
    top->addWidget(actions);
    // Save runs OnSave and not accept(), so the dialog's result is the same for both buttons.
    connect(save, &QPushButton::clicked, this, &xfDefaultsDateDialog::OnSave);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int xfDefaultsDateDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(IdOk, 58061, QStringLiteral("Salva"));
    SetControlText(IdHelp, 58064,
                   QStringLiteral("Consente il ricalcolo delle date relativamente al giorno di utilizzo, cioè: giorno "
                                  "corrente, inizio/fine mese, inizio/fine anno più/meno un eventuale offset.\nEs.: "
                                  "*today + 10 (Oggi + 10 giorni), *endyear (fine anno)"));
    setGroupTitle(this, IdBox, 58062, "Definizione date relative");
    setGroupTitle(this, IdActions, 58065, "Azioni");
    // Must come after the entries have been set; the grid copies their texts here and does not
    // look at the entries again.
    m_grid->InitGrid(m_entries);
    return 1;
}

// Writes the chosen codes straight into the entries' elements, which must still exist at this
// point. A row with "*TODAY", "+", "10" and no format gets T="*DMY" and the text "*TDY+10".
void xfDefaultsDateDialog::OnSave()
{
    // A text still being edited is not yet in m_cells, so without this step the loop would read
    // the old value.
    m_grid->CommitCurrentEditor();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const int row = int(i) + 1;
        const QString format = m_grid->CellText(row, xfDefaultsDateGrid::Format).trimmed();
        const QString meaning = m_grid->CellText(row, xfDefaultsDateGrid::Meaning).trimmed();
        xmlNodePtr element = m_entries[i].element;
        // A row without a meaning keeps its element untouched, with the content it had before the
        // dialog.
        if (meaning.isEmpty() || !element)
            continue;
        const QString code = xfRelativeDateCode(meaning, m_grid->CellText(row, xfDefaultsDateGrid::Sign).trimmed(),
                                                m_grid->CellText(row, xfDefaultsDateGrid::Offset).trimmed());
        if (code.isEmpty())
            continue;
        const QByteArray type = (format.isEmpty() ? QStringLiteral("*DMY") : format).toUtf8();
        // Sets T on the element, replacing the value if the attribute is already there.
        xmlSetProp(element, reinterpret_cast<const xmlChar*>("T"), reinterpret_cast<const xmlChar*>(type.constData()));
        setElementText(element, code);
    }
    // The caller goes on with the save whether or not dates were set.
    reject();
}
