#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class xfEditControl;
class xfFieldModel;

// The drop-down of a field's valid values that covers an input field while
// it is entered. The drop-down calls its owner edit back: a typed
// character through FindValueListItem, a selection change through
// OnValueListSelect, the loss of its focus through CloseValueList.
class xfValueListWindow
{
public:
    virtual ~xfValueListWindow() = default;
    virtual QWidget* GetWindow() = 0;
    virtual int GetCurSel() const = 0;
    virtual void SetCurSel(int index) = 0;
    virtual int FindStringExact(const QString& text) const = 0;
    virtual QString GetItemText(int index) const = 0;
    virtual int GetCount() const = 0;
};

// What the input controls reach of work that is not theirs: spoken output,
// the value-list drop-down, the main frame's status text. Each does the
// quiet thing until its work installs its own.
class xfFieldControlServices
{
public:
    virtual ~xfFieldControlServices() = default;
    // Speaks one typed character of a field.
    virtual void SpeakCharacter(QChar character, xfFieldModel* field)
    {
        (void)character;
        (void)field;
    }
    // Speaks the contents of the field that took the focus.
    virtual void SpeakFieldContents(const QString& text, xfFieldModel* field)
    {
        (void)text;
        (void)field;
    }
    // A drop-down of `entries` for `owner`, placed over it; none: no
    // drop-down opens and the field is typed into.
    virtual std::unique_ptr<xfValueListWindow> CreateValueList(xfEditControl& owner, const QStringList& entries)
    {
        (void)owner;
        (void)entries;
        return nullptr;
    }
    // An input field took the focus: the main frame's pending status text
    // is emptied.
    virtual void ClearPendingStatusText() {}
};

xfFieldControlServices& xfGetFieldControlServices();
// Installs `services` (not owned; null restores the quiet defaults).
void xfSetFieldControlServices(xfFieldControlServices* services);

// Spoken output of a field. A field that is not displayed is never spoken:
// neither a typed character nor its text reaches the speech.
void xfSpeakCharacter(QChar character, xfFieldModel* field);
void xfSpeakFieldContents(const QString& text, xfFieldModel* field);
// The text a field is spoken as: its text, else "0" for an empty numeric
// field and "NULL" for any other empty field.
QString xfSpokenFieldText(const QString& text, const xfFieldModel& field);
