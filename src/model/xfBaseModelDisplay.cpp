// Display attributes of the model base: DSPATR rules, colours, cursor
// conditions, the host's 5250 attribute bytes and the "&" reference form.
#include "model/xfBaseModel.h"

#include "model/xfInd99Model.h"
#include "model/xfModelServices.h"

namespace {

// Flag keywords in the order they are searched, with their bit numbers.
struct Keyword
{
    const char* text;
    int bit;
};
constexpr Keyword kFlagKeywords[] = {
    {"BL", 0}, {"CS", 1}, {"HI", 2}, {"ND", 3}, {"PC", 4}, {"RI", 5}, {"UL", 6},
    {"MDT", 7}, {"OID", 8}, {"PR", 9}, {"SP", 10}, {"FIT", 11}, {"TN", 12},
};
// The position is both bit number and condition slot: RED at index 3 gives colour bit 8 and slot
// 3, so reordering changes both.
constexpr const char* kColourKeywords[] = {"BLU", "GRN", "PNK", "RED", "TRQ", "YLW"};

// Counts the shifts down to the highest set bit, for use as a condition slot: 8 takes three and
// gives 3. Pass a single bit; a combined mask yields only its top bit, and 0 gives 0 just as 1
// does.
int bitIndex(quint32 value)
{
    int i = 0;
    while (value > 1) {
        value >>= 1;
        ++i;
    }
    return i;
}

// One entry of a 5250 attribute-byte table: colour bit and flags.
struct ByteEffect
{
    quint32 colour;
    quint32 flags;
};

} // namespace

// Makes `condition` the flag's only condition: a later call replaces the stored one, and an empty
// text makes the flag unconditional.
void xfBaseModel::setFlag(quint32 flag, const QString& condition)
{
    m_dspFlags |= flag;
    // With old and new condition both empty nothing is written, so the list can stay a shared
    // blank one.
    if (!condition.isEmpty() || !m_flagConditions[bitIndex(flag)].isEmpty())
        m_flagConditions.write(bitIndex(flag)) = condition;
}

void xfBaseModel::SetDisplayFlag(quint32 flag, bool on)
{
    if (!on) {
        m_dspFlags &= ~flag;
        return;
    }
    m_dspFlags |= flag;
    const int index = bitIndex(flag);
    if (index >= 0 && index < m_flagConditions.size() && !m_flagConditions[index].isEmpty())
        m_flagConditions.write(index) = QString();
}

void xfBaseModel::setColour(quint32 bit, const QString& condition)
{
    m_colourBits |= bit;
    OwnedW().m_colourConditions[bitIndex(bit)] = condition;
}

void xfBaseModel::clearDisplayState()
{
    m_dspFlags = 0;
    m_colourBits = 0;
    // Emptied as shared blank lists: the cells of subfile rows whose answer
    // gives display attributes keep no lists of their own for that.
    m_flagConditions.clear();
    if (ownedParts())
        ownedParts()->m_colourConditions = blankConditions(6);
    // IsDisplayed() only ever lowers this value, so without the reset a model hidden by earlier
    // attributes would stay hidden.
    m_displayed = 1;
}

bool xfBaseModel::conditionHolds(const QString& condition) const
{
    return condition.isEmpty() || GetConditionIndicators().EvaluateCondition(condition);
}

// Adds one rule's flags to those already set. The first rule to set a flag wins: a later one with
// the same keyword is skipped together with its condition.
void xfBaseModel::applyDspatrRule(const xfAttribute& attribute)
{
    QString condition, value, event;
    attribute.SplitRule(condition, value, event);
    if (attribute.m_identifier == 2184)
        setFlag(DspHiddenByRef, condition);
    for (const Keyword& k : kFlagKeywords) {
        const quint32 flag = 1u << k.bit;
        if (!value.contains(QLatin1String(k.text)) || (m_dspFlags & flag))
            continue;
        setFlag(flag, condition);
        // These marks outlive clearDisplayState(), so SetDisplayAttributes() can put ND and PR
        // back after decoding host bytes.
        if (attribute.m_sequence >= 5000) {
            if (flag == DspND)
                m_ndByReference = 1;
            else if (flag == DspPR)
                m_prByReference = 1;
        }
    }
    // The D must open the value or follow a space, so "HI ND" sets the HI and ND bits but not
    // DspNotShown.
    if ((value.startsWith(QLatin1Char('D')) || value.contains(QStringLiteral(" D")))
        && !(m_dspFlags & DspNotShown))
        setFlag(DspNotShown, condition);
}

