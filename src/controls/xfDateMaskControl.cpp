/*
 * Shows a date field through an input mask and converts between the mask's text and the date text
 * of the model. SetDisplayText turns the *BLANK value into an empty mask and the stored separator
 * into the field's; StoreValueToModel changes the separator back. Storing and validating act on
 * data marked m_modified, and a refused date empties the mask and returns the focus to it. The
 * calendar takes its start date from the mask, and the picked day goes through the mask into the
 * model.
 */
#include "controls/xfDateMaskControl.h"

#include "controls/xfPopupCalendar.h"
#include "model/xfDateUtils.h"

#include <QPointer>

#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"

#include <QKeyEvent>

namespace {
// The quoted value of a *BLANK='value' rule of attribute 2199; empty when
// the field has none.
QString blankSpecialValue(const xfFieldModel& field)
{
    const xfAttribute* a = field.FindAttribute(2199);
    if (!a)
        return {};
    QString c, v, e;
    a->SplitRule(c, v, e);
    // The keyword is found in upper or lower case, but the quoted value is cut from the original
    // text and keeps its own case. *BLANK='0001-01-01' gives 0001-01-01; without a second quote
    // the result is empty.
    if (!v.toUpper().contains(QLatin1String("*BLANK")))
        return {};
    const qsizetype first = v.indexOf(QLatin1Char('\''));
    const qsizetype second = first < 0 ? -1 : v.indexOf(QLatin1Char('\''), first + 1);
    return second < 0 ? QString() : v.mid(first + 1, second - first - 1);
}
} // namespace

xfDateMaskControl::xfDateMaskControl() = default;
xfDateMaskControl::~xfDateMaskControl() = default;

bool xfDateMaskControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    if (!createWindow(field, owner))
        return false;
    QString picture;
    field->GetDateFormatPicture(picture);
    // A date format without a picture shows the field without a mask.
    if (!picture.isEmpty())
        SetMaskPicture(picture, QLatin1Char('_'));
    else
        setMaxLength(qMax(1, field->GetInputLength()));
    // Output dates can be reached neither by Tab nor by a click.
    if (field->GetControlType() != 1)
        setFocusPolicy(Qt::NoFocus);
    UpdateView();
    return true;
}

bool xfDateMaskControl::UpdateView()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return false;
    update();
    SetDisplayText(loadedText(*field, false));
    applyColors();
    return true;
}

// The comparison is exact, blanks and case included. A field without the rule matches no text, not
// even an empty one.
bool xfDateMaskControl::IsBlankSpecialValue(const QString& text) const
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return false;
    const QString blank = blankSpecialValue(*field);
    return !blank.isEmpty() && text == blank;
}

void xfDateMaskControl::SetDisplayText(const QString& text)
{
    xfFieldModel* field = GetFieldModel();
    // Tested before the separators change, because the rule's value is compared with the text as
    // it is stored.
    QString shown = IsBlankSpecialValue(text) ? QString() : text;
    // With '-' as the standard separator and '/' as the field's, 2024-03-09 is shown as
    // 2024/03/09. If either one is not set, the text is shown as stored.
    if (field && !shown.isEmpty() && !field->m_standardDateSeparator.isNull() && !field->m_dateSeparator.isNull())
        shown.replace(field->m_standardDateSeparator, field->m_dateSeparator);
    // Filling the mask is not typing: the flag is down during SetData and then gets its earlier
    // value back.
    const bool pending = m_userEditPending;
    m_userEditPending = false;
    SetData(shown);
    m_userEditPending = pending;
}

int xfDateMaskControl::StoreValueToModel()
{
    xfFieldModel* field = GetFieldModel();
    if (!field || !m_modified)
        return 0;
    QString data = GetData();
    // FillBlankDate gets the text as the mask holds it, with the field's separators, so it runs
    // before they are changed to the stored ones.
    field->FillBlankDate(data);
    if (!field->m_dateSeparator.isNull() && !field->m_standardDateSeparator.isNull())
        data.replace(field->m_dateSeparator, field->m_standardDateSeparator);
    // Cleared before the model is written, so a store that came in again during SetValue would
    // find nothing to do.
    m_modified = 0;
    field->SetValue(data, true);
    field->SetChanged(1);
    return 1;
}

