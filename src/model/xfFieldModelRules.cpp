// Field model: validation, conditioned state, function-key legends, host
// commands and filter conditions.
#include "model/xfFieldModel.h"
#include "model/xfFieldModelText.h"

#include "foundation/xfResourceStrings.h"
#include "model/xfDateUtils.h"
#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"
#include "model/xfModelServices.h"

namespace {

// Decides how a display field behaves: whether its input is accepted, which attributes and colours
// apply under the current indicators, how a legend line splits into key fields, and which host
// commands or filters the field fits. Most answers come from the field's attributes, found by
// number, with a rule split into condition, value and event. Validate returns a failure identifier
// that GetValidationMessage turns into text, and the two share the pending mark that switches
// range and comparison rules on. Command matching reuses the filter evaluation at the end, and
// command activation and the auto-enter query write the same member.
QString conditionPart(const xfAttribute& attribute)
{
    QString c, v, e;
    attribute.SplitRule(c, v, e);
    return c;
}

// Inserts `separator` `decimals` characters from the end of `number` when
// the number is longer than that.
QString withDecimalPoint(QString number, int decimals, QChar separator)
{
    if (decimals > 0 && number.size() > decimals)
        number.insert(number.size() - decimals, separator);
    return number;
}

// Century years are leap years only when 400 divides them: 2000 is one, 1900 is not.
bool isLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

template <class T>
int compareBy(const QString& op, const T& x, const T& c)
{
    if (op == QLatin1String("EQ")) return x == c;
    if (op == QLatin1String("NE")) return x != c;
    if (op == QLatin1String("LT")) return x < c;
    if (op == QLatin1String("NL")) return x >= c;
    if (op == QLatin1String("GT")) return x > c;
    if (op == QLatin1String("NG")) return x <= c;
    if (op == QLatin1String("LE")) return x <= c;
    if (op == QLatin1String("GE")) return x >= c;
    return 1;
}

// The code is the position in the table plus one, so the order of the names matters: "*JUL" gives
// 5, the value CheckDateParts tests for a day-of-year date. An unknown name gives 255.
int dateTypeOf(const QString& name)
{
    static const char* names[] = {"*ISO", "*USA", "*EUR", "*JIS", "*JUL", "*YMD", "*DMY", "*MDY"};
    for (int i = 0; i < 8; ++i)
        if (name == QLatin1String(names[i]))
            return i + 1;
    return 255;
}

} // namespace

// ---------------------------------------------------------------------------
// Validation

int xfFieldModel::Validate(const QString& text, int runRules)
{
    // Blank input under CheckAB skips just the range and comparison rules; the date and time
    // checks below still see it.
    const bool blankAllowed = (m_checkFlags & CheckAB) && trimLeft(text).isEmpty();
    if (!blankAllowed && runRules && m_rulesPending) {
        if (const xfAttribute* range = FindAttribute(2115))
            return CheckRange(*range, text);
        if (const xfAttribute* comp = FindAttribute(2032))
            return CheckComparison(*comp, text);
    }
    if (xfAttribute* date = FindAttribute(2197)) {
        QString c, v, e;
        date->SplitRule(c, v, e);
        v = v.toUpper();
        // The upper-case form is written back into the attribute, so validating changes the rule's
        // stored value as well as reading it.
        date->m_value = v;
        const int type = dateTypeOf(v);
        QString d, m, y;
        xfSplitDate(text, d, m, y, type, false);
        return CheckDateParts(d, m, y, type);
    }
    // A negative display date code means there is no date layout to check against, which leaves a
    // time attribute as the last possible rule.
    if (Settings().m_displayDateCode < 0) {
        if (const xfAttribute* time = FindAttribute(2206))
            return CheckTime(*time, text);
        return Accepted;
    }
    if (text.isEmpty() && m_dateRequired == 0)
        return Accepted;
    QString stored;
    // The typed text is first turned into its stored form, because the split below works on that
    // form.
    ReadDateText(text, stored);
    QString d, m, y;
    xfSplitDate(stored, d, m, y, Settings().m_displayDateCode, false);
    return CheckDateParts(d, m, y, Settings().m_displayDateCode);
}

// A quote anywhere in the rule's value selects the text check; bounds without quotes are compared
// as numbers.
int xfFieldModel::CheckRange(const xfAttribute& attribute, const QString& text)
{
    const bool quoted = valuePart(attribute).contains(QLatin1Char('\''));
    const int ok = quoted ? CheckTextRange(attribute, text) : CheckNumericRange(attribute, text);
    return ok ? Accepted : FailRange;
}

// The operator is the first two characters of the value, and the constant follows the first blank,
// as in "GT 1000".
int xfFieldModel::CheckComparison(const xfAttribute& attribute, const QString& text)
{
    const QString v = valuePart(attribute);
    const QString op = v.left(2);
    const int ok = v.contains(QLatin1Char('\'')) ? CheckTextComparison(attribute, text, op)
                                                 : CheckNumericComparison(attribute, text, op);
    return ok ? Accepted : FailComparison;
}

int xfFieldModel::CheckNumericRange(const xfAttribute& attribute, const QString& text)
{
    QString t = text;
    if (Def().m_DataType == QLatin1Char('N'))
        t.remove(xfGetModelServices().ThousandsSeparator());
    QString parsed;
    ParseDisplayText(parsed, t);
    const double x = xfWideToDouble(parsed);
    const QString v = valuePart(attribute);
    const qsizetype blank = v.indexOf(QLatin1Char(' '));
    QString low = blank < 0 ? v : v.left(blank);
    QString high = blank < 0 ? QString() : v.mid(blank);
    // Both bounds get the field's decimals before the comparison: the value "100 999" on a field
    // with 2 decimals accepts 1.00 through 9.99, ends included.
    low = withDecimalPoint(low, Def().m_Decimals, QLatin1Char('.'));
    high = withDecimalPoint(high.trimmed(), Def().m_Decimals, QLatin1Char('.'));
    return (xfWideToDouble(low) <= x && x <= xfWideToDouble(high)) ? 1 : 0;
}