// Takes ownership in every case. A reference is always stored; another rule is stored only with
// `append` and is otherwise destroyed on return.
void xfBaseModel::AddReferenceAttribute(std::unique_ptr<xfAttribute> attribute, bool append)
{
    if (!attribute)
        return;
    QString condition, value, event;
    attribute->SplitRule(condition, value, event);
    // References must not reach the keyword search, which matches substrings: "&PRICE" would set
    // both PR and RI.
    if (value.startsWith(QLatin1Char('&'))) {
        AddReferenceDisplayAttribute(*attribute);
        OwnedW().m_attributes.Add(std::move(attribute));
        return;
    }
    applyDspatrRule(*attribute);
    if (append)
        OwnedW().m_attributes.Add(std::move(attribute));
}

void xfBaseModel::SetColourAttribute(const xfAttribute& attribute)
{
    QString condition, value, event;
    attribute.SplitRule(condition, value, event);
    for (int i = 0; i < 6; ++i)
        if (value == QLatin1String(kColourKeywords[i])) {
            setColour(1u << i, condition);
            return;
        }
}

// Records which kind of cursor rule is present and merges the conditions of repeated rules of that
// kind; other identifiers are ignored.
void xfBaseModel::SetCursorCondition(xfAttribute& attribute)
{
    QString condition, value, event;
    attribute.SplitRule(condition, value, event);
    int bit = 0;
    int slot = 0;
    switch (attribute.m_identifier) {
    // Slots do not follow bitIndex() here: bit 1 uses slot 1 and bit 2 uses slot 0.
    // GetCursorPriority() repeats the pairing, so change both together.
    case 2052: bit = 1; slot = 1; break;
    case 2053: bit = 2; slot = 0; break;
    case 2054: bit = 4; slot = 2; break;
    default: return;
    }
    m_cursorFlags |= quint32(bit);
    QString& stored = OwnedW().m_cursorConditions[slot];
    stored = stored.isEmpty() ? condition : xfInd99Model::CombineConditions(stored, condition);
    if (xfGetModelServices().IsCursorHighlight() && m_kind == FieldModel && GetControlType() != 2
        && (attribute.m_identifier == 2052 || attribute.m_identifier == 2053)) {
        m_dspFlags |= DspRI;
        m_flagConditions.write(bitIndex(DspRI)) = stored;
    }
}

// Replaces the display state with one decoded from four hex digits: "2101" gives green with DspRI
// from 21 and DspPR from 01. Text of another length only clears the stored text and leaves the
// flags as they are.
void xfBaseModel::SetDisplayAttributes(const QString& text)
{
    if (text.size() != 4) {
        if (m_shownParts)
            m_shownParts->m_attributeText.clear();
        return;
    }
    ShownW().m_attributeText = text;
    const QString upper = text.toUpper();
    // Saved before the clearing, because neither byte decoder can set DspMDT again.
    const bool mdt = m_dspFlags & DspMDT;
    clearDisplayState();
    m_protected = 0;
    ApplyAttributeByte(upper.left(2));
    ApplyExtendedAttributeByte(upper.right(2));
    if (mdt)
        m_dspFlags |= DspMDT;
    // Set without a condition, and clearDisplayState() has blanked the slots, so ND and PR return
    // unconditionally.
    if (m_ndByReference)
        m_dspFlags |= DspND;
    if (m_prByReference)
        m_dspFlags |= DspPR;
}

