#pragma once

#include "controls/xfMaskedEdit.h"

// The input field of control type 24: a mask built from the field's edit
// word, so that the edit word's fixed characters stay in place while the
// digits are typed.
class xfEditMaskControl : public xfMaskedEdit
{
    Q_OBJECT
public:
    xfEditMaskControl();
    ~xfEditMaskControl() override;

    bool UpdateView() override;
    // Each '0' and each blank of the edit word is a digit position ('#');
    // every other character stays as a fixed character.
    static QString BuildMask(const QString& editWord);
    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    int StoreValueToModel() override;
    // The calendar opens on today and writes nothing into the field.
    bool OffersCalendar() const override { return true; }
    void ShowCalendar() override;

protected:
    // Every change sets modified; a load clears it after setting the data.
    void OnChange() override;
};
