#pragma once

#include "controls/xfStaticControl.h"

// An output field or a constant of a format: the field's text (or a system
// value of the last answer) on one line, left-aligned and centred
// vertically, in the colours of its display attributes, with an optional
// sunken edge for output fields and the corner marks of fields that carry
// host commands, attachments or further information.
class xfStaticTextControl : public xfStaticControl
{
    Q_OBJECT
public:
    // A constant of the format (fixed text), not an output field.
    static bool IsConstant(const xfFieldModel& field);
    // Window styles the display file gives a static text, as the host keeps
    // them in the field model.
    static constexpr quint32 kClipSiblings = 0x04000000u;
    static constexpr quint32 kCenterImage = 0x00000200u;
    static constexpr quint32 kLeftNoWordWrap = 0x0000000Cu;
    static constexpr quint32 kStaticEdge = 0x00020000u;

    xfStaticTextControl();
    ~xfStaticTextControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    int UpdateView() override;
    // Nonzero when the field has the display attribute named by `keyword`
    // ("HI", "RI", "CS", "BL", "UL"; exact case) under its format's
    // indicators.
    int HasDisplayAttribute(const QString& keyword) const;
    int OnLButtonUp(int x, int y) override;
    // The text and background colours (0x00BBGGRR) the field is drawn in;
    // false without a model (the widget's own colours apply).
    bool ComputeColors(quint32& text, quint32& back) const;
    bool HasEdge() const { return m_edge; }
    bool HasDrawnFrame() const { return m_drawnFrame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();

    bool m_drawnFrame = false;
    bool m_edge = false;
};