int xfFieldModel::CheckTextRange(const xfAttribute& attribute, const QString& text) const
{
    QString v = valuePart(attribute);
    // With the quotes gone, the first blank parts the two bounds: "'A' 'F'" becomes "A F", giving
    // A and F.
    v.remove(QLatin1Char('\''));
    const qsizetype blank = v.indexOf(QLatin1Char(' '));
    const QString low = (blank < 0 ? v : v.left(blank)).trimmed();
    const QString high = (blank < 0 ? QString() : v.mid(blank)).trimmed();
    const qint64 c = xfWideToInt(high);
    const qint64 r = xfWideToInt(text);
    if (!low.isEmpty() && Def().m_Length == 1 && low.at(0) < QLatin1Char('A') && c >= 0 && c <= 9) {
        if (text >= low && text <= QLatin1String("Z"))
            return 1;
        return (r >= 0 && c >= r) ? 1 : 0;
    }
    if (low.isEmpty())
        return ((c > 0 || high == QLatin1String("0")) && r == 0 && text != QLatin1String("0")) ? 1 : 0;
    return (text >= low && text <= high) ? 1 : 0;
}

int xfFieldModel::CheckNumericComparison(const xfAttribute& attribute, const QString& text, const QString& op)
{
    QString t = text;
    if (Def().m_DataType == QLatin1Char('N'))
        t.remove(xfGetModelServices().ThousandsSeparator());
    QString parsed;
    ParseDisplayText(parsed, t);
    const double x = xfWideToDouble(parsed);
    const QString v = valuePart(attribute);
    const qsizetype blank = v.indexOf(QLatin1Char(' '));
    QString constant = blank < 0 ? QString() : trimLeft(v.mid(blank));
    // The constant is scaled like the input: "GT 1000" on a field with 2 decimals tests for more
    // than 10.00.
    constant = withDecimalPoint(constant, Def().m_Decimals, QLatin1Char('.'));
    return compareBy(op, x, xfWideToDouble(constant));
}

int xfFieldModel::CheckTextComparison(const xfAttribute& attribute, const QString& text, const QString& op) const
{
    // Input made of blanks becomes empty, and so does a blank constant such as ' ' once its quotes
    // are removed and it is trimmed. The two therefore compare as equal.
    QString t = trimLeft(text).isEmpty() ? QString() : text;
    const QString v = valuePart(attribute);
    const qsizetype blank = v.indexOf(QLatin1Char(' '));
    QString constant = blank < 0 ? QString() : v.mid(blank);
    constant.remove(QLatin1Char('\''));
    constant.remove(QLatin1Char('!'));
    constant = constant.trimmed();
    return compareBy(op, t, constant);
}

// The parts arrive as day, month and year. For the day-of-year types the first part holds the day
// number and the second is not tested.
int xfFieldModel::CheckDateParts(const QString& first, const QString& second, const QString& year, int type) const
{
    const int a = int(xfWideToInt(first));
    const int b = int(xfWideToInt(second));
    const int y = int(xfWideToInt(year));
    // A date whose three parts are all zero counts as not entered and is accepted before the
    // calendar is consulted.
    if (a == 0 && b == 0 && y == 0)
        return Accepted;
    if (type == 5 || type == 15) {
        // Day 366 needs a leap year, so 366 of 2024 passes and 366 of 2023 fails. A year below 100
        // is expanded first, because the leap rule depends on the century.
        const bool ok = y >= 0 && a >= 1 && (a <= 365 || (a == 366 && isLeapYear(y < 100 ? xfExpandTwoDigitYear(y) : y)));
        return ok ? Accepted : FailDate;
    }
    return xfIsValidDate(a, b, y) ? Accepted : FailDate;
}

// The failure identifier is also the number of the attribute that holds the rule. Without that
// attribute the caller's text stays untouched, but the pending mark is cleared on that path too.
void xfFieldModel::GetValidationMessage(int identifier, QString& text)
{
    const xfAttribute* a = FindAttribute(identifier);
    if (!a) {
        m_rulesPending = 0;
        return;
    }
    const QString v = valuePart(*a);
    const bool quoted = v.contains(QLatin1Char('\''));
    const QChar ds = xfGetModelServices().DecimalSeparator();
    QString message;
    // The user reads the field's description where it has one, not its
    // name in the display file.
    const QString shownName = GetDescription().trimmed().isEmpty() ? m_Name : GetDescription().trimmed();
    if (identifier == FailComparison) {
        static const char* ops[] = {"EQ", "NE", "LT", "NL", "GT", "NG", "LE", "GE"};
        const QString op = v.left(2);
        const qsizetype blank = v.indexOf(QLatin1Char(' '));
        QString constant = blank < 0 ? QString() : v.mid(blank).trimmed();
        if (!quoted)
            constant = withDecimalPoint(constant, Def().m_Decimals, ds);
        // The string number is the base plus the operator's place in the table, so the table and
        // the resource strings must keep the same order: GT, at place 4, loads 57482.
        for (int i = 0; i < 8; ++i)
            if (op == QLatin1String(ops[i]))
                message = xfFormatMessageText(xfLoadResourceString(57478 + i), {shownName, constant});
    } else if (identifier == FailRange) {
        const qsizetype blank = v.indexOf(QLatin1Char(' '));
        // The bounds without the blanks that part them.
        QString low = (blank < 0 ? v : v.left(blank)).trimmed();
        QString high = blank < 0 ? QString() : v.mid(blank).trimmed();
        if (!quoted && Def().m_Decimals > 0) {
            // The message uses the decimal separator from the model services, whereas the checks
            // themselves put in a plain point for the number conversion.
            low = withDecimalPoint(low, Def().m_Decimals, ds);
            high = withDecimalPoint(high, Def().m_Decimals, ds);
        }
        message = xfFormatMessageText(xfLoadResourceString(57477), {shownName, low, high});
    } else if (identifier == FailDate) {
        message = xfFormatMessageText(xfLoadResourceString(57352), {shownName});
    } else if (identifier == FailTime) {
        message = xfFormatMessageText(xfLoadResourceString(57497), {shownName});
    }
    // An identifier without a message of its own, or an operator missing from the table, leaves
    // the caller's text as it was.
    if (!message.isEmpty())
        text = message;
    // While this stays 0, Validate passes over the range and comparison rules, even when its
    // caller asks for them.
    m_rulesPending = 0;
}

