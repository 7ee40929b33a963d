/*
 * Lays one style over another: the members whose bits are set in `other` replace this style's,
 * user attributes merge by id, and the two bit sets are joined, so repeated calls stack partial
 * styles with the last one winning.
 */
#include "subfile/grid/CellStyle.h"

void CellStyle::ApplyFrom(const CellStyle& other)
{
    const quint32 set = other.m_set;
    if (set & HasValue)
        m_value = other.m_value;
    if (set & HasControl)
        m_control = other.m_control;
    if (set & HasTextColor)
        m_textColor = other.m_textColor;
    if (set & HasInterior)
        m_interior = other.m_interior;
    if (set & HasFont)
        m_font = other.m_font;
    if (set & HasAlignment)
        m_alignment = other.m_alignment;
    if (set & HasWrap)
        m_wrap = other.m_wrap;
    if (set & HasReadOnly)
        m_readOnly = other.m_readOnly;
    if (set & HasEnabled)
        m_enabled = other.m_enabled;
    if (set & HasMask)
        m_mask = other.m_mask;
    if (set & HasChoices)
        m_choices = other.m_choices;
    if (set & HasTip)
        m_tip = other.m_tip;
    if (set & HasMaxLength)
        m_maxLength = other.m_maxLength;
    if (set & HasUserData)
        m_userData = other.m_userData;
    if (set & HasBorders)
        m_borders = other.m_borders;
    if (set & HasUserAttributes) {
        for (auto it = other.m_userAttributes.cbegin(); it != other.m_userAttributes.cend(); ++it)
            m_userAttributes.insert(it.key(), it.value());
    }
    // A plain colour laid on top drops the bit of an older brush. The old brush stays in
    // m_interiorBrush, so Has(HasInteriorBrush) must be asked before it is used.
    if (set & HasInteriorBrush)
        m_interiorBrush = other.m_interiorBrush;
    else if (set & HasInterior)
        m_set &= ~quint32(HasInteriorBrush);
    m_set |= set;
}
