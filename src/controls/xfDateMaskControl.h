#pragma once

#include "controls/xfMaskedEdit.h"

#include <QDate>

// A date field shown through a mask that follows its date format: the user
// types the digits, the separators stay in place. Output date fields
// (control types 2 and 52) show the same mask disabled.
class xfDateMaskControl : public xfMaskedEdit
{
    Q_OBJECT
public:
    xfDateMaskControl();
    ~xfDateMaskControl() override;

    bool UpdateView() override;
    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    // Shows a stored date text: the *BLANK value as an empty mask, the
    // stored separator as the field's.
    void SetDisplayText(const QString& text);
    bool IsBlankSpecialValue(const QString& text) const;
    int StoreValueToModel() override;
    int ValidateInput() override;
    void ShowViewport() override;
    // The calendar entry (no copy); the calendar opens on the field's date
    // and the day picked is written in the field's date format.
    ContextMenuParts GetContextMenuParts() const override;
    bool OffersCalendar() const override { return true; }
    void ShowCalendar() override;
    void OnCalendarDate(QDate date);
    // The date the masked data holds, invalid when it holds none.
    QDate CalendarStartDate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