// ---------------------------------------------------------------------------
// Conditioned state

quint32 xfFieldModel::GetActiveDisplayAttributes(const xfInd99Model& indicators) const
{
    quint32 result = 0;
    for (quint32 bit : {quint32(DspBL), quint32(DspCS), quint32(DspHI), quint32(DspRI), quint32(DspUL)}) {
        if (!(m_dspFlags & bit))
            continue;
        int index = 0;
        // A flag's condition is stored at the flag's bit position, so the shifts are counted to
        // find it: 0x20 takes five shifts and reads entry 5.
        for (quint32 b = bit; b > 1; b >>= 1)
            ++index;
        if (holdsUnder(&indicators, m_flagConditions[index]))
            result |= bit;
    }
    return result;
}

// Handles attributes whose value names another field, as in "&FLD1": the name without its "&" is
// looked up through fieldOf, and that field's current value supplies the flags. Flags from several
// such attributes add up, and a name that fieldOf cannot resolve adds none.
quint32 xfFieldModel::GetReferencedDisplayFlags(
    const xfInd99Model& indicators, const std::function<const xfBaseModel*(const QString&)>& fieldOf) const
{
    quint32 result = 0;
    const xfAttributeList& list = GetAttributes();
    for (qsizetype i = 0; i < list.GetSize(); ++i) {
        const xfAttribute* attribute = list.GetAt(i);
        if (!attribute || attribute->m_identifier != 2041)
            continue;
        QString condition, value, event;
        attribute->SplitRule(condition, value, event);
        if (!value.startsWith(QLatin1Char('&')) || !holdsUnder(&indicators, condition))
            continue;
        if (const xfBaseModel* field = fieldOf(value.mid(1).trimmed()))
            result |= ReferenceDisplayFlags(field->GetValueText().trimmed());
    }
    return result;
}

quint32 xfFieldModel::GetActiveColor(const xfInd99Model& indicators) const
{
    const xfFieldStyleColours style = xfGetFieldServices().GetStyleColours(QString());
    quint32 result = 0;
    for (int i = 0; i < 6; ++i)
        if ((m_colourBits & (1u << i)) && holdsUnder(&indicators, Owned().m_colourConditions[i]))
            result = style.text[size_t(i)];
    return result;
}

// Reverses the lookup of GetActiveColor: the text colour is searched in the same style and the
// back colour at its index is returned. If two entries share a text colour, the first one decides;
// an unknown colour gives 0.
quint32 xfFieldModel::GetBackColorFor(quint32 colour) const
{
    const xfFieldStyleColours style = xfGetFieldServices().GetStyleColours(QString());
    for (size_t i = 0; i < 6; ++i)
        if (style.text[i] == colour)
            return style.back[i];
    return 0;
}

int xfFieldModel::GetAttributeCombination(quint32 bits) const
{
    const quint32 BL = DspBL, HI = DspHI, RI = DspRI, UL = DspUL;
    if (bits < 2)
        return 0;
    // The order of this table is the numbering of the results, and smaller sets stand before
    // larger ones. HI with UL therefore stops at its own entry and gives 8, not at a three-way set
    // that also contains both.
    const quint32 combos[] = {HI, RI, UL, BL | HI, BL | RI, BL | UL, HI | RI, HI | UL, RI | UL,
                              BL | HI | RI, BL | HI | UL, BL | RI | UL, HI | RI | UL, BL | HI | RI | UL};
    for (int i = 0; i < 14; ++i)
        if ((bits & ~combos[i]) == 0)
            return i + 1;
    return 0;
}

int xfFieldModel::IsAutoEnter(const xfInd99Model* indicators)
{
    // The mark is worked out afresh on each call. ApplyCommandActivation sets the same member, so
    // a call made after it replaces the value set there.
    m_autoEnter = 0;
    if ((m_checkFlags & CheckER) && Rare().m_checkConditions.size() > IndexER)
        m_autoEnter = holdsUnder(indicators, Rare().m_checkConditions[IndexER]) ? 1 : 0;
    return m_autoEnter;
}

// A hidden field passes at once. Otherwise at least one of the list conditions must hold, so an
// empty list gives false, and the two display flags can then only turn a true result into false.
bool xfFieldModel::IsConditionMet() const
{
    if (IsHidden())
        return true;
    bool r = false;
    for (const QString& c : Edit().m_listAConditions)
        if (ownerHolds(c)) {
            r = true;
            break;
        }
    // For a field that is not marked as displayed, the two display flags below have no say.
    if (m_displayed == 0)
        return r;
    // Non-display without a condition rules the field out for good; with one, it rules it out
    // while that condition holds.
    if ((m_dspFlags & DspND) && m_owner) {
        const QString& c = m_flagConditions[3];
        if (c.isEmpty())
            r = false;
        else
            r = r && !ownerHolds(c);
    }
    // This flag works the other way round from the one above: its condition has to hold for the
    // field to pass, and without a condition the field fails.
    if ((m_dspFlags & DspNotShown) && m_owner) {
        const QString& c = m_flagConditions[13];
        if (c.isEmpty())
            r = false;
        else
            r = r && ownerHolds(c);
    }
    return r;
}

