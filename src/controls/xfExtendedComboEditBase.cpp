/*
 * Keeps a list of value items, each with a selected mark, and turns those marks into the display
 * text, the field's value and the drop-down's lines. ReadComboSettings comes first, since it finds
 * the list source; LoadValueList then fills the items and decides how their values are laid out,
 * and SelectFromValue marks the ones the field's value names. Steps, clicks and SetItemSelected
 * change the marks, and StoreSelectionToModel writes them back in the same layout. The display
 * text is a copy that only BuildDisplayText refreshes, so a changed mark does not show until it
 * runs again.
 */
#include "controls/xfExtendedComboEditBase.h"

#include "controls/xfExtendedComboBox.h"
#include "environment/xfTrace.h"
#include "model/xfAttribute.h"

#include <QFontMetrics>

namespace {

// Strips blanks only; tabs and other white space stay. A text of blanks alone comes out empty.
QString trimLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString trimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// `value` padded with blanks or cut to exactly `width` characters.
QString fitted(const QString& value, qsizetype width)
{
    // The last argument lets leftJustified cut as well as pad: "abc" gives "abc" plus two blanks
    // at width 5, and "ab" at width 2.
    return value.leftJustified(width, QLatin1Char(' '), true);
}

} // namespace

xfExtendedComboEditBase::xfExtendedComboEditBase()
{
    // During construction the base version runs even where a derived class overrides it. With no
    // items yet it leaves the text empty.
    BuildDisplayText(0);
}

xfExtendedComboEditBase::~xfExtendedComboEditBase()
{
    retireWindow(m_dropDown);
    retireWindow(m_retired);
    DeleteAllItems();
}

xfExtendedComboBox* xfExtendedComboEditBase::GetDropDown() const
{
    return m_dropDown.data();
}

void xfExtendedComboEditBase::retireWindow(QPointer<xfExtendedComboBox>& box)
{
    // The pointer is a QPointer, so a box already deleted elsewhere reads as null here and is
    // skipped.
    if (box) {
        // The tie to the owner is cut before hide(), because hiding sends the box events at once
        // and the owner may be in the middle of its destructor.
        box->ForgetOwner();
        box->hide();
        // Closing is told from inside the drop-down's own events: it goes
        // when they are over.
        box->deleteLater();
    }
    box.clear();
}

void xfExtendedComboEditBase::OpenDropDown(int show, xfFieldModel* field, xfFormatModel* format)
{
    ShowDropDownList(show, field, format);
}

int xfExtendedComboEditBase::EditGotFocus(int flag)
{
    (void)flag;
    m_hasFocus = 1;
    DrawBackground(1);
    return 1;
}

bool xfExtendedComboEditBase::CanSelectMore(xfFieldModel* field)
{
    (void)field;
    return false;
}

bool xfExtendedComboEditBase::SelectionLimitAllows(xfFieldModel* field) const
{
    // No limit applies in single selection or without a field. The length test also keeps the
    // division below from dividing by zero.
    if (m_single || m_itemLength <= 0 || !field)
        return true;
    // Whole division: an input length of 10 with items of 3 leaves room for 3 values, so a further
    // tick is allowed while at most 2 are set.
    return SelectedCount() < field->GetInputLength() / m_itemLength;
}

int xfExtendedComboEditBase::SelectedCount() const
{
    int n = 0;
    for (const auto& e : m_items)
        n += e->m_selected ? 1 : 0;
    return n;
}