// Expects upper case, as "2a" would match no entry. An unlisted code changes nothing, and colour 0
// leaves the colour unset.
void xfBaseModel::ApplyAttributeByte(const QString& text)
{
    // 27, 2F, 37 and 3F are the non-display bytes of the 5250 data stream.
    struct Entry
    {
        const char* text;
        ByteEffect effect;
    };
    static const Entry table[] = {
        {"00", {0, DspNotShown}},
        {"20", {ColGreen, 0}}, {"21", {ColGreen, DspRI}}, {"22", {0, DspHI}}, {"23", {0, DspRI}},
        {"24", {ColGreen, DspUL}}, {"25", {ColGreen, DspUL | DspRI}}, {"26", {0, DspUL}}, {"27", {0, DspND}},
        {"28", {ColRed, 0}}, {"29", {ColRed, DspRI}}, {"2A", {ColRed, DspBL}}, {"2B", {ColRed, DspRI | DspBL}},
        {"2C", {ColRed, DspUL}}, {"2D", {ColRed, DspUL | DspRI}}, {"2E", {ColRed, DspUL | DspBL}},
        {"2F", {0, DspND}},
        {"30", {ColTurquoise, 0}}, {"31", {ColTurquoise, DspRI}}, {"32", {ColYellow, 0}},
        {"33", {ColYellow, DspRI}}, {"34", {ColTurquoise, DspUL}}, {"35", {ColTurquoise, DspUL | DspRI}},
        {"36", {ColYellow, DspUL}}, {"37", {0, DspND}},
        {"38", {ColPink, 0}}, {"39", {ColPink, DspRI}}, {"3A", {ColBlue, 0}}, {"3B", {ColBlue, DspRI}},
        {"3C", {ColPink, DspUL}}, {"3D", {ColPink, DspUL | DspRI}}, {"3E", {ColBlue, DspUL}},
        {"3F", {0, DspND}},
    };
    for (const Entry& e : table) {
        if (text != QLatin1String(e.text))
            continue;
        if (e.effect.colour)
            setColour(e.effect.colour, QString());
        // Each bit is set on its own because setFlag() files the condition under one slot: 2D
        // makes two calls, for DspUL and DspRI.
        for (quint32 bit = 1; bit <= DspHiddenByRef; bit <<= 1)
            if (e.effect.flags & bit)
                setFlag(bit, QString());
        return;
    }
}

void xfBaseModel::ApplyExtendedAttributeByte(const QString& text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    // Only the lowest bit counts: 03 protects, 02 does not, and text that is not hex is ignored.
    if (ok && (value & 1))
        setFlag(DspPR, QString());
}

// Needs at least two characters; both callers check for exactly two. The first picks the table and
// protection, the second the entry: "B4" sets DspPR, then turquoise with DspUL and DspCS.
void xfBaseModel::decodeReferenceValue(const QString& value, const QString& condition)
{
    const QChar f = value.at(0);
    const QChar s = value.at(1);
    if (f == QLatin1Char('A') || f == QLatin1Char('B'))
        setFlag(DspPR, condition);
    static const QString order = QStringLiteral("0123456789ABCDEF");
    const qsizetype index = order.indexOf(s);
    if (index < 0)
        return;
    if (s == QLatin1Char('7') || s == QLatin1Char('F')) {
        if (f == QLatin1Char('2') || f == QLatin1Char('A') || f == QLatin1Char('3') || f == QLatin1Char('B')) {
            setFlag(DspHiddenByRef, condition);
            setFlag(DspND, condition);
        }
        return;
    }
    // Index by the second character (7 and F are handled above).
    static const ByteEffect plain[16] = {
        {ColGreen, 0}, {ColGreen, DspRI}, {0, 0}, {0, DspRI},
        {ColGreen, DspUL}, {ColGreen, DspUL | DspRI}, {0, DspUL}, {0, 0},
        {ColRed, 0}, {ColRed, DspRI}, {ColRed, DspHI}, {ColRed, DspHI | DspRI},
        {ColRed, DspUL}, {ColRed, DspUL | DspRI}, {ColRed, DspUL | DspBL}, {0, 0},
    };
    static const ByteEffect separated[16] = {
        {ColTurquoise, DspCS}, {ColTurquoise, DspCS | DspRI}, {ColYellow, DspCS}, {0, DspRI | DspCS},
        {ColTurquoise, DspUL | DspCS}, {ColTurquoise, DspUL | DspRI | DspCS}, {ColYellow, DspUL | DspCS}, {0, 0},
        {ColPink, 0}, {ColPink, DspRI}, {ColBlue, 0}, {ColBlue, DspRI},
        {ColPink, DspUL}, {ColPink, DspUL | DspRI}, {ColBlue, DspUL}, {0, 0},
    };
    const ByteEffect* table = nullptr;
    if (f == QLatin1Char('2') || f == QLatin1Char('A'))
        table = plain;
    else if (f == QLatin1Char('3') || f == QLatin1Char('B'))
        table = separated;
    if (!table)
        return;
    const ByteEffect& e = table[index];
    if (e.colour)
        setColour(e.colour, condition);
    for (quint32 bit = 1; bit <= DspHiddenByRef; bit <<= 1)
        if (e.flags & bit)
            setFlag(bit, condition);
}