// Answers for the indicators passed in, while IsNonDisplay asks the field's owner. An
// unconditional flag gives 1 in both.
int xfFieldModel::IsNonDisplayUnder(const xfInd99Model& indicators) const
{
    if (!(m_dspFlags & DspND))
        return 0;
    const QString& c = m_flagConditions[3];
    return c.isEmpty() ? 1 : (indicators.EvaluateCondition(c) ? 1 : 0);
}

int xfFieldModel::IsNonDisplay() const
{
    if (!(m_dspFlags & DspND))
        return 0;
    const QString& c = m_flagConditions[3];
    // Without an owner the condition cannot be evaluated, and the field is then treated as
    // non-display.
    if (c.isEmpty() || !m_owner)
        return 1;
    return ownerHolds(c) ? 1 : 0;
}

int xfFieldModel::IsDisplayConditionUnder(const xfInd99Model& indicators) const
{
    if (!(m_dspFlags & DspNotShown))
        return 0;
    const QString& c = m_flagConditions[13];
    return c.isEmpty() ? 1 : (indicators.EvaluateCondition(c) ? 1 : 0);
}

int xfFieldModel::IsDisplayCondition() const
{
    if (!(m_dspFlags & DspNotShown))
        return 0;
    const QString& c = m_flagConditions[13];
    if (c.isEmpty() || !m_owner)
        return 1;
    return ownerHolds(c) ? 1 : 0;
}

// Differs from IsDisplayCondition in its defaults: a field without the flag counts as met here
// (1), and a conditional flag without an owner counts as not met (0). IsDisplayCondition gives the
// opposite answer in both cases.
int xfFieldModel::IsDisplayConditionMet() const
{
    if (!(m_dspFlags & DspNotShown))
        return 1;
    const QString& c = m_flagConditions[13];
    if (c.isEmpty())
        return 1;
    if (!m_owner)
        return 0;
    return ownerHolds(c) ? 1 : 0;
}

xfAttribute* xfFieldModel::GetActiveAttribute(int identifier) const
{
    xfAttribute* a = FindAttribute(identifier);
    // Even an attribute without a condition is withheld while the field has no owner.
    if (!a || !m_owner)
        return nullptr;
    const QString c = conditionPart(*a);
    // Attribute 2037 is returned whatever its condition says, so its caller has to look at the
    // condition itself if it matters.
    if (c.isEmpty() || identifier == 2037 || ownerHolds(c))
        return a;
    return nullptr;
}

// The restriction comes from the owner: it applies only while the condition on the owner's
// attribute 2113 holds. The field then needs an attribute 2104 whose own condition holds; in the
// other cases it passes.
int xfFieldModel::PassesFormatCondition() const
{
    if (!m_owner)
        return 1;
    const xfAttribute* a = m_owner->FindAttribute(2113);
    if (!a)
        return 1;
    const QString c = conditionPart(*a);
    if (c.isEmpty() || !ownerHolds(c))
        return 1;
    const xfAttribute* b = FindAttribute(2104);
    return (b && ownerHolds(conditionPart(*b))) ? 1 : 0;
}

void xfFieldModel::SetChangeIndicators(int value)
{
    if (!m_owner)
        return;
    xfInd99Model* indicators = m_owner->GetIndicators();
    if (!indicators)
        return;
    const auto apply = [&](const xfAttribute& a) {
        const QString v = trimLeft(valuePart(a));
        bool ok = false;
        // The indicator number is the first two characters of the value, so "05 text" addresses
        // indicator 5. A value that does not start with a number is skipped.
        const int n = v.left(2).toInt(&ok);
        if (ok)
            indicators->SetIndicator(n, value != 0);
    };
    // The field's list may hold several of these attributes and each is applied; from the owner,
    // the one that FindAttribute returns is used.
    for (const auto& a : GetAttributes())
        if (a->m_identifier == 2016)
            apply(*a);
    if (const xfAttribute* own = m_owner->FindAttribute(2016))
        apply(*own);
}

// ---------------------------------------------------------------------------
// Function-key legends