// Rebuilds all marks from the field's value in one of three ways: one value in single selection, a
// run of fixed-length pieces in a compact list, or one slot an item in a positional list. It
// relies on m_compact as LoadValueList set it and on m_itemLength from the settings.
void xfExtendedComboEditBase::SelectFromValue(xfFieldModel* field)
{
    ClearSelectionMarks();
    if (!field)
        return;
    const QString value = field->GetValue();
    if (IsLockedByCondition(field) || IsDefaultValue(field))
        NotifyChanged(0);
    if (m_single) {
        // Leading blanks are ignored on both sides, so a right-aligned value still finds its item.
        // The loop stops at the first match, which keeps a single selection to one mark even when
        // the list repeats a value.
        const QString bare = trimLeft(value);
        for (auto& e : m_items) {
            if (e->m_value == value || trimLeft(e->m_value) == bare || (e->m_value.isEmpty() && bare.isEmpty())) {
                e->m_selected = 1;
                break;
            }
        }
    } else if (m_compact) {
        // At least 1, or the loop below would never advance. With length 3, the value "A  B  " is
        // read as the pieces "A" and "B".
        const qsizetype length = qMax(1, m_itemLength);
        for (qsizetype at = 0; at < value.size(); at += length) {
            const QString piece = trimRight(value.mid(at, length));
            for (auto& e : m_items) {
                // There is no break here: items that share a value are all marked by one piece. A
                // piece of blanks matches an item whose value is blank.
                if (!e->m_selected && trimRight(e->m_value) == piece)
                    e->m_selected = 1;
            }
        }
        // The items themselves lose their trailing blanks, not just the compared copies;
        // StoreSelectionToModel pads them to the item length again when it writes.
        for (auto& e : m_items)
            e->m_value = trimRight(e->m_value);
    } else {
        const qsizetype length = qMax(0, m_itemLength);
        // Item i owns the characters from i * length on. With length 1 and the mark "X", the value
        // "X X" selects items 0 and 2. The comparison is exact, and slots past the end of the
        // value stay unmarked.
        for (qsizetype i = 0; i < qsizetype(m_items.size()); ++i) {
            const qsizetype at = i * length;
            if (length > 0 && at + length <= value.size() && value.mid(at, length) == m_items[size_t(i)]->m_value)
                m_items[size_t(i)]->m_selected = 1;
        }
    }
    BuildDisplayText(0);
}

bool xfExtendedComboEditBase::IsLockedByCondition(xfFieldModel* field)
{
    // The host gives a field no lock conditions of this kind: nothing locks.
    (void)field;
    return false;
}

bool xfExtendedComboEditBase::IsDefaultValue(xfFieldModel* field)
{
    if (!field)
        return false;
    xfAttribute* a = field->GetActiveAttribute(2037);
    if (!a)
        a = field->GetActiveAttribute(2038);
    if (!a)
        return false;
    QString rule;
    a->GetValuePart(rule);
    // At most one quote is taken off each end; blanks inside the quotes are dropped from the left
    // at the comparison, while the field's value is compared as it stands.
    if (rule.startsWith(QLatin1Char('\'')))
        rule.remove(0, 1);
    if (rule.endsWith(QLatin1Char('\'')))
        rule.chop(1);
    return field->GetValue() == trimLeft(rule);
}

// Moves the first mark by one place. Other marks of a multiple selection stay, and the display
// text is not rebuilt here: callers or an override of NotifyChanged have to see to that.
void xfExtendedComboEditBase::StepSelection(xfFieldModel* field, int step)
{
    if (IsLockedByCondition(field) || !m_keyCycling || m_items.empty())
        return;
    // The first selected item gives way to its neighbour, round the ends;
    // with none selected, Down starts at the first and Up at the last.
    const int count = int(m_items.size());
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i)
        if (m_items[size_t(i)]->m_selected)
            first = i;
    // The old mark is cleared before the new one is set because both can be the same item: in a
    // list of one, the target is again index 0, and the reverse order would leave nothing
    // selected.
    if (first >= 0)
        m_items[size_t(first)]->m_selected = 0;
    // With three items, Down from index 2 gives 0 and Up from index 0 gives 2.
    const int target = step > 0 ? (first < 0 || first + 1 >= count ? 0 : first + 1)
                                : (first <= 0 ? count - 1 : first - 1);
    m_items[size_t(target)]->m_selected = 1;
    NotifyChanged(0);
}

void xfExtendedComboEditBase::SelectNext(xfFieldModel* field)
{
    StepSelection(field, 1);
}

