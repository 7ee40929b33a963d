/*
 * Edits a field through a mask picture made from its edit word. Creation builds the mask, then
 * loads the model's value; from then on a change only raises a modified flag, and the store writes
 * back and clears that flag only when it is set.
 */
#include "controls/xfEditMaskControl.h"

#include "controls/xfPopupCalendar.h"

#include "model/xfFieldModel.h"

xfEditMaskControl::xfEditMaskControl() = default;
xfEditMaskControl::~xfEditMaskControl() = default;

// Blanks and zeros become input positions, other characters stay: "  0.  " gives "###.##".
QString xfEditMaskControl::BuildMask(const QString& editWord)
{
    QString mask = editWord;
    for (QChar& c : mask)
        if (c == QLatin1Char('0') || c == QLatin1Char(' '))
            c = QLatin1Char('#');
    return mask;
}

bool xfEditMaskControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    if (!createWindow(field, owner))
        return false;
    SetMaskPicture(BuildMask(field->Edit().m_editWord), QLatin1Char(' '));
    // Without a picture the field's length limits the input, with at least one character.
    if (GetMaskPicture().isEmpty())
        setMaxLength(qMax(1, int(field->Def().m_Length)));
    UpdateView();
    return true;
}

bool xfEditMaskControl::UpdateView()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return false;
    const QString value = field->GetValue();
    if (text() != value && GetData() != value) {
        // Blanks are loaded as zeros, so " 5/12" goes in as "05/12".
        QString data = value;
        data.replace(QLatin1Char(' '), QLatin1Char('0'));
        SetData(data);
    }
    // Cleared after the load, so that filling the window does not count as an edit to store.
    m_modified = 0;
    applyColors();
    return true;
}

void xfEditMaskControl::OnChange()
{
    m_modified = 1;
}

int xfEditMaskControl::StoreValueToModel()
{
    xfFieldModel* field = GetFieldModel();
    if (!field || !m_modified)
        return 0;
    // The fixed characters of the edit word stay in the value.
    const QString text = GetData();
    m_modified = 0;
    field->SetValue(text, true);
    field->SetChanged(1);
    return 1;
}

void xfEditMaskControl::ShowCalendar()
{
    if (!GetFieldModel())
        return;
    // The edit word's field takes no date from the calendar: a day picked
    // leaves the field as it is.
    xfOpenPopupCalendar(this, mapToGlobal(QPoint(0, height())), QDate(), [](QDate) {});
}