namespace {

// The number of digits at `pos` and their value.
int readDigits(const QString& text, qsizetype pos, int& value)
{
    int n = 0;
    value = 0;
    while (pos + n < text.size() && text.at(pos + n) >= QLatin1Char('0') && text.at(pos + n) <= QLatin1Char('9')) {
        // Only the first six digits enter the value, which keeps a long run from overflowing the
        // int. The count still covers the whole run, so callers can step past it.
        if (n < 6)
            value = value * 10 + (text.at(pos + n).unicode() - '0');
        ++n;
    }
    return n;
}

// Mode bits of the token search: which prefixes are no longer looked for.
constexpr int kSkipF = 1;
constexpr int kSkipCmd = 2;

// Returns where the next key token starts, or -1, and sets prefixLength to the characters ahead of
// the digits: 1 for "F", 3 for "CMD", 0 for a bare number. Key numbers run from 1 to 24. The
// capital letters are matched as they stand, so lower-case text does not start a token.
int findToken(const QString& text, qsizetype start, int& prefixLength, int skip)
{
    prefixLength = 1;
    qsizetype fPos = -1;
    qsizetype cmdPos = -1;
    if (!(skip & kSkipF)) {
        const qsizetype f = text.indexOf(QLatin1Char('F'), start);
        if (f >= 0) {
            int value = 0;
            const int n = readDigits(text, f + 1, value);
            if (n == 0) {
                int p = 1;
                // An "F" without digits is an ordinary letter. The search restarts from the same
                // place without looking for "F", so a CMD token or a bare number can still be
                // found: in "FINE F3=Exit" the 3 is found as a bare number and the result is 5,
                // the place of the second "F".
                const int r = findToken(text, start, p, skip | kSkipF);
                if (r >= 0) {
                    prefixLength = p;
                    return r;
                }
            } else if (value < 1 || value > 24) {
                int p = 1;
                // A number outside 1 to 24, as in "F99", is no key, so the search resumes just
                // behind that "F" with the same prefixes allowed.
                const int r = findToken(text, f + 1, p, skip);
                if (r >= 0) {
                    prefixLength = p;
                    return r;
                }
            } else {
                fPos = f;
            }
        }
    }
    if (!(skip & kSkipCmd)) {
        const qsizetype c = text.indexOf(QLatin1String("CMD"), start);
        if (c >= 0) {
            int value = 0;
            const int n = readDigits(text, c + 3, value);
            if (n == 0) {
                // A CMD that is no key starts a new search only when no valid F key is in hand;
                // otherwise that F key is the answer.
                if (fPos < 0) {
                    int p = 1;
                    const int r = findToken(text, start, p, skip | kSkipCmd);
                    if (r >= 0) {
                        prefixLength = p;
                        return r;
                    }
                }
            } else if (value < 1 || value > 24) {
                if (fPos < 0) {
                    int p = 1;
                    const int r = findToken(text, c + 1, p, skip);
                    if (r >= 0) {
                        prefixLength = p;
                        return r;
                    }
                }
            } else {
                cmdPos = c;
            }
        }
    }
    if (fPos >= 0 && cmdPos >= 0) {
        // When both kinds are present the one further left is the next token, so legends are cut
        // in reading order.
        if (cmdPos < fPos) {
            prefixLength = 3;
            return int(cmdPos);
        }
        prefixLength = 1;
        return int(fPos);
    }
    if (fPos >= 0) {
        prefixLength = 1;
        return int(fPos);
    }
    if (cmdPos >= 0) {
        prefixLength = 3;
        return int(cmdPos);
    }
    // A bare key number followed by a blank or "=" ends a legend too.
    qsizetype from = start;
    while (true) {
        qsizetype d = from;
        while (d < text.size() && !(text.at(d) >= QLatin1Char('0') && text.at(d) <= QLatin1Char('9')))
            ++d;
        // At least two characters must follow the first digit, so a number at the very end of the
        // text does not end a legend.
        if (d >= text.size() || d >= text.size() - 2)
            return -1;
        int value = 0;
        const int n = readDigits(text, d, value);
        const qsizetype after = d + n;
        if (after < text.size() && (text.at(after) == QLatin1Char(' ') || text.at(after) == QLatin1Char('='))
            && value >= 1 && value <= 24) {
            prefixLength = 0;
            // The position is one before the number, so a legend that ends here also leaves out
            // the character ahead of the digits.
            return int(d - 1);
        }
        from = d + 1;
    }
}

} // namespace

int xfFieldModel::FindFunctionKeyToken(const QString& text, qsizetype start, int& prefixLength, int mode) const
{
    // Mode 1 leaves out the "F" prefix and mode 2 leaves out "CMD"; another value searches for
    // both.
    const int skip = mode == 1 ? kSkipF : (mode == 2 ? kSkipCmd : 0);
    return findToken(text, start, prefixLength, skip);
}

// Builds a separate field for one legend and leaves adding it to a format to the caller. The
// fields made from one source share the same name, so the name does not tell them apart.
std::unique_ptr<xfFieldModel> xfFieldModel::makeLegendField(const QString& legend, const QString& key) const
{
    auto field = std::make_unique<xfFieldModel>();
    field->SetName(QStringLiteral("FKEYVAR_%1").arg(m_Name));
    field->DefW().m_ControlType = 803;
    field->DefW().m_Hidden = 0;
    field->SetDisplayed(1);
    field->SetValue(legend, true);
    const auto add = [&field](int id, const QString& rule) {
        auto a = std::make_unique<xfAttribute>(id, rule);
        // The rule is parsed before the attribute is moved into the field, since the local pointer
        // is empty afterwards.
        a->ParseRule();
        field->AddAttribute(std::move(a));
    };
    if (!key.isEmpty())
        add(801, QStringLiteral("T();R(K%1=1);E(SUBMIT)").arg(key));
    if (m_dspFlags & DspND)
        add(2041, QStringLiteral("T(%1);R(ND);E()").arg(m_flagConditions[3]));
    if (m_dspFlags & DspNotShown)
        add(2041, QStringLiteral("T(%1);R(D);E()").arg(m_flagConditions[13]));
    add(101, QStringLiteral("T();R(%1);E()").arg(legend));
    add(810, QStringLiteral("T();R();E()"));
    return field;
}

// Cuts the Enter legend off the front of the text and leaves the rest for the key search.
// "Enter=Run F3=Exit" yields the legend "Enter=Run " and leaves "F3=Exit". Without either word the
// text is unchanged and the result is 0.
int xfFieldModel::BuildEnterKeyField(std::vector<std::unique_ptr<xfFieldModel>>& list, QString& text)
{
    const QString upper = text.toUpper();
    qsizetype at = upper.indexOf(QLatin1String("ENTER"));
    if (at < 0)
        at = upper.indexOf(QLatin1String("INVIO"));
    if (at < 0)
        return 0;
    int p = 1;
    // The search starts at 5, the length of both words, so that the letters of a leading word are
    // not examined.
    const int next = FindFunctionKeyToken(text, 5, p, 0);
    const qsizetype end = next < 0 ? text.size() : next;
    const QString legend = trimLeft(text.left(end));
    list.push_back(makeLegendField(legend, QString()));
    text.remove(0, end);
    return 1;
}