void xfExtendedComboEditBase::SelectPrevious(xfFieldModel* field)
{
    StepSelection(field, -1);
}

void xfExtendedComboEditBase::CycleOnClick(xfFieldModel* field)
{
    if (IsLockedByCondition(field) || !m_keyCycling)
        return;
    SelectNext(field);
    // The step has already notified with 0, so a click on a filled list notifies twice, the second
    // time with 1. With an empty list only this second call is made.
    NotifyChanged(1);
    BuildDisplayText(0);
}

void xfExtendedComboEditBase::BuildDisplayText(int longForm)
{
    m_displayText.clear();
    if (m_titleMode && !longForm) {
        m_displayText = m_titleText;
        return;
    }
    // The typed text is only a starting value: a selected item found below replaces it.
    if (m_freeInput && m_typed.m_selected)
        m_displayText = m_typed.m_value;
    qsizetype width = 0;
    // Only selected items count for the width, so the long form pads no further than the longest
    // value it shows.
    for (const auto& e : m_items)
        if (e->m_selected)
            width = qMax(width, e->m_value.size());
    const auto shortForm = [this](const xfMultiComboElement& e) {
        if (m_showValue && m_showDescription)
            return e.m_value + QStringLiteral(" - ") + e.m_description;
        if (m_showValue)
            return e.m_value;
        if (m_showDescription)
            return e.m_description;
        return QString();
    };
    const auto longLine = [width](const xfMultiComboElement& e) {
        const QString padded = fitted(e.m_value, width);
        return e.m_description.isEmpty() ? padded : padded + QStringLiteral(" - ") + e.m_description;
    };
    if (m_single) {
        for (const auto& e : m_items)
            if (e->m_selected) {
                m_displayText = longForm ? longLine(*e) : shortForm(*e);
                break;
            }
        return;
    }
    bool any = false;
    // The last entry gets its separator too: items A and B described as Red and Blue give "A -
    // Red;B - Blue;" in the short form.
    QString text;
    for (const auto& e : m_items) {
        if (!e->m_selected)
            continue;
        any = true;
        text += longForm ? longLine(*e) + QStringLiteral("\r\n") : shortForm(*e) + QLatin1Char(';');
    }
    if (any)
        m_displayText = text;
}

bool xfExtendedComboEditBase::IsAcceptedText(const QString& text, xfFieldModel* field)
{
    if (!field)
        return true;
    const QStringList& values = field->GetValueList();
    if (values.isEmpty())
        return true;
    // The typed text must match from the first non-blank character, case included: for the value
    // "ABC", "AB" is accepted while "BC" and "ab" are not.
    for (const QString& v : values)
        if (trimLeft(v).startsWith(text))
            return true;
    return false;
}

void xfExtendedComboEditBase::LoadValueList(xfFieldModel* field)
{
    // Without a source the old list stays as it is.
    if (!m_listSource || !field)
        return;
    // The marks go with the old items, so SelectFromValue has to run after a reload to restore
    // them.
    DeleteAllItems();
    QString title;
    const xfValueListTextOptions text;
    field->ParseValueList(m_listSource, m_titleMode, title, false, QString(), m_items, text);
    if (m_titleMode)
        m_titleText = title;
    // A list whose first two values are equal is positional (one mark value
    // repeated); otherwise its values are written compactly.
    m_compact = m_items.size() >= 2 && m_items[0]->m_value != m_items[1]->m_value ? 1 : 0;
    m_typed.m_description.clear();
    m_typed.m_code.clear();
    BuildDisplayText(0);
}