// Acts only while the owner's format is in the answer. The state is rebuilt from nothing: clear,
// reapply the model's own rules, then decode the two-character value of the field named after the
// "&".
void xfBaseModel::AddReferenceDisplayAttribute(const xfAttribute& attribute)
{
    xfModelServices& services = xfGetModelServices();
    services.Trace(QStringLiteral("xfBaseModel::AddReferenceDisplayAttribute()"));
    if (m_owner && m_owner->IsFormatInAnswer()) {
        clearDisplayState();
        // Re-apply the model's own DSPATR rules that are not references.
        auto reapply = [this](const xfAttribute* rule) {
            QString c, v, e;
            rule->SplitRule(c, v, e);
            if (!v.startsWith(QLatin1Char('&')))
                applyDspatrRule(*rule);
        };
        for (int id : {2184, 2210, 2211})
            if (const xfAttribute* rule = FindAttribute(id))
                reapply(rule);
        for (const auto& rule : Owned().m_attributes)
            if (rule->m_identifier == 2041)
                reapply(rule.get());

        QString condition, value, event;
        attribute.SplitRule(condition, value, event);
        const QString fieldName = value.mid(1);
        // Decoded last, so that setFlag() replaces the conditions left by the model's own rules. A
        // missing field or a value of another length leaves just those rules in force.
        if (xfBaseModel* field = m_owner->FindFieldByFormatAndName(m_owner->GetModelName(), fieldName, true)) {
            const QString text = field->GetValueText().toUpper();
            if (text.size() == 2)
                decodeReferenceValue(text, condition);
        }
    }
    services.Trace(QStringLiteral("xfBaseModel::AddReferenceDisplayAttribute(END)"));
}

quint32 xfBaseModel::ReferenceDisplayFlags(const QString& code)
{
    if (code.size() != 2)
        return 0;
    // A scratch model collects the flags, so no real one changes; colours are dropped. "b0"
    // returns DspPR and DspCS.
    xfBaseModel probe;
    probe.decodeReferenceValue(code.toUpper(), QString());
    return probe.m_dspFlags;
}

int xfBaseModel::IsProtected()
{
    m_protected = 0;
    if ((m_dspFlags & DspPR) && conditionHolds(m_flagConditions[bitIndex(DspPR)]))
        m_protected = 1;
    return m_protected;
}

// Unlike IsProtected(), which starts again on each call, this starts from the stored value: once
// 0, it stays 0 here even if the condition stops holding. DspHiddenByRef hides without any
// condition being evaluated.
int xfBaseModel::IsDisplayed()
{
    if (m_dspFlags & DspHiddenByRef)
        m_displayed = 0;
    if (m_displayed && (m_dspFlags & DspND) && conditionHolds(m_flagConditions[bitIndex(DspND)]))
        m_displayed = 0;
    if (m_displayed && (m_dspFlags & DspNotShown) && conditionHolds(m_flagConditions[bitIndex(DspNotShown)]))
        m_displayed = 0;
    return m_displayed;
}

// Answers 3 for a cursor rule that holds, 1 for DspPC alone and 0 for neither. Rules 2052 and 2053
// count only with a condition; 2054 also counts without one.
int xfBaseModel::GetCursorPriority()
{
    m_cursorPriority = 0;
    const xfInd99Model& indicators = GetConditionIndicators();
    auto nonEmptyTrue = [&](const QString& c) { return !c.isEmpty() && indicators.EvaluateCondition(c); };
    const QStringList& cursorConditions = Owned().m_cursorConditions;
    if ((m_cursorFlags & 1) && nonEmptyTrue(cursorConditions[1]))
        m_cursorPriority = 3;
    else if ((m_cursorFlags & 2) && nonEmptyTrue(cursorConditions[0]))
        m_cursorPriority = 3;
    else if ((m_cursorFlags & 4) && conditionHolds(cursorConditions[2]))
        m_cursorPriority = 3;
    if (m_cursorPriority == 0 && (m_dspFlags & DspPC) && conditionHolds(m_flagConditions[bitIndex(DspPC)]))
        m_cursorPriority = 1;
    return m_cursorPriority;
}