// Splits the field's text into one field per key. "F3=Exit F12=Cancel" first gives the legend
// "F3=Exit " with key 03, the text then shrinks to "F12=Cancel", and the second round gives key 12
// and empties it. The result is 1 only when the new fields were added to the format.
int xfFieldModel::BuildFunctionKeyFields(xfFormatModel* format, int hide)
{
    QString text = GetValue();
    if (text.isEmpty() || m_noLegendParsing) {
        if (hide)
            DefW().m_Hidden = 1;
        return 0;
    }
    text = text.trimmed();
    std::vector<std::unique_ptr<xfFieldModel>> made;
    // The Enter legend has to come off first, because the loop below handles only tokens that
    // carry a key number.
    BuildEnterKeyField(made, text);
    int p = 1;
    int t = FindFunctionKeyToken(text, 0, p, 0);
    while (t >= 0) {
        int number = 0;
        const int digits = readDigits(text, t + p, number);
        // A bare number is found with prefix length 0 and a position ahead of its digits. Where no
        // digit stands at that position, the loop ends here.
        if (digits == 0 || number < 1 || number > 24)
            break;
        const QString key = QString::asprintf("%02d", number);
        const qsizetype endDigits = t + p + digits;
        int p2 = 1;
        const int next = FindFunctionKeyToken(text, endDigits, p2, 0);
        const qsizetype end = next < 0 ? text.size() : next;
        made.push_back(makeLegendField(text.mid(t, end - t), key));
        int p3 = 1;
        const int following = FindFunctionKeyToken(text, endDigits + 1, p3, 0);
        if (following < 0)
            text.clear();
        else
            text.remove(0, following);
        text = trimLeft(text);
        t = FindFunctionKeyToken(text, 0, p, 0);
    }
    // With nothing to split off, or no format to receive it, the original text stays visible.
    // Fields already built are destroyed together with the vector.
    if (made.empty() || !format) {
        DefW().m_Hidden = 0;
        SetDisplayed(1);
        return 0;
    }
    for (auto& field : made)
        format->AddField(field.release());
    // The source is hidden because the new fields now show its text; otherwise the legends would
    // appear twice.
    DefW().m_Hidden = 1;
    return 1;
}

// ---------------------------------------------------------------------------
// Host commands

int xfFieldModel::IsCommandKey(const QString& text) const
{
    return xfGetFieldServices().HasCommandKey(text) ? 1 : 0;
}

