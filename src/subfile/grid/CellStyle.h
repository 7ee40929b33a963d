#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>

// Control ids of the cell controls the kit itself provides. Grids register
// their own controls under ids of their own (10004 and up for subfiles).
namespace GridControlId {
constexpr int StaticText = 52513;
constexpr int Edit = 52520;
constexpr int EditWithScroll = 52521;
constexpr int CheckBox3D = 52523;
constexpr int Header = 52530;
} // namespace GridControlId

// User attributes of the kit's styles (values kept by id in a style).
namespace GridUserAttribute {
// The text colour of a cell whose value is a negative number (a QColor).
constexpr int NegativeNumberColor = 52797;
} // namespace GridUserAttribute

// Everything one cell needs to be painted and edited: its value, control,
// colours, font, alignment and edit rules. The grid's owner composes one
// for each request; a style may also be partial (a base style, a style of a
// range), in which case only the members whose bit is set count and
// ApplyFrom copies just those.
class CellStyle
{
public:
    enum Member : quint32 {
        HasValue = 1u << 0,
        HasControl = 1u << 1,
        HasTextColor = 1u << 2,
        HasInterior = 1u << 3,
        HasFont = 1u << 4,
        HasAlignment = 1u << 5,
        HasWrap = 1u << 6,
        HasReadOnly = 1u << 7,
        HasEnabled = 1u << 8,
        HasMask = 1u << 9,
        HasChoices = 1u << 10,
        HasTip = 1u << 11,
        HasMaxLength = 1u << 12,
        HasUserData = 1u << 13,
        HasBorders = 1u << 14,
        HasInteriorBrush = 1u << 15,
        HasUserAttributes = 1u << 16,
    };

    CellStyle& SetValue(const QString& value)
    {
        m_value = value;
        m_set |= HasValue;
        return *this;
    }
    CellStyle& SetControl(int id)
    {
        m_control = id;
        m_set |= HasControl;
        return *this;
    }
    CellStyle& SetTextColor(const QColor& colour)
    {
        m_textColor = colour;
        m_set |= HasTextColor;
        return *this;
    }
    CellStyle& SetInterior(const QColor& colour)
    {
        m_interior = colour;
        m_set = (m_set | HasInterior) & ~quint32(HasInteriorBrush);
        return *this;
    }
    CellStyle& SetFont(const QFont& font)
    {
        m_font = font;
        m_set |= HasFont;
        return *this;
    }
    CellStyle& SetAlignment(Qt::Alignment alignment)
    {
        m_alignment = alignment;
        m_set |= HasAlignment;
        return *this;
    }
    CellStyle& SetHorizontalAlignment(Qt::Alignment horizontal)
    {
        return SetAlignment((m_alignment & ~Qt::AlignHorizontal_Mask) | (horizontal & Qt::AlignHorizontal_Mask));
    }
    CellStyle& SetVerticalAlignment(Qt::Alignment vertical)
    {
        return SetAlignment((m_alignment & ~Qt::AlignVertical_Mask) | (vertical & Qt::AlignVertical_Mask));
    }
    CellStyle& SetWrapText(bool on)
    {
        m_wrap = on;
        m_set |= HasWrap;
        return *this;
    }
    CellStyle& SetReadOnly(bool on)
    {
        m_readOnly = on;
        m_set |= HasReadOnly;
        return *this;
    }
    CellStyle& SetEnabled(bool on)
    {
        m_enabled = on;
        m_set |= HasEnabled;
        return *this;
    }
    CellStyle& SetMask(const QString& mask)
    {
        m_mask = mask;
        m_set |= HasMask;
        return *this;
    }
    CellStyle& SetChoices(const QStringList& choices)
    {
        m_choices = choices;
        m_set |= HasChoices;
        return *this;
    }
    CellStyle& SetTip(const QString& tip)
    {
        m_tip = tip;
        m_set |= HasTip;
        return *this;
    }
    CellStyle& SetMaxLength(int length)
    {
        m_maxLength = length;
        m_set |= HasMaxLength;
        return *this;
    }
    // Control-specific data (an image name, a check box's checked value ...).
    CellStyle& SetUserData(const QVariant& data)
    {
        m_userData = data;
        m_set |= HasUserData;
        return *this;
    }
    // Grid lines drawn by the cell: right and bottom (the default), none.
    CellStyle& SetBorders(bool on)
    {
        m_borders = on;
        m_set |= HasBorders;
        return *this;
    }

    // A brush painted over the interior instead of its colour (a gradient
    // whose coordinates are relative to the cell's rectangle); a plain
    // colour set afterwards takes its place again.
    CellStyle& SetInteriorBrush(const QBrush& brush)
    {
        m_interiorBrush = brush;
        m_set |= HasInteriorBrush;
        return *this;
    }

    // A user attribute of the kit (GridUserAttribute), kept by id; styles
    // applied over this one add theirs and replace those of the same id.
    CellStyle& SetUserAttribute(int id, const QVariant& value)
    {
        m_userAttributes.insert(id, value);
        m_set |= HasUserAttributes;
        return *this;
    }
    QVariant GetUserAttribute(int id) const { return m_userAttributes.value(id); }
    bool HasUserAttribute(int id) const { return m_userAttributes.contains(id); }

    // Copies the members set in `other` over this style's.
    void ApplyFrom(const CellStyle& other);
    bool Has(Member member) const { return (m_set & member) != 0; }
    quint32 SetMembers() const { return m_set; }
    void Clear() { *this = CellStyle(); }

    const QString& GetValue() const { return m_value; }
    int GetControl() const { return m_control; }
    const QColor& GetTextColor() const { return m_textColor; }
    const QColor& GetInterior() const { return m_interior; }
    const QFont& GetFont() const { return m_font; }
    Qt::Alignment GetAlignment() const { return m_alignment; }
    bool GetWrapText() const { return m_wrap; }
    bool GetReadOnly() const { return m_readOnly; }
    bool GetEnabled() const { return m_enabled; }
    const QString& GetMask() const { return m_mask; }
    const QStringList& GetChoices() const { return m_choices; }
    const QString& GetTip() const { return m_tip; }
    int GetMaxLength() const { return m_maxLength; }
    const QVariant& GetUserData() const { return m_userData; }
    bool GetBorders() const { return m_borders; }
    const QBrush& GetInteriorBrush() const { return m_interiorBrush; }

private:
    quint32 m_set = 0;
    QString m_value;
    int m_control = GridControlId::StaticText;
    QColor m_textColor;
    QColor m_interior;
    QFont m_font;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_wrap = false;
    bool m_readOnly = true;
    bool m_enabled = true;
    QString m_mask;
    QStringList m_choices;
    QString m_tip;
    int m_maxLength = 0;
    QVariant m_userData;
    bool m_borders = true;
    QBrush m_interiorBrush;
    QMap<int, QVariant> m_userAttributes;
};

Q_DECLARE_METATYPE(CellStyle)
