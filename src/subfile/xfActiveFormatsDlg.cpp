/*
 * Collects the record formats active on a screen and shows them as text lines or as a grid.
 * xfFillActiveFormats fills both m_lines and m_formats, and has to run before OnInitDialog, which
 * picks one by the environment's mode. The grid stores no texts: GetStyleRowCol asks CellText,
 * which reads the format models at that moment, so the borrowed models must outlive the dialog's
 * use of them.
 */
#include "subfile/xfActiveFormatsDlg.h"

#include "environment/xf400EnvironmentControl.h"
#include "model/xfFormatModel.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFont gridFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    return f;
}

QString ownLibrary(const xfFormatModel* format)
{
    // Null gives an empty name, so CellText can pass a parent format without testing it.
    return format ? format->m_header[xfFormatModel::DisplayFileLibrary] : QString();
}

QString fileOf(xfFormatModel* format)
{
    if (!format)
        return {};
    QString file = format->m_header[xfFormatModel::DisplayFileName];
    // Falls back from the format's own header to the top format's header, then to the top format's
    // display file identity.
    if (file.isEmpty())
        file = format->GetTopFormat()->m_header[xfFormatModel::DisplayFileName];
    if (file.isEmpty())
        file = format->GetTopFormat()->GetDisplayFileIdentity().name;
    return file;
}

} // namespace

QString xfActiveFormatLine(const QString& name, long row, long height)
{
    // 7 becomes "007", -5 becomes "-005" and 1234 stays "1234".
    const auto three = [](long n) {
        // "%-3.3ld": at least three digits, a sign in front of them.
        const QString digits = QStringLiteral("%1").arg(qAbs(n), 3, 10, QLatin1Char('0'));
        return (n < 0 ? QStringLiteral("-") : QString()) + digits;
    };
    // "01CUSTOMER" becomes "CUSTOMER" padded to 10 characters, which keeps the columns aligned in
    // a fixed-width font. The three texts go into one arg call, so a "%2" inside a name is not
    // taken for a placeholder.
    return QStringLiteral("%1; PosY = %2; SizeY = %3")
        .arg(name.mid(2).left(10).leftJustified(10, QLatin1Char(' ')), three(row), three(height));
}

bool xfFillActiveFormats(xfActiveFormatsDlg& dialog, xfFormatModel* root)
{
    if (!root)
        return false;
    xfFormatModel* top = root->GetTopFormat();
    if (top->m_answerFormats.isEmpty())
        return false;
    // Entries are appended, not replaced, so the dialog should come in with empty lists.
    for (const QString& name : top->m_answerFormats) {
        xfFormatModel* format = top->FindFormatByName(name);
        // An unknown name is left out of both lists, which keeps line n and format n the same
        // format. The result is still true if no name is found.
        if (!format)
            continue;
        dialog.m_lines << xfActiveFormatLine(format->m_Name, format->GetY(), format->GetHeight());
        dialog.m_formats.push_back(format);
    }
    return true;
}

// --- the grid ----------------------------------------------------------------------------

xfActiveFormatDialogGrid::xfActiveFormatDialogGrid(QWidget* parent) : GridView(parent)
{
    setFont(gridFont());
}

void xfActiveFormatDialogGrid::InitGrid(const std::vector<xfFormatModel*>& formats)
{
    SetLockUpdate(true);
    SetRowCount(1);
    SetColCount(ColumnCount);
    const int a = QFontMetrics(font()).horizontalAdvance(QLatin1Char('A'));
    // Widths count in letters "A" of the grid's font: at 7 pixels a letter, 12 makes 84 pixels.
    // The first entry is column 0, left of the named columns.
    const int widths[ColumnCount] = {2, 12, 12, 12, 10, 10};
    for (int c = 0; c < ColumnCount; ++c)
        SetColWidth(c, widths[c] * a);
    SetLockUpdate(false);
    // Has to be set before the rows are added and redrawn, since CellText checks rows against this
    // list.
    m_formats = formats;
    // Each row shows its own format's library, else its parent's.
    SetRowCount(1 + int(m_formats.size()));
    Redraw();
}

QString xfActiveFormatDialogGrid::CellText(int row, int col) const
{
    if (row == 0) {
        switch (col) {
        case Name: return QStringLiteral("Formato");
        case Library: return QStringLiteral("Libreria");
        case File: return QStringLiteral("File");
        case PosY: return QStringLiteral("PosY");
        case SizeY: return QStringLiteral("SizeY");
        default: return {};
        }
    }
    // Row 0 holds the headings, so row 1 shows m_formats[0] and the last valid row equals the
    // list's size.
    if (row < 1 || row > int(m_formats.size()))
        return {};
    xfFormatModel* format = m_formats[size_t(row - 1)];
    switch (col) {
    case Name: return format->m_Name;
    case Library: {
        QString library = ownLibrary(format);
        if (library.isEmpty())
            library = ownLibrary(format->GetParentFormat());
        return library;
    }
    case File: return fileOf(format);
    case PosY: return QString::number(format->GetY());
    case SizeY: return QString::number(format->GetHeight());
    default: return {};
    }
}

bool xfActiveFormatDialogGrid::GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type)
{
    GridView::GetStyleRowCol(row, col, style, modifyType, type);
    // Column 0 and columns past the last keep the base grid's style.
    if (col < 1 || col >= ColumnCount)
        return true;
    style.SetFont(gridFont()).SetValue(CellText(row, col)).SetReadOnly(true);
    return true;
}

// --- the dialog --------------------------------------------------------------------------

xfActiveFormatsDlg::xfActiveFormatsDlg(QWidget* parent) : xfBaseDialog(2214, parent)
{
    setObjectName(QStringLiteral("activeFormatsDialog"));
    m_title.SetText(QStringLiteral("Formati Abilitati"));
    QFont f(QStringLiteral("Lucida Console"));
    f.setPointSize(10);
    setFont(f);
    auto* top = new QVBoxLayout(this);
    m_grid = new xfActiveFormatDialogGrid(this);
    m_grid->setObjectName(QStringLiteral("ctl%1").arg(IdGrid));
    top->addWidget(m_grid);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ctl%1").arg(IdList));
    top->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl%1").arg(IdOk));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    top->addWidget(buttons);
    resize(548, 276);
}

int xfActiveFormatsDlg::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(IdOk, 58029, QStringLiteral("OK"));
    xf400EnvironmentControl* env = xfGetEnvironment();
    // Both widgets exist from the constructor on; only the visible one is filled.
    if (env && env->IsPivoraMode()) {
        m_list->hide();
        m_grid->show();
        m_grid->InitGrid(m_formats);
    } else {
        m_grid->hide();
        m_list->show();
        m_list->clear();
        for (const QString& line : m_lines)
            m_list->addItem(line);
    }
    return 1;
}