void xfExtendedComboEditBase::ReadComboSettings(xfFieldModel* field, int row)
{
    (void)row;
    if (!field || !field->FindAttribute(2311))
        return;
    xfValueListOptions o;
    // The options start from the current settings, so whatever the parser leaves alone keeps its
    // value. Some option names differ from the members they carry (noEmpty for title mode,
    // initialSelection for free input, border for key cycling), so both halves of this copy must
    // pair them alike.
    o.selectionMode = m_single;
    o.length = m_itemLength;
    o.showValue = m_showValue;
    o.showText = m_showDescription;
    o.noEmpty = m_titleMode;
    o.initialSelection = m_freeInput;
    o.width = m_width;
    o.rows = m_rows;
    o.border = m_keyCycling;
    field->ParseValueOptions(o);
    m_single = o.selectionMode;
    m_itemLength = o.length;
    m_showValue = o.showValue;
    m_showDescription = o.showText;
    m_titleMode = o.noEmpty;
    m_freeInput = o.initialSelection;
    m_width = o.width;
    m_rows = o.rows;
    m_keyCycling = o.border;
    // Null when the source is not a field, and LoadValueList then does nothing. The pointer is not
    // owned and is used again at each load.
    m_listSource = dynamic_cast<xfFieldModel*>(o.sourceField);
}

// Writes the value that SelectFromValue can read back. A selected typed text goes before any
// marked item; in single selection without a mark the field becomes empty.
void xfExtendedComboEditBase::StoreSelectionToModel(xfFieldModel* field)
{
    if (!field)
        return;
    QString value;
    if (m_freeInput && m_typed.m_selected) {
        value = m_typed.m_value;
    } else if (m_single) {
        for (const auto& e : m_items)
            if (e->m_selected) {
                value = e->m_value;
                break;
            }
    } else {
        const qsizetype length = qMax(0, m_itemLength);
        // With length 3 and A and C marked out of A, B and C, a compact list gives "A  C  ". A
        // positional one puts three blanks in B's place, so that C still starts at offset 6.
        for (const auto& e : m_items) {
            if (e->m_selected)
                value += fitted(e->m_value, length);
            else if (!m_compact)
                value += QString(length, QLatin1Char(' '));
        }
    }
    field->SetValue(value, true);
    NotifyChanged(0);
}

void xfExtendedComboEditBase::ClearSelectionMarks()
{
    for (auto& e : m_items)
        e->m_selected = 0;
}

void xfExtendedComboEditBase::SetItemSelected(int index, int selected)
{
    if (selected && m_single)
        ClearSelectionMarks();
    if (index < 0 || index >= int(m_items.size()))
        return;
    m_items[size_t(index)]->m_selected = selected ? 1 : 0;
    NotifyChanged(0);
}

bool xfExtendedComboEditBase::HasSelectedItem(xfFieldModel* field)
{
    // A protected field answers false even when items are marked.
    return SelectedCount() > 0 && field && !field->IsProtected();
}

int xfExtendedComboEditBase::FillDropDown(xfExtendedComboBox& box, const QFontMetrics& metrics)
{
    qsizetype width = 0;
    // Unlike the long display text, the width here covers all items, selected or not, since every
    // one gets a line.
    for (const auto& e : m_items)
        width = qMax(width, e->m_value.size());
    int extent = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const xfMultiComboElement& e = *m_items[i];
        const QString padded = fitted(e.m_value, width);
        const QString line = trimRight(e.m_description.isEmpty() ? padded : padded + QStringLiteral(" - ") + e.m_description);
        // The item's index goes along with the line, which ties it to its place in m_items.
        // Trailing padding is already trimmed, so it adds nothing to the measured width.
        box.AddItem(line, int(i), e.m_selected);
        extent = qMax(extent, metrics.horizontalAdvance(line));
    }
    return extent;
}

void xfExtendedComboEditBase::DeleteAllItems()
{
    m_items.clear();
}

void xfExtendedComboEditBase::EditSetFocus()
{
    xfTrace(QStringLiteral("xfExtendedComboEditBase::EditSetFocus"));
    EditGotFocus(0);
    // Drawn after EditGotFocus, whose base version redraws the background and would otherwise
    // cover the button.
    if (m_freeInput)
        DrawDropButton();
    xfTrace(QStringLiteral("xfExtendedComboEditBase::EditSetFocus -End"));
}
