// The grid as a field viewport: timer events, the popup calendar, Enter to
// the format's controller and an option written into the selected rows.
#include "subfile/xfSubfileControl.h"
#include "controls/xfPopupCalendar.h"
#include "subfile/xfCellImageFetch.h"
#include "subfile/xfSubfileDateValues.h"
#include "model/xfAttribute.h"
#include "model/xfDateUtils.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "model/xfTimerEvent.h"
#include "views/xfViewportEvents.h"
#include <QDate>
#include <QItemSelectionModel>
#include <QLocale>
#include <QRegularExpression>
#include <set>

namespace {

constexpr int kProtectIndex = 9;

xfCellImageFetch* g_imageFetch = nullptr;

// A year of one or two digits takes the client's century window.
int fullYear(const QString& text, int year)
{
    return text.trimmed().size() <= 2 ? xfExpandTwoDigitYear(year) : year;
}

QDate dateOf(const QString& day, const QString& month, const QString& year)
{
    bool okDay = false, okMonth = false, okYear = false;
    const int d = day.toInt(&okDay);
    const int m = month.toInt(&okMonth);
    const int y = year.toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return {};
    return QDate(fullYear(year, y), m, d);
}

// The day, month and year positions of the desktop's short date format.
void localeDateOrder(int& day, int& month, int& year)
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    day = int((d > m) + (d > y));
    month = int((m > d) + (m > y));
    year = int((y > d) + (y > m));
    if (d < 0 || m < 0 || y < 0)
        day = 0, month = 1, year = 2;
}

// A field with the date attribute: its value split by its own date format;
// a blank date (2199 "*BLANK" with the same value in apostrophes) has none.
QDate initialDateOfDateField(xfFieldModel* field, const QString& value)
{
    QString blank;
    if (xfBlankDateValue(field, blank) && blank == value)
        return {};
    QString picture;
    field->GetDateFormatPicture(picture);
    QString day, month, year;
    field->FormatDate(value, day, month, year);
    // Only a value the field itself accepts gives the date.
    QString shown;
    field->FormatValue(shown, value, 0);
    if (field->Validate(shown, 0) != xfFieldModel::Accepted)
        return {};
    return dateOf(day, month, year);
}

// Another field (a number edited as a date): its shown text split by the
// desktop's date order.
QDate initialDateOfEditedField(xfFieldModel* field, const QString& value)
{
    QString shown;
    field->FormatValue(shown, value, 0);
    const QStringList parts = shown.split(QRegularExpression(QStringLiteral("[^0-9]+")), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return {};
    int day = 0, month = 1, year = 2;
    localeDateOrder(day, month, year);
    return dateOf(parts.at(day), parts.at(month), parts.at(year));
}

} // namespace

xfCellImageFetch& xfGetCellImageFetch()
{
    static xfCellImageFetch quiet;
    return g_imageFetch ? *g_imageFetch : quiet;
}

void xfSetCellImageFetch(xfCellImageFetch* fetch)
{
    g_imageFetch = fetch;
}

// Kind 1 fetches the picture of an image cell; its event names the grid row
// and column of the cell to redraw. An event of kind 1 without a link stays;
// every other event is done.
int xfSubfileControl::TimerEventExecute(xfModelMessage* event)
{
    auto* timer = dynamic_cast<xfTimerEvent*>(event);
    if (!timer || timer->GetKind() != 1)
        return 1;
    xfTimerEventObject* link = timer->GetObject();
    if (!link)
        return 0;
    QString localFile;
    xfCellImageFetch& fetch = xfGetCellImageFetch();
    // The event stays until its picture has arrived; then the cell that
    // asked for it is drawn again.
    if (fetch.FetchImage(link, localFile) != 3 || localFile.isEmpty())
        return 0;
    fetch.SetImageText(link, localFile);
    const int row = int(timer->m_data);
    const int col = int(timer->m_data2);
    if (row > 0 && col > 0) {
        GridRange span;
        if (GetCoveredCells(row, col, span))
            RedrawRowCol(span.top, span.left, span.bottom, span.right);
        else
            RedrawRowCol(row, col, row, col);
    }
    return 1;
}

void xfSubfileControl::ShowCalendar()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || !isEnabled())
        return;
    int row = -1;
    int col = -1;
    if (!GetCurrentCell(row, col))
        return;
    const int record = GetRecordIndex(row, col);
    const int index = GetFieldIndex(row, col);
    if (record < 0 || record >= model->GetRowCount() || index < 0)
        return;
    xfFieldModel* cell = model->GetCellField(record, index);
    xfFieldModel* column = model->GetColumnCellField(index);
    if (cell && cell->GetLinkedField())
        column = cell->GetLinkedField();
    if (!cell || !column)
        return;
    const int kind = column->GetControlType();
    if (kind != 1 && kind != 45)
        return;

    // One calendar at a time.
    const QString value = cell->GetValue();
    const QDate initial = column->FindAttribute(2197) ? initialDateOfDateField(column, value)
                                                      : initialDateOfEditedField(column, value);
    // Over the cell it fills.
    const QRect rect = viewport() ? visualRect(QTableView::model()->index(row, col)) : QRect();
    const QPoint at = viewport() ? viewport()->mapToGlobal(rect.topLeft()) : mapToGlobal(QPoint());
    xfOpenPopupCalendar(this, at, initial, [this](QDate date) { OnCalendarDate(date); });
}

// Enter through the model of the format that owns the subfile: a "DSF_"
// subfile's parent (its embedded record when it has one), else the record
// the subfile belongs to, else the subfile itself.
int xfSubfileControl::SubmitEnter()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 0;
    xfFormatModel* target = model;
    xfFormatModel* parent = model->GetParentFormat();
    if (parent && model->m_Name.startsWith(QLatin1String("DSF_")))
        target = parent;
    else if (xfFormatModel* reference = model->GetReferenceFormat())
        target = reference;
    xfWindowMessage message(xfWM_KEYDOWN, xfVK_RETURN, 0);
    target->UpdateAllObservers(this, &message);
    return 1;
}

// The option goes into the option field of every selected record where the
// field is not protected; the records are marked changed.
int xfSubfileControl::WriteOptionToSelectedRows(const QString& text)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return 0;
    std::set<int> rows;
    if (QItemSelectionModel* selection = selectionModel())
        for (const QModelIndex& index : selection->selectedIndexes())
            rows.insert(index.row());
    if (rows.size() <= 1) {
        rows.clear();
        int row = -1;
        int col = -1;
        if (GetCurrentCell(row, col))
            rows.insert(row);
    }
    int written = 0;
    std::set<int> records;
    for (int row : rows) {
        const int record = GetRecordIndex(row, 1);
        if (record < 0 || record >= model->GetRowCount() || !records.insert(record).second)
            continue;
        xfSubfileRow* data = model->GetRow(record);
        if (!data)
            continue;
        xfFieldModel* field = model->m_optionFieldName.isEmpty() ? data->GetField(0)
                                                                 : data->FindField(model->m_optionFieldName);
        if (!field)
            continue;
        xfFieldModel* column = field->GetLinkedField() ? field->GetLinkedField() : nullptr;
        for (int i = 0; !column && i < model->GetColumnCount(); ++i)
            if (xfFieldModel* c = model->GetColumnCellField(i); c && c->m_Name == field->m_Name)
                column = c;
        if (IsFieldOptionInEffect(xfBaseModel::DspPR, kProtectIndex, field, column ? column : field, data, 1, 1))
            continue;
        if (data->SetFieldValue(field, text, true))
            ++written;
    }
    Redraw();
    return written;
}
