// Field model: values, display formatting, parsing, value lists, dates and
// times.
#include "model/xfFieldModel.h"
#include "model/xfFieldModelText.h"

#include "model/xfDateUtils.h"
#include "model/xfEditCode.h"
#include "model/xfFormatModel.h"
#include "model/xfModelServices.h"

namespace {

// The separators and the date order are asked of the services on each call rather than kept, so
// formatting and parsing follow the current setting.
QChar decimalSeparator() { return xfGetModelServices().DecimalSeparator(); }
QChar thousandsSeparator() { return xfGetModelServices().ThousandsSeparator(); }
// ShowDateParts and ReadDateText read the order as 0 for year first, 1 for day first and 2 for
// month first. A negative order turns date editing off in IsDateEdited.
int dateOrder() { return xfGetFieldServices().DateOrder(); }

// Cuts trailing spaces and nothing else, so tabs stay. A text of blanks comes back empty.
QString trimRight(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

// Keeps ASCII digits, so "12/31/24" becomes "123124". Digits of other scripts are dropped.
QString digitsOf(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// Pads with zeros but does not cut: "7" at width 2 gives "07", while a text already wider comes
// back whole.
QString padLeft(const QString& text, int width)
{
    return text.size() >= width ? text : text.rightJustified(width, QLatin1Char('0'));
}

// The text between the first "'" and the next one; `found` tells whether
// there was such a pair.
QString quotedPart(const QString& text, bool* found = nullptr)
{
    const qsizetype a = text.indexOf(QLatin1Char('\''));
    const qsizetype b = a < 0 ? -1 : text.indexOf(QLatin1Char('\''), a + 1);
    if (found)
        *found = b >= 0;
    // Without a pair of quotes the whole text is returned, so a caller can pass quoted and plain
    // rules alike: "'AB'" and "AB" both give AB.
    return b >= 0 ? text.mid(a + 1, b - a - 1) : text;
}

// One named date format. The type goes into m_dateType, which drives JoinDateParts, and the code
// goes into the program and display date codes, which ReadDateText switches on. The picture's %1
// takes the separator in use, so *JUL with a slash reads "##/###".
struct DateName
{
    const char* name;
    int type;
    int code;
    char separator;
    const char* picture;
};
// The switches in JoinDateParts and ReadDateText repeat these types and codes as plain numbers,
// and FillBlankDate relies on 5 to 8 being the formats with a two-digit year. Renumbering a row
// means changing those places too.
constexpr DateName kDateNames[] = {
    {"*ISO", 1, 11, '-', "####%1##%1##"}, {"*USA", 2, 12, '/', "##%1##%1####"},
    {"*EUR", 3, 13, '.', "##%1##%1####"}, {"*JIS", 4, 14, '-', "####%1##%1##"},
    {"*JUL", 5, 15, '/', "##%1###"},      {"*YMD", 6, 16, '/', "##%1##%1##"},
    {"*DMY", 7, 17, '/', "##%1##%1##"},   {"*MDY", 8, 18, '/', "##%1##%1##"},
};

// The keyboard shifts of fields that hold a number in a character field.
inline bool numericShift(QChar shift)
{
    switch (shift.unicode()) {
    case 'D': case 'F': case 'M': case 'S': case 'Y': return true;
    default: return false;
    }
}

} // namespace

// The match is exact and case-sensitive. An unknown name leaves the code as it was, so an earlier
// setting survives.
void xfGetDateFormatCode(const QString& name, int& code)
{
    for (const DateName& d : kDateNames)
        if (name == QLatin1String(d.name)) {
            code = d.code;
            return;
        }
}

// ---------------------------------------------------------------------------
// Reading and setting

bool xfFieldModel::hasListB() const
{
    return hasRare() && !Rare().m_listBValues.isEmpty();
}

bool xfFieldModel::hasListA() const
{
    // Reading through constData keeps shared settings from being copied just to look at the list.
    return m_settings && !m_settings.constData()->m_edit.m_listAValues.isEmpty() && !IsFiltersGridField();
}

// The comparison is with the exact text "0"; a numeric "0.00" counts as a real value and keeps the
// default away.
bool xfFieldModel::isDefaultedValue() const
{
    // An empty value, or a numeric zero, gives way to the field's default.
    return m_value.isEmpty() || (Def().m_DataType == QLatin1Char('N') && m_value == QLatin1String("0"));
}

// Hands out the stored text without a copy when GetValue would return it untouched. On false the
// view is not set and the caller has to go through GetValue. The view points into m_value, so it
// must not be used after the value changes.
bool xfFieldModel::ValueInPlace(QStringView& view) const
{
    if (hasListB() || hasListA() || isDefaultedValue())
        return false;
    view = m_value;
    return true;
}

// Resolves the value in steps: list B or else list A, then the default of attribute 2037 or,
// failing that, 2038. It is not const because the outcome is written back to m_value, so reading a
// field can change it.
QString xfFieldModel::GetValue()
{
    // Most fields (the cells of subfile rows) have neither list: the parts
    // are looked at only when the field has them.
    const bool listB = hasListB();
    // List B is consulted while the value is empty or m_outOfAnswer is set; otherwise a value
    // already held is kept. The first entry whose condition holds wins, and if none does the value
    // ends empty.
    if (listB && (m_outOfAnswer || m_value.isEmpty())) {
        const xfFieldModelRare& rare = Rare();
        m_value.clear();
        for (qsizetype i = 0; i < rare.m_listBValues.size(); ++i)
            if (ownerHolds(rare.m_listBConditions.value(i))) {
                m_value = rare.m_listBValues.at(i);
                break;
            }
    }
    // Unlike list B, list A is worked out again on each read, so a value stored by SetValue gives
    // way to the list. FormatDateValue has to rewrite list entries for this reason.
    if (!listB && hasListA()) {
        const xfFieldModelEdit& edit = m_settings.constData()->m_edit;
        m_value.clear();
        for (qsizetype i = 0; i < edit.m_listAValues.size(); ++i)
            if (ownerHolds(edit.m_listAConditions.value(i))) {
                m_value = edit.m_listAValues.at(i);
                break;
            }
    }
    if (!isDefaultedValue())
        return m_value;
    const xfAttribute* a = GetActiveAttribute(2037);
    if (!a)
        a = GetActiveAttribute(2038);
    if (!a)
        return m_value;
    QString c, v, e;
    a->SplitRule(c, v, e);
    // One quote is taken off each end before leading blanks go. The default then stays in m_value,
    // so later reads return it directly unless it is itself empty or a numeric zero.
    if (v.startsWith(QLatin1Char('\'')))
        v.remove(0, 1);
    if (v.endsWith(QLatin1Char('\'')))
        v.chop(1);
    m_value = trimLeft(v);
    return m_value;
}

// Stores a new text and keeps what depends on it in step. With attribute 601 and an owner format,
// the text is passed to the owner as attribute text; otherwise m_number is refreshed for fields
// that hold numbers.
void xfFieldModel::SetValue(const QString& text, bool notify)
{
    // Has to be worked out before m_value is overwritten, because the branches below decide by it
    // whether the owner needs the text again.
    const bool changed = text != m_value;
    // An empty earlier value needs no part of its own.
    if (!m_previousValueKept && (m_answerTexts || !m_value.isEmpty()))
        AnswerTextsW().m_previousValue = m_value;
    const xfAttribute* a601 = FindAttribute(601);
    xfFormatModel* owner = a601 ? ownerFormat() : nullptr;
    // The earlier value is held only where the attribute rule compares it.
    QString old;
    if (a601 && owner)
        old = m_value;
    m_value = text;
    if (a601 && owner) {
        if (!text.isEmpty()) {
            if (changed)
                owner->ApplyAttributeText(quotedPart(text));
        } else {
            // Clearing the field falls back to the attribute's own rule, stored whole, quotes
            // included. The owner receives just the quoted part, and not at all if that part
            // equals the value held before the call.
            m_value = a601->m_rule;
            bool quoted = false;
            const QString part = quotedPart(m_value, &quoted);
            if (quoted) {
                if (part != old)
                    owner->ApplyAttributeText(part);
            } else if (changed) {
                owner->ApplyAttributeText(m_value);
            }
        }
    } else if (Def().m_DataType == QLatin1Char('N')) {
        m_number = xfWideToDouble(m_value);
    } else if (numericShift(Def().m_KeyboardShift)) {
        // Grouping marks are removed from a copy used for the number, while m_value keeps them.
        // With a comma as thousands separator, "1,234" is converted as "1234".
        QString plain = m_value;
        plain.remove(thousandsSeparator());
        m_number = xfWideToDouble(plain);
    }
    // Observers are told last, so they find the text and the number already in agreement.
    if (notify)
        UpdateAllObservers(nullptr, nullptr);
}

void xfFieldModel::SaveNumber()
{
    // A zero does not create the part, but it is written where the part exists; otherwise an older
    // saved number would remain.
    const double saved = xfWideToDouble(m_value);
    if (m_answerTexts || saved != 0.0)
        AnswerTextsW().m_savedNumber = saved;
}

void xfFieldModel::SetSavedNumber(double number)
{
    // The trip through text rounds to two decimals whatever the field's own decimals are: 12.346
    // is saved as 12.35.
    const double saved = xfWideToDouble(QString::asprintf("%.*f", 2, number));
    if (m_answerTexts || saved != 0.0)
        AnswerTextsW().m_savedNumber = saved;
}

void xfFieldModel::SetNumber(double number, bool notify)
{
    // With decimals the number is rounded, so 3.456 at two decimals gives "3.46". Without decimals
    // the cast cuts towards zero, so 3.9 gives "3". The number must fit a 64-bit integer in that
    // case.
    const QString text = Def().m_Decimals > 0 ? QString::asprintf("%.*f", Def().m_Decimals, number)
                                        : QString::number(qint64(number));
    SetValue(text, notify);
}

// ---------------------------------------------------------------------------
// Stored and shown forms

int xfFieldModel::GetEditWidth() const
{
    // Measures the edited width by formatting -1 and discarding the text. An edit code wins over
    // an edit word. Zero means no editing applies, and GetInputLength then falls back to the
    // field's own sizes.
    if (Def().m_DataType != QLatin1Char('N'))
        return 0;
    const xfFieldModelEdit& edit = Edit();
    QString edited;
    if (!edit.m_editCode.isEmpty())
        return xfApplyEditCode(edited, -1, Def().m_Length, Def().m_Decimals, edit.m_editCode.at(0));
    if (!edit.m_editWord.isEmpty())
        return xfApplyEditWord(edited, -1, Def().m_Length, Def().m_Decimals, edit.m_editWord, decimalSeparator(),
                               !thousandsSeparator().isNull());
    return 0;
}

int xfFieldModel::GetInputLength()
{
    const int edited = GetEditWidth();
    // An edited width is taken as it is, even when it is smaller than the field length or the
    // display width.
    return edited > 0 ? edited : qMax(int(Def().m_Length), GetDisplayWidth());
}

bool xfFieldModel::IsDateEdited() const
{
    return Settings().m_displayDateCode >= 0 && dateOrder() >= 0;
}

// Turns the stored text into the shown one; ParseDisplayText goes the other way. The order of the
// tests is the precedence: image, character, raw number, date, edit code, edit word, plain number.
// Other data types leave the shown text untouched. The flag matters to images alone, where it is
// the row.
void xfFieldModel::FormatValue(QString& shown, const QString& stored, int flag)
{
    if (Def().m_ControlType == 35) {
        FormatImageValue(shown, stored, flag);
        return;
    }
    if (Def().m_DataType == QLatin1Char('A') || Def().m_DataType == QLatin1Char('G')) {
        shown = stored;
        return;
    }
    if (Def().m_DataType != QLatin1Char('N'))
        return;
    if (m_rawNumericText) {
        shown = stored;
        return;
    }
    // Comes before the edit code and edit word, so a date field is laid out by FormatDateValue
    // even if it also has one of those.
    if (IsDateEdited()) {
        FormatDateValue(shown, stored);
        return;
    }
    const double x = xfWideToDouble(stored);
    if (!Edit().m_editCode.isEmpty()) {
        xfApplyEditCode(shown, x, Def().m_Length, Def().m_Decimals, Edit().m_editCode.at(0));
    } else if (!Edit().m_editWord.isEmpty()) {
        // Blank constants are on whenever the job has a thousands separator
        // (always): commas left of the first digit shown read as blanks, as
        // on the display station.
        xfApplyEditWord(shown, x, Def().m_Length, Def().m_Decimals, Edit().m_editWord, decimalSeparator(),
                        !thousandsSeparator().isNull());
    } else if (Def().m_Decimals > 0 || Def().m_Length < 15) {
        // Right-aligns the number in the field length: 12.5 with length 7 and two decimals becomes
        // two blanks and "12.50". The formatting writes a period whatever the locale, which is why
        // the decimal separator is swapped in afterwards.
        shown = QString::asprintf("%*.*f", Def().m_Length, Def().m_Decimals, x);
        if (Def().m_Decimals > 0 && xfGetFieldServices().IsProfileMode() && decimalSeparator() != QLatin1Char('.'))
            shown.replace(QLatin1Char('.'), decimalSeparator());
    } else {
        // A double holds whole numbers exactly only up to about 16 digits, so long fields without
        // decimals are converted from text straight to an integer. This form is not padded to the
        // field length.
        shown = QString::number(xfWideToInt(stored));
    }
}

// Turns typed text into the stored form, then fills it up to the field length if the RZ or RB
// check asks for it. m_padded is reset first, so it describes this call and not an earlier one.
void xfFieldModel::ParseDisplayText(QString& stored, const QString& typed)
{
    m_padded = 0;
    const bool numeric = Def().m_DataType == QLatin1Char('N');
    if (Def().m_DataType == QLatin1Char('A') || Def().m_DataType == QLatin1Char('G')) {
        if (const xfAttribute* time = FindAttribute(2206))
            NormalizeTime(typed, stored, *time);
        else
            stored = typed;
    } else if (numeric) {
        QString ignored;
        const double x = IsDateEdited() ? ReadDateText(typed, ignored)
                                        : xfParseEditedNumber(typed, Def().m_Length, Def().m_Decimals, decimalSeparator());
        // Numbers are written back with exactly the field's decimals and a period, whatever
        // separator was typed: "12,5" read as 12.5 is stored as "12.50" at two decimals.
        stored = QString::asprintf("%1.*f", Def().m_Decimals, x);
    } else {
        stored = typed;
    }

    const bool rz = m_checkFlags & CheckRZ;
    const bool rb = m_checkFlags & CheckRB;
    // RB applies to numeric and character fields alike. RZ applies to numeric fields, and to
    // others only while IsRZAttribute is false.
    if (!((rz && (!xfGetFieldServices().IsRZAttribute() || numeric)) || rb))
        return;
    // Nothing typed stays empty: padding applies to a value only.
    if (typed.trimmed().isEmpty())
        return;
    // Blanks are used for RB on a field that is not numeric; the other cases fill with zeros. A
    // numeric "42" in a field of length 5 becomes "00042".
    const QChar fill = (rb && !numeric) ? QLatin1Char(' ') : QLatin1Char('0');
    qsizetype count = Def().m_Length - stored.size();
    bool sign = false;
    // The minus is taken off during filling and put back in front, so the zeros land between it
    // and the digits.
    if (numeric && stored.contains(QLatin1Char('-'))) {
        stored.remove(QLatin1Char('-'));
        sign = true;
        --count;
    }
    if (count > 0 && !stored.isEmpty()) {
        stored.prepend(QString(count, fill));
        m_padded = 1;
    }
    if (sign)
        stored.prepend(QLatin1Char('-'));
}

// The field's own text takes priority over the one borrowed from a referenced field. m_ownLinkText
// is 0 only when a text was borrowed. With no link from either source the bitmap is left as it
// was.
void xfFieldModel::FormatImageValue(QString& bitmap, const QString& linkText, int row)
{
    QString link = linkText;
    if (!link.isEmpty()) {
        m_ownLinkText = 1;
    } else {
        QString found;
        if (GetReferencedValue(found, row)) {
            link = found;
            m_ownLinkText = 0;
        } else {
            m_ownLinkText = 1;
        }
    }
    if (!link.isEmpty())
        xfGetFieldServices().GetURLBitmap(link, bitmap);
}

// Follows attribute 2202 to another field of the same owner and fetches its value through
// GetValue, so lists and defaults apply there too. The result is judged by the text itself, so the
// caller should pass an empty one: a leftover text would count as found.
int xfFieldModel::GetReferencedValue(QString& text, int row)
{
    const xfAttribute* a = FindAttribute(2202);
    xfFormatModel* owner = ownerFormat();
    if (!a || !owner)
        return 0;
    QString c, v, e;
    a->SplitRule(c, v, e);
    if (v.isEmpty())
        return 0;
    // The rule may carry the owner's name in front. With an owner named FMT, "FMT:NAME" is reduced
    // to "NAME" before the lookup.
    if (v.startsWith(owner->m_Name)) {
        v.remove(0, owner->m_Name.size());
        while (v.startsWith(QLatin1Char(':')))
            v.remove(0, 1);
        while (v.startsWith(QLatin1Char(';')))
            v.remove(0, 1);
    }
    if (!v.isEmpty()) {
        // An owner of type 2 needs the row to pick the right field; the others are searched by
        // name alone.
        xfBaseModel* found = owner->m_Type == 2 ? xfGetFieldServices().FindSubfileRowField(owner, row, v)
                                                : owner->FindField(v, false);
        // The cast also filters out a null result and models that are not fields, which leaves the
        // text unchanged.
        if (auto* field = dynamic_cast<xfFieldModel*>(found))
            text = field->GetValue();
    }
    return text.isEmpty() ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Attributes that shape values

void xfFieldModel::ApplyCheckAttribute(const xfAttribute& attribute)
{
    QString c, v, e;
    attribute.SplitRule(c, v, e);
    // A name's position is both its bit in m_checkFlags and its index in m_checkConditions, so AB,
    // at position 3, sets bit value 8. The order has to agree with CheckRZ, CheckRB, CheckAB and
    // IndexAB. Bits are added here and not cleared.
    static const char* names[] = {"LC", "RZ", "ER", "AB", "RB"};
    for (int i = 0; i < 5; ++i)
        if (v == QLatin1String(names[i])) {
            m_checkFlags |= 1u << i;
            RareW().m_checkConditions[i] = c;
            return;
        }
}

void xfFieldModel::setEditCode(const xfAttribute& attribute)
{
    if (Def().m_ControlType == 5)
        return;
    QString c, v, e;
    attribute.SplitRule(c, v, e);
    const qint64 n = xfWideToInt(v);
    // A value that reads as 5 to 9 clears the edit code instead of storing it, so FormatValue goes
    // on to the edit word or the plain form.
    EditW().m_editCode = n >= 5 && n <= 9 ? QString() : v;
    if (n >= 5 && n <= 9)
        return;
    if (Def().m_DataType == QLatin1Char('N') && !v.isEmpty()) {
        QString edited;
        // The field is made as wide as -1 looks when edited, so the display width follows from the
        // code, the length and the decimals.
        xfApplyEditCode(edited, -1, Def().m_Length, Def().m_Decimals, v.at(0));
        SetDisplayWidthSetting(int(edited.size()));
        SetWidth(int(edited.size()));
    }
}

void xfFieldModel::setEditWord(const xfAttribute& attribute)
{
    if (Def().m_ControlType == 5)
        return;
    QString c, v, e;
    attribute.SplitRule(c, v, e);
    EditW().m_editWord = v;
    if (v.isEmpty() || Def().m_DataType != QLatin1Char('N'))
        return;
    // This is a reference to the stored word, so the changes below take effect in the field itself
    // and need no assignment back.
    QString& w = EditW().m_editWord;
    // Drops the first and last character, which enclose the word. Anything shorter than two
    // characters becomes empty. Fields that are not numeric have returned by now and keep the word
    // as given.
    w = w.size() >= 2 ? w.mid(1, w.size() - 2) : QString();
    const QChar ts = thousandsSeparator();
    const QChar ds = decimalSeparator();
    // Without decimals, a period or comma in the word can only be a grouping mark, so it is
    // changed to the current thousands separator.
    if (Def().m_Decimals == 0) {
        if (w.contains(QLatin1Char('.')) && ts != QLatin1Char('.'))
            w.replace(QLatin1Char('.'), ts);
        else if (w.contains(QLatin1Char(',')) && ts != QLatin1Char(','))
            w.replace(QLatin1Char(','), ts);
    } else {
        // With decimals, the rightmost of the two marks is taken as the decimal one and the other
        // as grouping.
        const qsizetype p = w.lastIndexOf(QLatin1Char('.'));
        const qsizetype c2 = w.lastIndexOf(QLatin1Char(','));
        if (c2 < p && ds != QLatin1Char('.')) {
            // The decimal mark is lifted out by position so that the two replacements cannot undo
            // each other. Going from period to comma decimals, "  ,   .  " loses its period, its
            // comma turns into a period, and a comma goes in at the old place: "  .   ,  ". The
            // position stays valid because one character replaces one.
            w.remove(p, 1);
            w.replace(QLatin1Char(','), ts);
            w.insert(p, ds);
        } else if (p < c2 && ds != QLatin1Char(',')) {
            w.remove(c2, 1);
            w.replace(QLatin1Char('.'), ts);
            w.insert(c2, ds);
        }
    }
    QString edited;
    const int width = xfApplyEditWord(edited, -1, Def().m_Length, Def().m_Decimals, w, ds, !ts.isNull());
    SetDisplayWidthSetting(width);
    SetWidth(width);
}

void xfFieldModel::setListEntry(const xfAttribute& attribute, bool listA)
{
    QString condition, value, event;
    // A list A rule that does not begin with "T(" or "R(" is taken whole as the value, with no
    // condition. Splitting it could break a text that merely resembles a rule.
    if (listA && !attribute.m_rule.startsWith(QLatin1String("T(")) && !attribute.m_rule.startsWith(QLatin1String("R("))) {
        value = attribute.m_rule;
        // U+0085 is the Unicode next-line character; it is removed for this control type.
        if (Def().m_ControlType == 47)
            value.remove(QChar(0x0085));
    } else {
        attribute.SplitRule(condition, value, event);
    }
    QStringList& values = listA ? EditW().m_listAValues : RareW().m_listBValues;
    QStringList& conditions = listA ? EditW().m_listAConditions : RareW().m_listBConditions;
    // A first entry without a condition becomes the value at once. This has to be tested before
    // the append, while the list is still empty.
    if (values.isEmpty() && condition.isEmpty())
        m_value = value;
    // Value and condition are appended together, an empty condition included, because GetValue
    // pairs the two lists by index.
    values.append(value);
    conditions.append(condition);
}

// Splits the text into the allowed values, which are separated by blanks or enclosed in quotes,
// and stores each in the form the field would show. The work is done once; later calls return at
// once, even with a different text.
void xfFieldModel::LoadValueList(const QString& text)
{
    if (m_valueListLoaded)
        return;
    m_valueListLoaded = 1;
    const qsizetype n = text.size();
    // Entries are cut to the field length. A length of zero means no limit.
    const auto cap = [this](qsizetype length) { return Def().m_Length > 0 ? qMin<qsizetype>(length, Def().m_Length) : length; };
    if (n == 0 || text.at(0) == QLatin1Char(' '))
        RareW().m_valueList.append(QStringLiteral(" "));
    qsizetype pos = 0;
    while (pos < n) {
        if (text.at(pos) == QLatin1Char(' ')) {
            ++pos;
            continue;
        }
        QString entry;
        if (text.at(pos) == QLatin1Char('\'')) {
            // A quoted entry may contain blanks: "'A B' CD" yields "A B" and "CD". If the closing
            // quote is missing, the entry runs to the end. The position moves past the full entry,
            // so a tail cut by the length is skipped and not read as another value.
            qsizetype end = text.indexOf(QLatin1Char('\''), pos + 1);
            if (end < 0)
                end = n;
            entry = text.mid(pos + 1, cap(end - pos - 1));
            pos = end + 1;
        } else {
            qsizetype end = pos;
            while (end < n && text.at(end) != QLatin1Char(' ') && text.at(end) != QLatin1Char('\''))
                ++end;
            entry = text.mid(pos, cap(end - pos));
            pos = end;
        }
        if (Def().m_DataType == QLatin1Char('N')) {
            // An entry that fills the whole length has an implied decimal point: "12345" with
            // length 5 and two decimals becomes "123.45". Shorter entries are taken as written.
            if (entry.size() == Def().m_Length && Def().m_Decimals > 0)
                entry.insert(entry.size() - Def().m_Decimals, QLatin1Char('.'));
            QString formatted;
            FormatValue(formatted, entry, 0);
            // Editing may suppress a zero entirely. An entry made up of zeros is then kept as "0",
            // so that zero remains among the values.
            const bool zeros = !entry.isEmpty() && entry.count(QLatin1Char('0')) == entry.size();
            if (formatted.isEmpty() && zeros)
                formatted = QStringLiteral("0");
            entry = trimLeft(formatted);
        }
        if (entry.startsWith(QLatin1Char(' ')))
            entry = trimRight(entry);
        RareW().m_valueList.append(entry);
    }
    // Where the AB check is set and its condition holds, a blank counts as a value too. It is
    // added once, and not if the text already supplied it.
    if ((m_checkFlags & CheckAB) && m_owner && ownerHolds(Rare().m_checkConditions[IndexAB])
        && !Rare().m_valueList.contains(QStringLiteral(" ")))
        RareW().m_valueList.append(QStringLiteral(" "));
}

// Answers 1 if the text consists of number characters. It does not test their order, so "1-2" and
// an empty text pass as well. Date fields are refused, including those recognisable only by an
// edit word shaped like a date.
int xfFieldModel::IsPlainNumber(const QString& text) const
{
    if (Def().m_DataType != QLatin1Char('N') || Settings().m_dateType > 0)
        return 0;
    static const char* dateWords[] = {"  .  .  ", "  ,  ,  ", "  .  .    ", "  ,  ,    "};
    for (const char* w : dateWords)
        if (Edit().m_editWord == QLatin1String(w))
            return 0;
    const QChar ds = decimalSeparator();
    const QChar ts = thousandsSeparator();
    for (const QChar c : text) {
        if (c.isDigit() || c == ds || c == ts || c == QLatin1Char('.') || c == QLatin1Char(',')
            || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char(' '))
            continue;
        return 0;
    }
    return 1;
}

namespace {
// "YYYYMMDD" of a date's parts, the two-digit year read by the window.
QString sortKey(const QString& day, const QString& month, const QString& year)
{
    // The fixed width and zero filling make text order equal to date order: day 5, month 3, year
    // 24 gives "20240305".
    int y = int(xfWideToInt(year));
    if (y < 100)
        y = xfExpandTwoDigitYear(y);
    return QString::asprintf("%04d%02d%02d", y, int(xfWideToInt(month)), int(xfWideToInt(day)));
}
int compareTexts(const QString& a, const QString& b)
{
    // QString::compare promises only a sign, so the result is brought to -1, 0 or 1.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

// Orders two fields by date where their linked fields describe dates, by number for numeric
// fields, and by text otherwise. A missing field or different data types give 0, which the caller
// cannot tell from equality.
int xfFieldModel::CompareFieldValues(xfFieldModel* first, xfFieldModel* second)
{
    if (!first || !second || first->Def().m_DataType != second->Def().m_DataType)
        return 0;
    xfFieldModel* l1 = first->m_linkedField;
    xfFieldModel* l2 = second->m_linkedField;
    if (l1 && l2 && l1->FindAttribute(2197) && l2->FindAttribute(2197)) {
        QString picture, d1, m1, y1, d2, m2, y2;
        // Called for its side effect: it sets the m_dateType that xfSplitDate needs below. The
        // picture itself is not used.
        l1->GetDateFormatPicture(picture);
        l2->GetDateFormatPicture(picture);
        xfSplitDate(first->GetValue(), d1, m1, y1, l1->Settings().m_dateType, false);
        xfSplitDate(second->GetValue(), d2, m2, y2, l2->Settings().m_dateType, false);
        return compareTexts(sortKey(d1, m1, y1), sortKey(d2, m2, y2));
    }
    if (l1 && l2 && l1->Settings().m_programDateCode > 0 && l2->Settings().m_programDateCode > 0) {
        QString d1, m1, y1, d2, m2, y2;
        // Separators are stripped first, so the split sees digits alone.
        xfSplitDate(digitsOf(first->GetValue()), d1, m1, y1, first->Settings().m_programDateCode, false);
        xfSplitDate(digitsOf(second->GetValue()), d2, m2, y2, second->Settings().m_programDateCode, false);
        return compareTexts(sortKey(d1, m1, y1), sortKey(d2, m2, y2));
    }
    // Numbers are compared as numbers because as text "10" would sort before "9".
    if (first->Def().m_DataType == QLatin1Char('N')) {
        const double a = first->GetNumber();
        const double b = second->GetNumber();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return compareTexts(first->GetValue(), second->GetValue());
}

// ---------------------------------------------------------------------------
// Dates

void xfFieldModel::SetDateFormatAttribute(const xfAttribute& attribute)
{
    QString c, v, e;
    attribute.SplitRule(c, v, e);
    qsizetype i = v.indexOf(QLatin1String("P="));
    if (i < 0)
        i = v.indexOf(QLatin1String("P:"));
    if (i >= 0) {
        const QString name = v.mid(i + 2, 4);
        // P sets the program code, and the display code as well if a date order is in force.
        xfGetDateFormatCode(name, SettingsW().m_programDateCode);
        if (dateOrder() >= 0)
            xfGetDateFormatCode(name, SettingsW().m_displayDateCode);
    }
    i = v.indexOf(QLatin1String("O="));
    if (i >= 0) {
        // Handled after P because it overrides both: the display code is set from O and then
        // copied to the program code.
        xfGetDateFormatCode(v.mid(i + 2, 4), SettingsW().m_displayDateCode);
        SettingsW().m_programDateCode = Settings().m_displayDateCode;
    }
    i = v.indexOf(QLatin1String("S="));
    if (i >= 0 && i + 2 < v.size())
        m_dateSeparatorOption = v.at(i + 2);
    i = v.indexOf(QLatin1String("M="));
    if (i >= 0 && i + 2 < v.size() && v.at(i + 2).toUpper() == QLatin1Char('Y'))
        m_dateRequired = 1;
    i = v.indexOf(QLatin1String("D="));
    if (i >= 0) {
        const qsizetype end = v.indexOf(QLatin1Char(' '), i + 2);
        // The expression ends at the next blank or at the end of the value. In "D=*TDY+1 S=/" the
        // blank is at 8, so six characters are taken: "*TDY+1".
        RareW().m_defaultDateExpression = v.mid(i + 2, end < 0 ? -1 : end - i - 2);
    }
    if (m_dateSeparatorOption.isNull()) {
        if (Edit().m_editCode == QLatin1String("Y")) {
            m_dateSeparatorOption = xfGetModelServices().DateSeparator();
        } else if (!Edit().m_editWord.isEmpty()) {
            // The first character of the word that is not blank serves as the separator, so "  /
            // /  " gives a slash.
            const QString plain = withoutBlanks(Edit().m_editWord);
            if (!plain.isEmpty())
                m_dateSeparatorOption = plain.at(0);
        }
    }
}

// Besides filling the picture, this sets m_dateSeparator, m_standardDateSeparator and m_dateType,
// which JoinDateParts and FormatDate work from. It has to run before them. If the format name is
// unknown, the picture and the date type stay as they were.
void xfFieldModel::GetDateFormatPicture(QString& picture)
{
    xfAttribute* a = FindAttribute(2197);
    if (!a)
        return;
    // The dollar sign marks a separator that has not been given. It is replaced by the format's
    // standard one once the name is recognised.
    m_dateSeparator = QLatin1Char('$');
    if (const xfAttribute* s = FindAttribute(2198)) {
        QString c, v, e;
        s->SplitRule(c, v, e);
        v.remove(QLatin1Char('\''));
        if (!v.isEmpty())
            m_dateSeparator = v.at(0);
    }
    QString c, v, e;
    a->SplitRule(c, v, e);
    v = v.toUpper();
    for (const DateName& d : kDateNames) {
        if (v != QLatin1String(d.name))
            continue;
        m_standardDateSeparator = QLatin1Char(d.separator);
        if (m_dateSeparator == QLatin1Char('$'))
            m_dateSeparator = m_standardDateSeparator;
        if (Settings().m_dateType != d.type) // written only on a change: the copies share it
            SettingsW().m_dateType = d.type;
        picture = QString::fromLatin1(d.picture).arg(m_dateSeparator);
        return;
    }
}

// Evaluates a date word with an optional offset in days: "*TDY-7" is a week ago and "*STRMNT+4"
// the fifth of this month. A plus is looked for first, and a minus only if there is none.
void xfFieldModel::EvaluateSpecialDate(const QString& text, int& year, int& month, int& day) const
{
    qint64 offset = 0;
    qsizetype i = text.indexOf(QLatin1Char('+'));
    if (i >= 0) {
        offset = xfWideToInt(text.mid(i + 1));
    } else if ((i = text.indexOf(QLatin1Char('-'))) >= 0) {
        offset = -xfWideToInt(text.mid(i + 1));
    }
    const QDateTime now = xfGetFieldServices().CurrentDateTime();
    const QDate today = now.date();
    const auto has = [&text](const char* a, const char* b) {
        return text.contains(QLatin1String(a)) || text.contains(QLatin1String(b));
    };
    QDateTime base;
    if (has("*TDY", "*TODAY"))
        base = now;
    else if (has("*STRMNT", "*STRMONTH"))
        base = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
    else if (has("*ENDMNT", "*ENDMONTH"))
        base = now.addDays(today.daysInMonth() - today.day());
    else if (has("*STRYR", "*STRYEAR"))
        base = QDateTime(QDate(today.year(), 1, 1), QTime(0, 0));
    else if (has("*ENDYR", "*ENDYEAR"))
        base = QDateTime(QDate(today.year(), 12, 31), QTime(0, 0));
    else
        base = QDateTime::fromSecsSinceEpoch(0);
    const QDateTime result = base.addSecs(offset * 86400);
    if (!result.isValid()) {
        // An impossible date is reported as three zeros, with no other signal to the caller.
        year = month = day = 0;
        return;
    }
    const QDate date = result.toLocalTime().date();
    year = date.year();
    month = date.month();
    day = date.day();
}

// Formats a stored date. A special word, or an empty or zero value with a default expression, is
// first turned into a real date and stored, so showing a field can change its value and notify its
// observers.
void xfFieldModel::FormatDateValue(QString& shown, const QString& stored)
{
    const bool special = stored.startsWith(QLatin1Char('*'));
    const QString& defaultDate = Rare().m_defaultDateExpression;
    if (((stored.isEmpty() || stored == QLatin1String("0")) && !defaultDate.isEmpty()) || special) {
        int y = 0, m = 0, d = 0;
        EvaluateSpecialDate(special ? stored : defaultDate, y, m, d);
        ShowDateParts(shown, stored, QString::number(d), QString::number(m), QString::number(y));
        QString ignored;
        // The stored form is obtained by reading back the text just shown, which keeps the two
        // consistent.
        QString text = QString::asprintf("%1.*f", Def().m_Decimals, ReadDateText(shown, ignored));
        // The number has lost a leading zero if 5 or 7 digits remain: 30524 becomes "030524".
        if (text.size() == 5 || text.size() == 7)
            text.prepend(QLatin1Char('0'));
        // The special word is replaced in list A as well; otherwise the next GetValue would bring
        // it back.
        if (special)
            for (QString& v : EditW().m_listAValues)
                if (v == stored)
                    v = text;
        // Must be set before SetValue, which would otherwise record the special word or empty
        // value as the previous one.
        m_previousValueKept = 1;
        SetValue(text, true);
        return;
    }
    if (!stored.isEmpty() && stored != QLatin1String("0")) {
        QString d, m, y;
        xfSplitDate(stored, d, m, y, Settings().m_programDateCode, false);
        ShowDateParts(shown, stored, d, m, y);
    }
}

// Lays out the parts by the field's width. For 5 March 2024, month first, width 6 gives "030524",
// width 8 gives "03/05/24" with a separator or "03052024" without, and width 10 gives
// "03/05/2024". Other widths leave the shown text alone.
void xfFieldModel::ShowDateParts(QString& shown, const QString& stored, const QString& day, const QString& month,
                                 const QString& year)
{
    Q_UNUSED(stored);
    const QString d = padLeft(withoutBlanks(day), 2);
    const QString m = padLeft(withoutBlanks(month), 2);
    QString y = withoutBlanks(year);
    const int width = GetWidth();
    // Two-digit years take the client's one window: 00-69 20xx, 70-99 19xx.
    const auto widen = [&y] {
        if (y.size() < 4)
            y = QString::number(xfExpandTwoDigitYear(int(xfWideToInt(y))));
    };
    if (width == 6) {
        if (y.size() > 2)
            y = y.right(2);
    } else if (width == 8) {
        if (!m_dateSeparatorOption.isNull())
            y = y.right(2);
        else
            widen();
    } else if (width == 10) {
        // The standard separator is stored in the option, not just used here, so ReadDateText
        // later allows for it in the length.
        if (m_dateSeparatorOption.isNull())
            m_dateSeparatorOption = m_standardDateSeparator;
        widen();
    } else {
        return;
    }
    const int order = dateOrder();
    const bool separated = width == 10 || (width == 8 && !m_dateSeparatorOption.isNull());
    const QString sep = separated ? QString(m_dateSeparatorOption) : QString();
    switch (order) {
    case 0: shown = y + sep + m + sep + d; break;
    case 1: shown = d + sep + m + sep + y; break;
    case 2: shown = m + sep + d + sep + y; break;
    default: break;
    }
}

// Reads a shown date back into a number, taking the parts by the date order and joining them by
// the display date code. With length 8, a separator and month first, "3/05/24" gives "030524",
// then month 03, day 05, year 2024; code 18 joins these to "03052024".
double xfFieldModel::ReadDateText(const QString& text, QString& stored) const
{
    if (text.isEmpty())
        return 0.0;
    QString digits = digitsOf(text);
    // The two separators do not count as digits. Filling up to this length restores a leading zero
    // that was not typed, without which the positions below would be off by one.
    const int target = Def().m_Length - (m_dateSeparatorOption.isNull() ? 0 : 2);
    digits = padLeft(digits, target);
    const int order = dateOrder();
    const int L = Def().m_Length;
    const bool longField = L == 8 || L == 10;
    QString d, m, y;
    if (order == 1 || order == 2) {
        if (L == 6 || longField) {
            d = digits.mid(0, 2);
            m = digits.mid(2, 2);
            y = L == 6 ? digits.mid(4, 2) : (digits.size() == 8 ? digits.right(4) : digits.right(2));
            // Day-first and month-first texts are cut at the same places, so one swap serves for
            // the second.
            if (order == 2)
                std::swap(d, m);
        }
    } else if (order == 0) {
        if (L == 6) {
            y = digits.mid(0, 2);
            m = digits.mid(2, 2);
            d = digits.mid(4, 2);
        } else if (longField) {
            d = digits.right(2);
            if (digits.size() == 8) {
                y = digits.mid(0, 4);
                m = digits.mid(4, 2);
            } else {
                y = digits.mid(0, 2);
                m = digits.mid(2, 2);
            }
        }
    }
    if (longField && y.size() == 2)
        y = QString::number(xfExpandTwoDigitYear(int(xfWideToInt(y))));
    QString joined;
    switch (Settings().m_displayDateCode) {
    case 12: case 18: joined = m + d + y; break;
    case 13: case 17: joined = d + m + y; break;
    case 11: case 14: case 15: case 16: joined = y + m + d; break;
    default: break;
    }
    stored = joined;
    return xfParseEditedNumber(joined, Def().m_Length, Def().m_Decimals, QLatin1Char(','));
}

// Stores the date a special word stands for. Without date editing the layout follows the format
// name, and a name other than the three handled leaves the text empty, which clears the field.
void xfFieldModel::SetSpecialDateValue(const QString& formatName, const QString& special)
{
    int y = 0, m = 0, d = 0;
    EvaluateSpecialDate(special, y, m, d);
    QString text;
    if (!IsDateEdited()) {
        const bool twoDigits = Def().m_Length == 6;
        // A six-digit field has room for two year digits: 1999 becomes 99 and 2024 becomes 24.
        const int year = twoDigits ? (y < 2000 ? y - 1900 : y - 2000) : y;
        const int yw = twoDigits ? 2 : 4;
        if (formatName == QLatin1String("*DMY"))
            text = QString::asprintf("%02d%02d%0*d", d, m, yw, year);
        else if (formatName == QLatin1String("*MDY"))
            text = QString::asprintf("%02d%02d%0*d", m, d, yw, year);
        else if (formatName == QLatin1String("*YMD"))
            text = QString::asprintf("%0*d%02d%02d", yw, year, m, d);
    } else {
        xfJoinDateParts(Settings().m_displayDateCode, text, QString::number(y), QString::number(m), QString::number(d));
    }
    SetValue(text, true);
}

void xfFieldModel::FillBlankDate(QString& text) const
{
    // Blanks, underscores and separators are what an unfilled entry mask consists of, so
    // "__/__/____" counts as blank. If anything else remains, the text is not touched.
    QString copy = text;
    copy.remove(QLatin1Char(' '));
    copy.remove(QLatin1Char('_'));
    copy.remove(m_dateSeparator);
    if (!copy.isEmpty())
        return;
    if (const xfAttribute* a = FindAttribute(2199)) {
        QString c, v, e;
        a->SplitRule(c, v, e);
        // With attribute 2199 the quoted text after *BLANK is used. Without *BLANK or quotes the
        // text stays blank, and the built-in dates below do not apply either.
        if (v.toUpper().contains(QLatin1String("*BLANK"))) {
            bool quoted = false;
            const QString part = quotedPart(v, &quoted);
            if (quoted)
                text = part;
        }
        return;
    }
    // Formats with a two-digit year get year 40, such as "40/01/01" for type 6, and those with
    // four digits get year 1, such as "0001-01-01" for type 1.
    if (Settings().m_dateType >= 5 && Settings().m_dateType <= 8)
        JoinDateParts(text, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("40"));
    else if (Settings().m_dateType >= 1 && Settings().m_dateType <= 4)
        JoinDateParts(text, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"));
}

// Puts the parts in the order of m_dateType with m_dateSeparator between them. A type outside 1 to
// 8 leaves the text unchanged.
void xfFieldModel::JoinDateParts(QString& text, const QString& day, const QString& month, const QString& year) const
{
    QString d = padLeft(withoutBlanks(day), 2);
    const QString m = padLeft(withoutBlanks(month), 2);
    QString y = withoutBlanks(year);
    const QChar s = m_dateSeparator;
    switch (Settings().m_dateType) {
    case 1: case 4: text = padLeft(y, 4) + s + m + s + d; break;
    case 2: text = m + s + d + s + padLeft(y, 4); break;
    case 3: text = d + s + m + s + padLeft(y, 4); break;
    // This format has no month: the day is the day of the year, filled to three digits, so 1
    // becomes "001".
    case 5: text = padLeft(y, 2) + s + padLeft(d, 3); break;
    case 6: text = padLeft(y, 2) + s + m + s + d; break;
    case 7: text = d + s + m + s + padLeft(y, 2); break;
    case 8: text = m + s + d + s + padLeft(y, 2); break;
    default: break;
    }
}

// Splits and rejoins by the same date type, which brings the parts to full width with the field's
// separator. The parts are returned to the caller too.
QString xfFieldModel::FormatDate(const QString& value, QString& day, QString& month, QString& year) const
{
    xfSplitDate(value, day, month, year, Settings().m_dateType, false);
    QString text;
    JoinDateParts(text, day, month, year);
    return text;
}

// ---------------------------------------------------------------------------
// Times

QChar xfFieldModel::timeSeparator(const xfAttribute& attribute) const
{
    QString c, v, e;
    attribute.SplitRule(c, v, e);
    QChar separator = QLatin1Char(':');
    if (v == QLatin1String("*HMS")) {
        // Attribute 2207 can choose the separator for *HMS alone. The other formats use a fixed
        // one, and an empty choice keeps the colon.
        if (const xfAttribute* s = FindAttribute(2207)) {
            QString c2, v2, e2;
            s->SplitRule(c2, v2, e2);
            v2 = trimLeft(v2);
            if (!v2.isEmpty())
                separator = v2.at(0);
        }
    } else if (v == QLatin1String("*ISO") || v == QLatin1String("*EUR")) {
        separator = QLatin1Char('.');
    }
    return separator;
}

namespace {
bool readTime(const QString& typed, QChar separator, int& h, int& m, int& s)
{
    QString t = typed;
    // Period, colon and the field's separator are all dropped, so a time typed in another style is
    // still read. The ranges are tested only after a successful split, and 24:00:00 is refused.
    t.remove(QLatin1Char('.'));
    t.remove(QLatin1Char(':'));
    t.remove(separator);
    return xfSplitTime(t, h, m, s) && h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}
} // namespace

void xfFieldModel::NormalizeTime(const QString& typed, QString& shown, const xfAttribute& attribute) const
{
    // The typed text is copied first, so a time that cannot be read is passed on as typed and
    // CheckTime can report it. Hours 9, minutes 5 and seconds 0 come out as "09:05:00".
    shown = typed;
    const QChar separator = timeSeparator(attribute);
    int h = 0, m = 0, s = 0;
    if (readTime(typed, separator, h, m, s))
        shown = QString::asprintf("%2.2d", h) + separator + QString::asprintf("%2.2d", m) + separator
            + QString::asprintf("%2.2d", s);
}

// Uses the same reader and separator as NormalizeTime, so the two agree on what a valid time is.
int xfFieldModel::CheckTime(const xfAttribute& attribute, const QString& text) const
{
    int h = 0, m = 0, s = 0;
    return readTime(text, timeSeparator(attribute), h, m, s) ? Accepted : FailTime;
}
