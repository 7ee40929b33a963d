/*
 * Shows a format's name, kind, current row and base row in read-only fields and takes a new row
 * from the user. The constructor builds the controls and names them by id, and OnInitDialog later
 * fills in captions and values, so the format has to be set before that call. OK and Reset both
 * store their result in m_newRow before they close the dialog: the typed number, 0 for text that
 * is no number, or kResetRow.
 */
#include "views/xfPivoraFormatPosDlg.h"

#include "foundation/xfResourceStrings.h"
#include "model/xfFormatModel.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Hands the control back with its own type, so that it can be created, named and added to a layout
// in one expression. The name is what the findChild calls below search for: id 7 gives ctl7.
template <typename T>
T* named(T* control, int id)
{
    control->setObjectName(QStringLiteral("ctl%1").arg(id));
    return control;
}

struct Row {
    int label, edit;
};
// The order counts: it is the order of the rows in the grid, and OnInitDialog pairs its values
// with these entries by index.
const Row kRows[] = {
    {xfPivoraFormatPosDlg::IdNameLabel, xfPivoraFormatPosDlg::IdName},
    {xfPivoraFormatPosDlg::IdKindLabel, xfPivoraFormatPosDlg::IdKind},
    {xfPivoraFormatPosDlg::IdCurrentLabel, xfPivoraFormatPosDlg::IdCurrent},
    {xfPivoraFormatPosDlg::IdBaseLabel, xfPivoraFormatPosDlg::IdBase},
};

} // namespace

xfPivoraFormatPosDlg::xfPivoraFormatPosDlg(QWidget* parent)
    : xfBaseDialog(59373, parent)
{
    setObjectName(QStringLiteral("formatPositionDialog"));
    m_titleId = 59374;
    m_title.SetText(QStringLiteral("Impostazione Posizione Formato"));
    auto* top = new QVBoxLayout(this);
    auto* box = named(new QGroupBox(this), IdPropertiesBox);
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const Row& r : kRows) {
        grid->addWidget(named(new QLabel(box), r.label), row, 0);
        auto* edit = named(new QLineEdit(box), r.edit);
        edit->setReadOnly(true);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    top->addWidget(box);
    auto* line = new QGridLayout;
    line->addWidget(named(new QLabel(this), IdNewLabel), 0, 0);
    auto* newRow = named(new QLineEdit(this), IdNew);
    // Limits the length only, to 999 at most; letters can still be typed and are dealt with in
    // accept.
    newRow->setMaxLength(3);
    line->addWidget(newRow, 0, 1);
    top->addLayout(line);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ctl1"));
    ok->setDefault(true);
    // Created without a caption, which OnInitDialog sets.
    QPushButton* reset = buttons->addButton(QString(), QDialogButtonBox::ResetRole);
    reset->setObjectName(QStringLiteral("ctl%1").arg(IdReset));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ctl2"));
    connect(ok, &QPushButton::clicked, this, &xfPivoraFormatPosDlg::accept);
    connect(reset, &QPushButton::clicked, this, &xfPivoraFormatPosDlg::OnReset);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(buttons);
}

// The captions are set in any case; without a format the value fields are left unfilled.
int xfPivoraFormatPosDlg::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl%1").arg(IdPropertiesBox)))
        box->setTitle(xfLoadResourceString(59387, "Proprietà Formato"));
    SetControlText(IdNameLabel, 59376, QStringLiteral("Nome Formato"));
    SetControlText(IdKindLabel, 59378, QStringLiteral("Tipo Formato"));
    SetControlText(IdCurrentLabel, 59380, QStringLiteral("Posizione Attuale"));
    SetControlText(IdBaseLabel, 59382, QStringLiteral("Posizione Originale"));
    SetControlText(IdNewLabel, 59384, QStringLiteral("Nuova Posizione"));
    SetControlText(IdReset, 58077, QStringLiteral("Reset"));
    // The template's own captions of OK and Cancel.
    xfSetChildText(this, IdOk, QStringLiteral("OK"));
    xfSetChildText(this, IdCancel, QStringLiteral("Cancel"));
    if (!m_format)
        return 1;
    QString name = m_format->m_Name;
    if (name.startsWith(QLatin1String("QV")))
        name = name.mid(2);
    // A display row of -1 stands for none, and the row of the definition is shown instead; a
    // display row of 5 is shown as 5.
    const int baseRow = m_format->m_DisplayYPos != -1 ? m_format->m_DisplayYPos : m_format->GetDefinitionYPos();
    // One value for each entry of kRows, in the same order. The loop below runs to the size of
    // kRows, so a row added there needs its value here.
    const QString values[] = {
        name,
        m_format->m_Type == 4 ? xfLoadResourceString(59393, "Subfile Control") : xfLoadResourceString(59394, "Formato Standard"),
        QString::number(m_format->GetY()),
        QString::number(baseRow),
    };
    for (size_t i = 0; i < std::size(kRows); ++i) {
        xfSetChildText(this, kRows[i].edit, values[i]);
        if (QWidget* edit = xfGetDlgItem(this, kRows[i].edit))
            edit->setEnabled(false);
    }
    xfSetChildText(this, IdNew, QString());
    return 1;
}

void xfPivoraFormatPosDlg::accept()
{
    bool ok = false;
    QString typed;
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(IdNew)))
        typed = edit->text().trimmed();
    // Blanks around the number are dropped, so " 12 " gives 12, while an empty field or "ab" fails
    // the conversion and gives 0.
    const int row = typed.toInt(&ok);
    m_newRow = ok ? row : 0;
    xfBaseDialog::accept();
}

void xfPivoraFormatPosDlg::OnReset()
{
    // The typed text is not read here: a reset closes the dialog as accepted, and only this value
    // tells it from an entered row.
    m_newRow = kResetRow;
    xfBaseDialog::accept();
}
