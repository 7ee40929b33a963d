#pragma once

#include "controls/xfFieldViewport.h"

#include <QPlainTextEdit>

// A field shown as a multi-line text box: control type 45 takes input,
// type 48 is read-only. It loads, stores and colours the value as the edit
// control does, moves to the next field when an input box is full (a line
// break counts two characters, as the host counts it) and masks the text of
// a field whose non-display flag always holds.
class xfMultilineEditControl : public QPlainTextEdit, public xfFieldViewport
{
    Q_OBJECT
public:
    xfMultilineEditControl();
    ~xfMultilineEditControl() override;

    virtual bool UpdateView();
    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    int DoDataExchange(int save) override;
    int StoreValueToModel() override;
    QWidget* GetSelfWidget() override { return this; }
    // Calendar and calculator entries of a numeric field (their work is
    // the edit control's), no copy; the menu opens at the click.
    ContextMenuParts GetContextMenuParts() const override;
    void OnChange();

    // The length of a text as the field counts it: each line break is two.
    static int CountedLength(const QString& text);
    int GetTextLimit() const { return m_limit; }
    bool IsPasswordStyle() const { return m_password; }
    bool HasStaticEdge() const { return m_edge; }

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyColors();
    // Room left for typed text (the selection being replaced counts as free).
    int roomLeft() const;

    bool m_userEditPending = false;
    bool m_noAdvanceYet = true;
    bool m_password = false;
    bool m_edge = false;
    int m_limit = 0;
};
