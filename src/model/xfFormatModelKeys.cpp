// Function keys, indicators, end key, function-key titles and icons, and
// the format-level attributes that a record format keeps in members.
#include "model/xfFormatModel.h"

#include "model/xfAttribute.h"
#include "model/xfField.h"
#include "model/xfFieldModel.h"
#include "model/xfKeyAttributes.h"

#include <Qt>

#include <memory>

namespace {

// Turns attribute rules and key texts into the members a record format keeps, and answers
// questions about them. ApplyAttributeText cuts a text into "id=rule" pieces and hands each to
// AddAttribute, which stores the known ids in members and leaves the others to the base class.
// Conditions kept this way are evaluated later against the format's indicators by the Test
// methods. Function key flags and indicator marks also reach the parent format, while links and
// titles act on fields that must already be in the tree.
QString trimRight(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString trimLeft(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// A rule counts as set with a number, a text or both. DeleteContents resets the numbers to -1, so
// an untouched condition is unset.
bool conditionIsSet(int number, const QString& text)
{
    return number > 0 || !text.isEmpty();
}

// Where the next "id=" assignment of an attribute text begins: the ";"
// that ends the current rule, followed (after blanks) by digits and "=".
// -1 when the rule runs to the end. A rule whose own text holds "=" stays
// whole, and two assignments without a ";" between them are one rule.
qsizetype nextAssignment(const QString& text, qsizetype from)
{
    for (qsizetype i = text.indexOf(QLatin1Char(';'), from); i >= 0; i = text.indexOf(QLatin1Char(';'), i + 1)) {
        qsizetype j = i + 1;
        while (j < text.size() && text.at(j) == QLatin1Char(' '))
            ++j;
        const qsizetype digits = j;
        while (j < text.size() && text.at(j).isDigit())
            ++j;
        // At least one digit must stand before the "=". In "605=3;2138=1" the ";" at index 5 ends
        // the first rule, while in "605=a;b=1" the ";" belongs to the rule.
        if (j > digits && j < text.size() && text.at(j) == QLatin1Char('='))
            return i;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
// Format attributes

int xfFormatModel::AddAttribute(std::unique_ptr<xfAttribute> attribute)
{
    if (!attribute)
        return 0;
    // "N" asks for no format name at all, while an empty one is filled with the owner's name. The
    // two must be told apart before the "N" is cleared.
    if (attribute->m_format == QLatin1String("N")) {
        attribute->m_format.clear();
    } else if (attribute->m_format.isEmpty()) {
        if (const xfFormatModel* owner = dynamic_cast<const xfFormatModel*>(GetOwnerModel()))
            attribute->m_format = owner->m_Name;
    }
    if (attribute->m_object.isEmpty())
        attribute->m_object = m_Name;

    const int id = attribute->m_identifier;
    QString condition, value, event;
    // The cases that return here keep only values read from the rule. The attribute is then
    // destroyed and never reaches the base class; an id not handled here or as a key icon is
    // passed on whole.
    switch (id) {
    case 605:
        attribute->SplitRule(condition, value, event);
        m_attribute605 = int(xfWideToInt(value));
        return 1;
    case 2034: {
        attribute->SplitRule(condition, value, event);
        // The value holds two names parted by blanks: "AAA  BBB" gives "AAA" and "BBB". A value
        // with no blank, or one that starts with a blank, leaves the pair as it was. The fields
        // themselves are looked up later by ResolveFieldPair.
        const qsizetype blank = value.indexOf(QLatin1Char(' '));
        if (blank > 0) {
            m_fieldPairWord = 1;
            m_fieldPairTexts[0] = trimRight(value.left(blank));
            m_fieldPairTexts[1] = trimLeft(value.mid(blank + 1));
            m_fieldPairTexts[2] = condition;
        }
        return 1;
    }
    // Both ids write the same two members, so the one added last wins. The same holds for the pair
    // of ids below.
    case 2105:
    case 2123:
        attribute->SplitRule(condition, value, event);
        m_displayConditionIndicator = int(xfWideToInt(value));
        m_displayCondition = condition;
        return 1;
    case 2106:
    case 2122:
        attribute->SplitRule(condition, value, event);
        m_controlConditionIndicator = int(xfWideToInt(value));
        m_controlCondition = condition;
        return 1;
    case 2133:
        attribute->SplitRule(condition, value, event);
        // The prefixed name is what ApplyAttributeText looks up for a type-4 format and what
        // CheckSubfileName compares with a subfile's name.
        m_recordName = QStringLiteral("QV") + value;
        return 1;
    case 2138:
        m_attribute2138 = 1;
        return 1;
    case 9001:
        m_attribute9001 = 1;
        return 1;
    default:
        break;
    }
    // Id 8020 is left out of the icon range and goes to the base class like an ordinary attribute.
    if (id >= 8000 && id <= 8024 && id != 8020) {
        SetKeyIcon(*attribute);
        return 1;
    }
    return xfBaseModel::AddAttribute(std::move(attribute));
}

void xfFormatModel::SetKeyIcon(const xfAttribute& attribute)
{
    const int slot = attribute.m_identifier - 8000;
    if (slot < 0 || slot >= kIconSlots)
        return;
    QString condition, value, event;
    attribute.SplitRule(condition, value, event);
    QString path;
    // These defaults go into the resolver by reference and stay in force for whatever it leaves
    // alone. A size of zero or less is put back to 16 afterwards.
    int size = 16;
    int flag = 1;
    xfResolveResourcePath(value, path, size, flag);
    if (size <= 0)
        size = 16;
    // Slot 25 has a size and a flag but no text entry.
    SetFunctionKeyIconText(slot, path);
    SetFunctionKeyIconSize(slot, size);
    SetFunctionKeyIconFlag(slot, flag);
}

bool xfFormatModel::GetKeyIcon(int slot, QString& text, int& size, int& flag) const
{
    if (slot < 0 || slot >= kIconSlots)
        return false;
    // Slot 25 answers its size and flag with an empty text.
    text = GetFunctionKeyIconText(slot);
    size = GetFunctionKeyIconSize(slot);
    flag = GetFunctionKeyIconFlag(slot);
    return !text.isEmpty();
}

void xfFormatModel::ApplyAttributeText(const QString& text)
{
    xfFormatModel* target = this;
    if (m_Type == 4) {
        // A type-4 format hands its text to the format its record name
        // names; that format applies it as its own (a subfile reads its
        // sort, grouping and totals from it), never passing it on again.
        xfFormatModel* parent = GetParentFormat();
        target = parent ? parent->FindFormat(m_recordName) : FindFormat(m_recordName);
        if (!target)
            return;
        // A target that is itself of type 4 is not called again: the loop below adds the
        // attributes to it directly. Two type-4 formats that name each other therefore cannot
        // recurse without end.
        if (target != this && target->m_Type != 4) {
            target->ApplyAttributeText(text);
            return;
        }
    }
    QString rest = text;
    // Each round either unwraps a quoted list or takes one assignment off the front, so the text
    // gets shorter every time. The guard only bounds the number of rounds.
    for (int guard = 0; guard < 10000; ++guard) {
        const qsizetype eq = rest.indexOf(QLatin1Char('='));
        if (eq < 0)
            break;
        const int id = int(xfWideToInt(rest.left(eq)));
        if (id == 0) {
            // The whole text is one quoted rule whose value holds the list.
            xfAttribute whole(0, rest);
            QString condition, value, event;
            whole.SplitRule(condition, value, event);
            while (value.startsWith(QLatin1Char('\'')))
                value.remove(0, 1);
            while (value.endsWith(QLatin1Char('\'')))
                value.chop(1);
            // Unwrapping must make the text shorter; otherwise the next round would meet the same
            // text again, so the loop stops.
            if (value == rest || value.size() >= rest.size())
                break;
            rest = value;
            continue;
        }
        const qsizetype end = nextAssignment(rest, eq + 1);
        // A rule followed by another keeps its closing ";". In "605=3;2138=1" eq is 3 and end is
        // 5, so two characters are taken and the rule is "3;"; the last rule is "1" without one.
        const QString rule = end < 0 ? rest.mid(eq + 1) : rest.mid(eq + 1, end - eq);
        auto attribute = std::make_unique<xfAttribute>(id, rule);
        attribute->ParseRule();
        target->AddAttribute(std::move(attribute));
        if (end < 0)
            break;
        rest = rest.mid(end + 1);
    }
}

void xfFormatModel::ApplyIndicatorAttribute(bool on)
{
    const xfAttribute* attribute = FindAttribute(2016);
    if (!attribute)
        return;
    QString condition, value, event;
    attribute->SplitRule(condition, value, event);
    // Only the first two characters count after trimming, so "45 ABC" switches indicator 45.
    const int n = int(xfWideToInt(value.trimmed().left(2)));
    m_indicators->SetIndicator(n, on);
}

// ---------------------------------------------------------------------------
// Function keys and indicators

bool xfFormatModel::IsFunctionKeyEnabled(int n) const
{
    // Keys are numbered from 1 and the flags from 0, so key 1 is at index 0. A number out of range
    // answers false.
    return n >= 1 && n <= kFunctionKeys && m_functionKeyFlags[size_t(n - 1)] == '1';
}

void xfFormatModel::SetFunctionKeyEnabled(int n, bool on)
{
    if (n < 1 || n > kFunctionKeys)
        return;
    // The change climbs to the parent before it is stored here, so the format and its parents
    // agree. The test against this stops a format that is its own parent from recursing.
    if (xfFormatModel* parent = GetParentFormat(); parent && parent != this)
        parent->SetFunctionKeyEnabled(n, on);
    m_functionKeyFlags[size_t(n - 1)] = on ? '1' : '0';
}

void xfFormatModel::MarkIndicator(int n)
{
    if (n < 1 || n > xfInd99Model::kCount)
        return;
    // Unlike a function key flag, the mark is kept in one place: the parent when there is one,
    // else this format.
    xfFormatModel* parent = GetParentFormat();
    (parent ? parent : this)->m_indicatorMarks[size_t(n - 1)] = '1';
}

bool xfFormatModel::ApplyKeyAssignment(const QString& text)
{
    if (text.size() < 2)
        return false;
    const QChar kind = text.at(0);
    const QChar last = text.at(text.size() - 1);
    if ((kind != QLatin1Char('K') && kind != QLatin1Char('I')) || (last != QLatin1Char('0') && last != QLatin1Char('1')))
        return false;
    // The two characters after the kind are the number and the last character is the state: "K031"
    // enables key 3 and "I990" switches indicator 99 off. An out-of-range number changes nothing
    // and answers false.
    const int number = int(xfWideToInt(text.mid(1, 2)));
    const bool on = last == QLatin1Char('1');
    if (kind == QLatin1Char('K') && number >= 1 && number <= kFunctionKeys) {
        SetFunctionKeyEnabled(number, on);
        return true;
    }
    if (kind == QLatin1Char('I') && number >= 1 && number <= xfInd99Model::kCount) {
        m_indicators->SetIndicator(number, on);
        return true;
    }
    return false;
}

int xfFormatModel::ApplyKeyAssignments(const QString& text)
{
    // An empty text counts as success, while a text in which no item could be applied answers 0.
    if (text.isEmpty())
        return 1;
    bool any = false;
    const QStringList items = text.split(QLatin1Char(';'));
    for (const QString& item : items)
        any = ApplyKeyAssignment(item) || any;
    return any ? 1 : 0;
}

void xfFormatModel::SetEndKey(int virtualKey, bool shift)
{
    int n = 0;
    switch (virtualKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_endKey = 0xF1;
        return;
    case Qt::Key_Escape:
        m_endKey = 0xF3;
        return;
    case Qt::Key_PageUp:
        m_endKey = 0xF4;
        return;
    case Qt::Key_PageDown:
        m_endKey = 0xF5;
        return;
    default:
        if (virtualKey >= Qt::Key_F1 && virtualKey <= Qt::Key_F24)
            n = virtualKey - Qt::Key_F1 + 1;
        break;
    }
    if (n == 0) {
        m_endKey = 0;
        return;
    }
    // Shift moves F1 to F12 up by twelve and leaves higher keys alone. F3 gives 0x33, while
    // Shift+F3 becomes key 15 and gives 0xB3, the same as F15.
    if ((int(shift) & 1) && n <= 12)
        n += 12;
    m_endKey = n <= 12 ? 0x30 + n : 0xB0 + (n - 12);
}

void xfFormatModel::SetFunctionKeyTitles()
{
    xfAttributeRefList titles;
    FindAttributes(2172, titles);
    int j = 0;
    for (xfAttribute* attribute : titles) {
        // Counted before the condition is tested, so the number in a made field's name is the
        // attribute's place in the list, whether or not earlier titles were skipped.
        ++j;
        QString condition, value, event;
        attribute->SplitRule(condition, value, event);
        if (!condition.isEmpty() && !m_indicators->EvaluateCondition(condition))
            continue;
        if (value.size() <= 5)
            continue;
        // An "&" at index 6 makes the rest the name of an existing field: "*FKEY:&TEXT" uses field
        // TEXT. Without it the rest is the title itself, put into a new hidden field.
        const bool reference = value.size() > 6 && value.at(6) == QLatin1Char('&');
        if (value.left(6).toUpper() == QLatin1String("*FKEY:") && !reference) {
            auto field = std::make_unique<xfFieldModel>(QStringLiteral("WNDTITLE_FKEY%1").arg(j), QLatin1Char('A'));
            field->DefW().m_ControlType = 52;
            field->DefW().m_Hidden = 1;
            field->SetDisplayed(1);
            field->SetValue(value.mid(6), false);
            // The plain pointer is taken before release gives up ownership, because the field is
            // still needed once it has been added.
            xfFieldModel* made = field.get();
            AddField(field.release());
            made->BuildFunctionKeyFields(this, 0);
        } else if (reference) {
            if (auto* field = dynamic_cast<xfFieldModel*>(FindField(value.mid(7), false)))
                field->BuildFunctionKeyFields(this, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Conditions, field pair, command fields

bool xfFormatModel::TestDisplayCondition() const
{
    // An unset condition answers false here without being evaluated, so an empty condition text
    // never counts as met by itself.
    return conditionIsSet(m_displayConditionIndicator, m_displayCondition)
        && m_indicators->EvaluateCondition(m_displayCondition);
}

bool xfFormatModel::TestControlCondition() const
{
    return conditionIsSet(m_controlConditionIndicator, m_controlCondition)
        && m_indicators->EvaluateCondition(m_controlCondition);
}

bool xfFormatModel::TestBothConditions() const
{
    // Asks only whether both conditions are defined; neither is evaluated.
    return conditionIsSet(m_displayConditionIndicator, m_displayCondition)
        && conditionIsSet(m_controlConditionIndicator, m_controlCondition);
}

void xfFormatModel::ResolveFieldPair()
{
    if (!m_fieldPairWord || m_fieldPairFields[0] || m_fieldPairFields[1] || m_fieldPairTexts[0].isEmpty()
        || m_fieldPairTexts[1].isEmpty())
        return;
    // The word stays 0 unless both fields are found, so a failed search is not repeated until the
    // attribute is added again.
    m_fieldPairWord = 0;
    for (xfBaseModel* member : m_members) {
        if (member->GetKind() != FieldModel)
            continue;
        // One member fills at most one place. If both names are equal, the first match becomes the
        // first field and the next match the second.
        if (!m_fieldPairFields[0] && fieldIsName(member, m_fieldPairTexts[0]))
            m_fieldPairFields[0] = member;
        else if (!m_fieldPairFields[1] && fieldIsName(member, m_fieldPairTexts[1]))
            m_fieldPairFields[1] = member;
    }
    if (m_fieldPairFields[0] && m_fieldPairFields[1])
        m_fieldPairWord = 1;
}

bool xfFormatModel::HasType803CommandField() const
{
    for (const xfBaseModel* field : m_commandFields)
        if (field->GetControlType() == 803)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Column links of subfiles

int xfFormatModel::ApplySubfileLinks(xfFormatModel* subfile)
{
    Q_UNUSED(subfile);
    // The returned number is the member count, not the number of links applied. A subfile does
    // nothing here, since its links are applied from the format that holds it.
    if (IsSubfile())
        return int(m_members.GetCount());
    for (xfBaseModel* member : m_members) {
        xfFormatModel* format = asFormat(member);
        if (!format)
            continue;
        if (format->IsSubfile()) {
            if (!format->IsHidden() && format->GetWidth() && format->GetHeight() && format->GetX() && format->GetY())
                ApplyColumnLinks(format);
        } else if (format->m_Type == 6) {
            format->ApplySubfileLinks();
        }
    }
    return int(m_members.GetCount());
}

namespace {

int applyLinks(xfFormatModel* subfile, int attributeId, int controlType)
{
    if (!subfile)
        return 0;
    xfFormatModel* parent = subfile->GetParentFormat();
    if (!parent)
        parent = subfile;
    for (xfBaseModel* member : subfile->GetMembers()) {
        auto* field = dynamic_cast<xfField*>(member);
        if (member->GetKind() != xfBaseModel::FieldModel || !field || field->IsHidden())
            continue;
        xfAttributeRefList links;
        member->FindAttributes(attributeId, links);
        for (xfAttribute* link : links) {
            QString condition, value, event;
            link->SplitRule(condition, value, event);
            const qsizetype dot = value.indexOf(QLatin1Char('.'));
            if (dot < 0)
                continue;
            const qsizetype colon = value.indexOf(QLatin1Char(':'), dot + 1);
            const QString formatName = value.left(dot);
            // The link reads "format.field", with an optional part after ":" that is ignored. For
            // "FMT1.CUST:X" dot is 4 and colon is 9, so four characters from index 5 give "CUST".
            const QString fieldName = colon < 0 ? value.mid(dot + 1) : value.mid(dot + 1, colon - dot - 1);
            if (auto* target = dynamic_cast<xfField*>(parent->FindFieldByFormatAndName(formatName, fieldName, false)))
                target->DefW().m_ControlType = controlType;
        }
    }
    return int(subfile->GetMembers().GetCount());
}

} // namespace

int xfFormatModel::ApplyColumnLinks(xfFormatModel* subfile)
{
    return applyLinks(subfile, 2179, 40);
}

int xfFormatModel::ApplyColumnLinks2(xfFormatModel* subfile)
{
    return applyLinks(subfile, 2183, 41);
}