int xfDateMaskControl::ValidateInput()
{
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    if (!field || !format || !field->IsDisplayed() || !m_modified || !format->IsFormatInAnswer())
        return 1;
    QString data = GetData();
    field->FillBlankDate(data);
    QString day, month, year;
    const QString joined = field->FormatDate(data, day, month, year);
    // The text from FormatDate goes back into the mask before the check, so the user sees exactly
    // what is validated.
    SetData(joined);
    const int result = field->Validate(joined, 0);
    if (result == xfFieldModel::Accepted)
        return 1;
    // The refused date is told in the program's message box over the
    // window, the field emptied and the focus back in it.
    QString message;
    field->GetValidationMessage(result, message);
    // A result without a message shows no box, but the field is still emptied and the submit
    // stopped.
    if (!message.isEmpty())
        xfShowMessageBox(window(), message, xfMbOk);
    SetData(QString());
    setFocus(Qt::OtherFocusReason);
    return 0;
}

void xfDateMaskControl::ShowViewport()
{
    xfFieldModel* field = GetFieldModel();
    if (field && field->GetControlType() == 1) {
        xfFieldViewport::ShowViewport();
        return;
    }
    // An output date is shown, never entered.
    setEnabled(false);
    // Goes straight to the base viewport and so leaves out the field viewport's own handling,
    // which is used for input dates.
    xfBaseViewport::ShowViewport();
}

void xfDateMaskControl::keyPressEvent(QKeyEvent* event)
{
    // Alt+D is taken here and is not passed on to the mask.
    if (event->key() == Qt::Key_D && (event->modifiers() & Qt::AltModifier)) {
        ShowCalendar();
        return;
    }
    xfMaskedEdit::keyPressEvent(event);
}

// --- context menu and calendar ------------------------------------------------------

xfFieldViewport::ContextMenuParts xfDateMaskControl::GetContextMenuParts() const
{
    ContextMenuParts parts;
    parts.calendar = isEnabled();
    parts.copy = false;
    parts.design = false;
    return parts;
}

QDate xfDateMaskControl::CalendarStartDate()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return {};
    QString data = GetData();
    field->FillBlankDate(data);
    if (data.trimmed().isEmpty() || IsBlankSpecialValue(data))
        return {};
    QString day;
    QString month;
    QString year;
    field->FormatDate(data, day, month, year);
    bool okDay = false;
    bool okMonth = false;
    bool okYear = false;
    const int d = day.trimmed().toInt(&okDay);
    const int m = month.trimmed().toInt(&okMonth);
    int y = year.trimmed().toInt(&okYear);
    // A part that is no number, such as one with unfilled positions, gives an invalid date instead
    // of a wrong one.
    if (!okDay || !okMonth || !okYear)
        return {};
    // A year of one or two digits is expanded, while a longer one is taken as it stands.
    if (year.trimmed().size() <= 2)
        y = xfExpandTwoDigitYear(y);
    if (!xfIsValidDate(d, m, y))
        return {};
    return QDate(y, m, d);
}

void xfDateMaskControl::ShowCalendar()
{
    if (!GetFieldModel() || !isEnabled())
        return;
    // If the control is gone when a date is picked, the guarded pointer is null and the pick is
    // dropped.
    QPointer<xfDateMaskControl> self(this);
    xfOpenPopupCalendar(this, mapToGlobal(QPoint(0, height())), CalendarStartDate(), [self](QDate date) {
        if (self)
            self->OnCalendarDate(date);
    });
}

void xfDateMaskControl::OnCalendarDate(QDate date)
{
    xfFieldModel* field = GetFieldModel();
    // An invalid date leaves the mask and the model as they were.
    if (!field || !date.isValid())
        return;
    const int year = date.year();
    // The *YMD, *DMY and *MDY formats of eight positions hold two year
    // digits.
    const QString y = field->Def().m_Length == 8
                          ? QString::asprintf("%02d", year >= 2000 ? year - 2000 : year - 1900)
                          : QString::number(year);
    QString joined;
    // For 9 March 2024 the parts are 09, 03 and, in a field of length 8, 24; other lengths get
    // 2024. JoinDateParts puts them together for the field.
    field->JoinDateParts(joined, QString::asprintf("%02d", date.day()), QString::asprintf("%02d", date.month()), y);
    SetData(joined);
    // StoreValueToModel returns without storing while this is 0, so the picked date would not
    // reach the model.
    m_modified = 1;
    StoreValueToModel();
    DoDataExchange(0);
}
