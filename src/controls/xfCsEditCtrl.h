#pragma once

#include "controls/xfCellEdit.h"
#include "controls/xfFieldViewport.h"

#include <QDate>

// An input field that shows one placeholder cell for every character
// position ('_' for a numeric field, '.' otherwise), for fields with an
// unconditioned column separator while the session asks for character-cell
// editing. Simpler than the edit control: no overwrite mode, automatic
// advance, Field Exit or value list.
class xfCsEditCtrl : public xfCellEdit, public xfFieldViewport
{
    Q_OBJECT
public:
    xfCsEditCtrl();
    ~xfCsEditCtrl() override;

    virtual bool UpdateView();
    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    int DoDataExchange(int save) override;
    int StoreValueToModel() override;
    int ValidateInput() override;
    QWidget* GetSelfWidget() override { return this; }
    void OnChange();
    // Search and put entries, the calendar of a numeric field of six or
    // eight digits, copy and paste.
    ContextMenuParts GetContextMenuParts() const override;
    bool OffersSearchCommands() const override { return true; }
    bool OffersCalendar() const override;
    // The calendar opens on the date the cells hold (DDMMYY or DDMMYYYY),
    // today when they hold none; the day picked fills the cells.
    void ShowCalendar() override;
    void OnCalendarDate(QDate date);
    static QDate CalendarStartDate(const QString& typed, int length);
    QString GetWindowText() const override { return FilledText(); }
    bool IsCurrent() const { return m_current; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyColors();

    bool m_userEditPending = false;
    bool m_current = false;
};
