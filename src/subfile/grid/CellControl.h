#pragma once

#include <QPixmap>

#include "subfile/grid/CellStyle.h"

#include <QString>

class QEvent;
class QLineEdit;
class QPainter;
class QRect;
class QStyleOptionViewItem;
class QWidget;
class GridView;

// One kind of cell: how it is painted and, when it takes input, the editor
// it opens. A grid registers one object per control id with its delegate;
// the composed CellStyle names the control of each cell.
class CellControl
{
public:
    virtual ~CellControl() = default;

    // Paints the cell's interior, value and grid lines into `rect`.
    virtual void Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
                      const QStyleOptionViewItem& option) const;
    // The editor of the cell, or null for a cell that takes no input.
    virtual QWidget* CreateEditor(QWidget* parent, const CellStyle& style) const;
    virtual void SetEditorValue(QWidget* editor, const CellStyle& style) const;
    virtual QString GetEditorValue(QWidget* editor) const;
    // A mouse or key event on a cell without an editor (a check box toggles
    // here); `value` receives the new value when it answers true.
    virtual bool HandleEvent(QEvent* event, const QRect& rect, const CellStyle& style, QString& value) const;
    // The text the cell shows (drawn and copied): its value here; false
    // when the value cannot be shown.
    virtual bool GetControlText(const CellStyle& style, QString& shown) const;
    // Text the kit sets into the cell (row, col) of `grid` (a paste): the
    // grid's store request here. False when the text is refused.
    virtual bool SetControlText(GridView& grid, int row, int col, const QString& text, const CellStyle& style) const;
    // True when the control's editor sorts out every key itself, Tab, Enter
    // and Esc included; otherwise the delegate commits on Tab and Enter and
    // reverts on Esc.
    virtual bool EditorTakesAllKeys() const { return false; }
    // A button or check box: the view is told when its event was handled.
    virtual bool IsButton() const { return false; }

    // The grid's own bitmap a value of the form "#BMP(name)" names (null for
    // any other value or an unknown name).
    static QPixmap KitBitmap(const QString& value);

protected:
    // A bitmap at the style's alignment inside `rect`, never larger.
    static void DrawBitmap(QPainter& painter, const QRect& rect, const CellStyle& style, const QPixmap& bitmap);
    // The common part of every control's painting: interior and grid lines.
    static void DrawBackground(QPainter& painter, const QRect& rect, const CellStyle& style,
                               const QStyleOptionViewItem& option);
    static void DrawText(QPainter& painter, const QRect& rect, const CellStyle& style, const QString& text);
};

// Static text (the kit's default control).
class CellStaticText : public CellControl
{
};

// A single-line editor.
class CellEdit : public CellControl
{
public:
    QWidget* CreateEditor(QWidget* parent, const CellStyle& style) const override;
    void SetEditorValue(QWidget* editor, const CellStyle& style) const override;
    QString GetEditorValue(QWidget* editor) const override;

protected:
    // The line edit a cell is typed into (controls with their own key
    // rules give a subclass).
    virtual QLineEdit* NewLineEdit(QWidget* parent) const;
    // The line edit's input mask of a style's mask.
    virtual QString InputMask(const CellStyle& style) const;
};

// The line-edit input mask of a kit mask: "#" is a digit that may stay
// empty, "&" any character, a separator that the line edit would read as a
// mask character is escaped, and the prompt character follows ";".
QString GridInputMask(const QString& kitMask);
// The text a kit mask shows for `value`: the value's characters in the
// mask's positions, the separators between them (a separator the value
// already holds is taken once). False when the value does not fit.
bool GridMaskedText(const QString& kitMask, const QString& value, QString& shown);

// The places of a kit mask's shown text, one character each, and the
// editing of them. A run of neighbouring input places is a group (the day,
// the month ...): deleting closes the gap inside its group, whose last
// places take the prompt; inserting pushes the group's characters on while
// its last place is free, and puts the character in place otherwise.
class GridMaskText
{
public:
    explicit GridMaskText(const QString& kitMask);

    int Size() const { return int(m_positions.size()); }
    QChar Prompt() const { return m_prompt; }
    bool IsEditable(int pos) const;
    // The first input place at or after `pos`, before `pos`; -1 for none.
    int NextEditable(int pos) const;
    int PreviousEditable(int pos) const;
    int FirstEditable() const { return NextEditable(0); }
    int LastEditable() const { return PreviousEditable(Size()); }
    // Whether place `pos` takes `c` (digits for "#", letters for "A" ...).
    bool Accepts(int pos, QChar c) const;
    // Whether every input place of `shown` holds a character it takes or
    // the prompt, and the separators are the mask's.
    bool Fits(const QString& shown) const;
    // `shown` with the input places of [from, to) deleted.
    QString Delete(const QString& shown, int from, int to) const;
    // `shown` with `c` at input place `pos`, inserted or overwriting.
    QString Put(const QString& shown, int pos, QChar c, bool insert) const;

private:
    // The input places from `pos` to the end of its group.
    int groupEnd(int pos) const;

    QString m_positions;
    QChar m_prompt;
};

// A position mask over a single-line editor (dates, one place per
// character). The cell shows its value through the mask.
class CellMaskEdit : public CellEdit
{
public:
    void Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
              const QStyleOptionViewItem& option) const override;

    // The value through the mask; false draws nothing.
    bool GetControlText(const CellStyle& style, QString& shown) const override;

protected:
    QString InputMask(const CellStyle& style) const override;
};

// A multi-line editor with a vertical scroll bar.
class CellEditWithScroll : public CellControl
{
public:
    QWidget* CreateEditor(QWidget* parent, const CellStyle& style) const override;
    void SetEditorValue(QWidget* editor, const CellStyle& style) const override;
    QString GetEditorValue(QWidget* editor) const override;
};

// A check box: the value is the checked value (user data, "1" without one)
// or anything else; a click or the space bar toggles it.
class CellCheckBox : public CellControl
{
public:
    bool IsButton() const override { return true; }
    void Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
              const QStyleOptionViewItem& option) const override;
    bool HandleEvent(QEvent* event, const QRect& rect, const CellStyle& style, QString& value) const override;
};

// A header cell: raised face, centred caption unless the style says else.
class CellHeader : public CellControl
{
public:
    void Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
              const QStyleOptionViewItem& option) const override;
};