namespace {
// One matching pattern between the semicolons is enough. An empty list matches no name.
bool matchesAnyPattern(const QString& patterns, const QString& name)
{
    for (const QString& p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (xfMatchWildcard(p, name, QLatin1Char('*'), QLatin1Char('%')))
            return true;
    return false;
}
} // namespace

// An empty library or file list in the command sets no limit. The rules are tried in order and the
// first that fits supplies the value, so a specific rule must stand before a general one. Without
// an owner or a root format nothing matches.
int xfFieldModel::MatchCommandField(int reserved, const xfHostCommand& command, QString& value, int flag) const
{
    Q_UNUSED(reserved);
    xfFormatModel* root = rootFormat();
    if (!m_owner || !root)
        return 0;
    const QString& library = root->m_header[xfFormatModel::DisplayFileLibrary];
    const QString& file = root->m_header[xfFormatModel::DisplayFileName];
    if (!command.displayFileLibrary.isEmpty() && command.displayFileLibrary != library)
        return 0;
    if (!command.displayFiles.isEmpty() && !command.displayFiles.contains(file))
        return 0;
    for (const xfHostCommandRule& rule : command.rules) {
        // Length, decimals, type and name must all fit. With a nonzero flag argument, rules whose
        // own flag is 0 are passed over as well.
        if (Def().m_Length < rule.minLength || Def().m_Length > rule.maxLength || Def().m_Decimals != rule.decimals
            || Def().m_DataType != rule.type || (flag != 0 && rule.flag == 0) || !matchesAnyPattern(rule.patterns, m_Name))
            continue;
        value = rule.value;
        return 1;
    }
    return 0;
}

int xfFieldModel::MatchesCommand(int reserved, const xfHostCommand& command, int flag) const
{
    QString value;
    return MatchCommandField(reserved, command, value, flag);
}

void xfFieldModel::ApplyCommandActivation()
{
    // The markers are cleared first, so marks from an earlier row do not survive. The auto-enter
    // member is not cleared here; this method only ever sets it to 1.
    m_commandMarkers = {0, 0, 0, 0};
    // Runs for every cell of every answer row: the name is tested before the
    // owner and root are looked up.
    if (m_Name.startsWith(QLatin1String("ICMNACT"))) {
        xfFormatModel* owner = ownerFormat();
        xfFormatModel* root = rootFormat();
        if (owner && root && (owner->m_Name == QLatin1String("QVT1") || owner->m_Name == QLatin1String("QVT1W"))
            && root->m_Name == QLatin1String("QVCMNACTD")) {
            m_commandMarkers[0] = 1;
            m_autoEnter = 1;
            return;
        }
    }
    if (!IsCommandCapable())
        return;
    // The category names are literals: asking allocates nothing.
    const xfFieldServices& services = xfGetFieldServices();
    // Passing 1 as the flag limits the match to rules that have their own flag set.
    const auto any = [&](const QString& category) {
        for (const xfHostCommand* c : services.GetCommands(category))
            if (c && MatchesCommand(0, *c, 1))
                return true;
        return false;
    };
    if (any(QStringLiteral("1")))
        m_commandMarkers[0] = 1;
    if (any(QStringLiteral("2"))) {
        // Category 2 implies the marker of category 1 and additionally turns on auto-enter.
        m_commandMarkers[0] = 1;
        m_autoEnter = 1;
    }
    if (any(QStringLiteral("5")))
        m_commandMarkers[1] = 1;
    if (any(QStringLiteral("3")))
        m_commandMarkers[2] = 1;
}

// Meant to be called for one field after another with the same two lists. A parameter filled by an
// earlier field is skipped, so the first fitting field wins, while a single field may fill several
// parameters. The result is 1 if this call filled at least one.
int xfFieldModel::FillCommandParameters(const std::vector<xfCommandParameter>& parameters, std::vector<int>& filled,
                                        QStringList& values)
{
    // The lists only grow, which keeps the entries filled by earlier calls.
    if (filled.size() < parameters.size())
        filled.resize(parameters.size(), 0);
    while (values.size() < qsizetype(parameters.size()))
        values.append(QString());
    int result = 0;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const xfCommandParameter& p = parameters[i];
        if (filled[i])
            continue;
        // A limit of -1 means no limit on that side. The type has no such wildcard and must be
        // equal.
        if ((p.minLength != -1 && Def().m_Length < p.minLength) || (p.maxLength != -1 && Def().m_Length > p.maxLength)
            || (p.decimals != -1 && Def().m_Decimals != p.decimals) || Def().m_DataType != p.type
            || !MatchesFilter(p.conditions, p.connectors))
            continue;
        QString candidate;
        // Parameters marked "Y" need a real value. A blank field may take one from the root's
        // header, chosen by its attributes; a field with none of them is passed over.
        if (p.flag == QLatin1String("Y")) {
            candidate = trimLeft(GetValue());
            xfFormatModel* root = rootFormat();
            if (candidate.isEmpty() && root) {
                if (FindAttribute(2036))
                    candidate = GetValue();
                else if (FindAttribute(2163))
                    candidate = root->m_header[xfFormatModel::ServerTime];
                else if (FindAttribute(2165))
                    candidate = root->m_header[xfFormatModel::ServerUser];
                else if (FindAttribute(2161))
                    candidate = root->m_header[xfFormatModel::SystemName];
                else
                    continue;
            }
            // A numeric field holding "0" counts as not filled in and cannot satisfy a required
            // parameter.
            if (candidate.isEmpty() || (Def().m_DataType == QLatin1Char('N') && candidate == QLatin1String("0")))
                continue;
        } else {
            candidate = GetValue();
        }
        if (matchesAnyPattern(p.patterns, m_Name)) {
            filled[i] = 1;
            values[qsizetype(i)] = candidate;
            result = 1;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Filters

double xfFieldModel::filterNumber(const QString& text, bool readBack) const
{
    if (!IsDateEdited())
        return xfWideToDouble(text);
    return xfWideToDouble(dateSortKey(text, readBack));
}

QString xfFieldModel::dateSortKey(const QString& text, bool readBack) const
{
    QString stored = text;
    if (readBack)
        ReadDateText(text, stored);
    QString d, m, y;
    xfSplitDate(stored, d, m, y, Settings().m_displayDateCode, false);
    // Year, month and day in this order make the number grow with the date: the parts 05, 03 and
    // 2024 give 20240305, which is below 20240401.
    return y + m + d;
}

int xfFieldModel::ExtractOperand(const QString& condition, QString& operand, int op) const
{
    if (Def().m_DataType == QLatin1Char('N')) {
        if (condition.contains(QLatin1Char('\'')))
            return 0;
        // The operators <>, <= and >= (3, 4 and 5) are two characters long and the others one, so
        // "<= 100" and "= 100" both leave "100".
        operand = condition.mid((op == 3 || op == 4 || op == 5) ? 2 : 1).trimmed();
        return 1;
    }
    const qsizetype a = condition.indexOf(QLatin1Char('\''));
    // A text operand is what stands between the first two quotes. Without a pair of quotes there
    // is no operand, and the comparison fails.
    const qsizetype b = a < 0 ? -1 : condition.indexOf(QLatin1Char('\''), a + 1);
    if (b < 0)
        return 0;
    operand = condition.mid(a + 1, b - a - 1);
    return 1;
}

int xfFieldModel::CompareOperand(const QString& condition, int op)
{
    QString operand;
    if (!ExtractOperand(condition, operand, op))
        return 0;
    const QString value = GetValue();
    int c = 0;
    if (Def().m_DataType == QLatin1Char('N')) {
        const double x = filterNumber(value, false);
        const double y = filterNumber(operand, true);
        c = x < y ? -1 : (x > y ? 1 : 0);
    } else {
        // Only the sign of the result is used below, so both branches can share one switch.
        c = QString::compare(value, operand, Qt::CaseSensitive);
    }
    switch (op) {
    case 0: return c == 0;
    case 1: return c < 0;
    case 2: return c > 0;
    case 3: return c != 0;
    case 4: return c <= 0;
    case 5: return c >= 0;
    default: return 0;
    }
}

int xfFieldModel::SplitInList(const QString& text, QStringList& items)
{
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return 0;
    // The list runs from the first opening to the first closing parenthesis, and it must contain a
    // comma; otherwise the result is 0 and items is left alone.
    const QString inner = text.mid(open + 1, close - open - 1);
    if (!inner.contains(QLatin1Char(',')))
        return 0;
    items = inner.split(QLatin1Char(','));
    return int(items.size());
}

int xfFieldModel::MatchesInList(const QString& condition)
{
    QStringList items;
    if (!SplitInList(condition, items))
        return 0;
    const QString value = GetValue();
    for (QString item : items) {
        item = item.trimmed();
        if (Def().m_DataType == QLatin1Char('N')) {
            if (filterNumber(value, false) == filterNumber(item, true))
                return 1;
        } else {
            if (item.size() >= 2)
                item = item.mid(1, item.size() - 2);
            else
                item.clear();
            if (item == value)
                return 1;
        }
    }
    return 0;
}

int xfFieldModel::ExtractBetweenBounds(const QString& condition, QString& low, QString& high) const
{
    if (Def().m_DataType == QLatin1Char('N')) {
        // "BETWEEN " takes up eight characters, so the lower bound starts at 8. In "BETWEEN 10 AND
        // 20" the AND is at 11; the lower bound is "10" and the upper, from position 15, is "20".
        const qsizetype andAt = condition.indexOf(QLatin1String("AND"), 8);
        if (andAt < 0 || condition.size() < 8)
            return 0;
        low = condition.mid(8, andAt - 8).trimmed();
        high = condition.mid(andAt + 4).trimmed();
        return (!low.isEmpty() && !high.isEmpty()) ? 1 : 0;
    }
    qsizetype q[4];
    qsizetype from = 0;
    // Text bounds need four quotes: the first pair encloses the lower bound and the second pair
    // the upper.
    for (qsizetype& p : q) {
        p = condition.indexOf(QLatin1Char('\''), from);
        if (p < 0)
            return 0;
        from = p + 1;
    }
    low = condition.mid(q[0] + 1, q[1] - q[0] - 1);
    high = condition.mid(q[2] + 1, q[3] - q[2] - 1);
    return 1;
}

int xfFieldModel::MatchesBetween(const QString& condition)
{
    QString low, high;
    if (!ExtractBetweenBounds(condition, low, high))
        return 0;
    const QString value = GetValue();
    if (Def().m_DataType == QLatin1Char('N')) {
        const double x = filterNumber(value, false);
        return (filterNumber(low, true) <= x && x <= filterNumber(high, true)) ? 1 : 0;
    }
    // Both ends belong to the range, for text as for numbers.
    return (value >= low && value <= high) ? 1 : 0;
}

int xfFieldModel::MatchesLike(const QString& condition)
{
    const qsizetype a = condition.indexOf(QLatin1Char('\''));
    const qsizetype b = a < 0 ? -1 : condition.indexOf(QLatin1Char('\''), a + 1);
    if (b < 0)
        return 0;
    // "%" and "_" stand here in the argument places where the command patterns pass "*" and "%".
    return xfMatchWildcard(condition.mid(a + 1, b - a - 1), GetValue(), QLatin1Char('%'), QLatin1Char('_')) ? 1 : 0;
}

// Evaluates one condition by its leading keyword. Keywords are recognised in any case, but the
// helpers get the text as written, since text operands are compared case-sensitively. In a filter,
// an empty or unrecognised condition repeats the previous result; on its own, an empty one gives 1
// and an unrecognised one 0.
int xfFieldModel::matchOne(const QString& condition, bool inFilter, int& previous)
{
    if (condition.isEmpty())
        return inFilter ? previous : 1;
    QString text = condition;
    QString upper = text.toUpper();
    bool negate = false;
    if (upper.startsWith(QLatin1String("NOT"))) {
        negate = true;
        text = trimLeft(text.mid(3));
        upper = trimLeft(upper.mid(3));
    }
    int r = 0;
    if (upper.startsWith(QLatin1String("BETWEEN")))
        r = MatchesBetween(text);
    else if (upper.startsWith(QLatin1String("LIKE")))
        r = MatchesLike(text);
    else if (upper.startsWith(QLatin1String("IN")))
        r = MatchesInList(text);
    else if (upper.startsWith(QLatin1String("<>")))
        r = CompareOperand(text, 3);
    else if (upper.startsWith(QLatin1String(">=")))
        r = CompareOperand(text, 5);
    else if (upper.startsWith(QLatin1String("<=")))
        r = CompareOperand(text, 4);
    else if (upper.startsWith(QLatin1String(">")))
        r = CompareOperand(text, 2);
    else if (upper.startsWith(QLatin1String("<")))
        r = CompareOperand(text, 1);
    else if (upper.startsWith(QLatin1String("=")))
        r = CompareOperand(text, 0);
    else
        r = inFilter ? previous : 0;
    // The result is remembered as it was before NOT is applied, so a later condition that repeats
    // it does not inherit the negation.
    previous = r;
    return negate ? !r : r;
}

int xfFieldModel::MatchesCondition(const QString& condition)
{
    int previous = 0;
    return matchOne(condition, false, previous);
}

// Works strictly from left to right, with no precedence for AND: true OR false AND false is taken
// as (true OR false) AND false and gives 0. An empty filter lets everything through.
int xfFieldModel::MatchesFilter(const QStringList& conditions, const QStringList& connectors)
{
    if (conditions.isEmpty())
        return 1;
    int previous = 0;
    int running = 0;
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        const int r = matchOne(conditions.at(i), true, previous);
        if (i == 0) {
            running = r;
            continue;
        }
        // Connector i - 1 joins condition i to the result so far. Anything other than AND, a
        // missing connector included, works as OR.
        const bool both = connectors.value(i - 1).trimmed() == QLatin1String("AND");
        running = both ? (running && r) : (running || r);
    }
    // A connector beyond the last condition meets a result of 0.
    if (connectors.size() >= conditions.size()) {
        const bool both = connectors.at(conditions.size() - 1).trimmed() == QLatin1String("AND");
        running = both ? 0 : running;
    }
    return running ? 1 : 0;
}
