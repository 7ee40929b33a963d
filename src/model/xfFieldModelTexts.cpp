// Field model: control options, drop-down value lists, column headings and
// titles, image keys and field descriptors.
#include "model/xfFieldModel.h"
#include "model/xfFieldModelText.h"

#include "model/xfFormatModel.h"

#include <algorithm>

namespace {

// The text after `word` up to the next blank (and ";" when asked); `found`
// tells whether the word is there.
QString optionValue(const QString& text, const QString& word, bool* found = nullptr, bool semicolon = false)
{
    // The word is matched at its first occurrence. An option that is present but has no value
    // gives empty text with `found` true, so callers that must tell "absent" from "empty" need the
    // flag.
    const qsizetype i = text.indexOf(word);
    if (found)
        *found = i >= 0;
    if (i < 0)
        return {};
    const qsizetype from = i + word.size();
    qsizetype end = from;
    // A ";" stays part of the value unless the caller asks for it to end there: "V:VT;R:5" read
    // for "V:" gives "VT" with `semicolon` and "VT;R:5" without.
    while (end < text.size() && text.at(end) != QLatin1Char(' ') && !(semicolon && text.at(end) == QLatin1Char(';')))
        ++end;
    return text.mid(from, end - from);
}

// A command key from "S:"-style options: "F05" gives 5111 + 5.
int commandKey(const QString& text, const char* shortWord, const char* longWord, int current)
{
    // The long spelling is searched only when the short one is absent, so the short one wins if
    // both are written.
    qsizetype i = text.indexOf(QLatin1String(shortWord));
    qsizetype length = qsizetype(qstrlen(shortWord));
    if (i < 0) {
        i = text.indexOf(QLatin1String(longWord));
        length = qsizetype(qstrlen(longWord));
    }
    if (i < 0)
        return current;
    // Three characters are enough for "F05". With a one-digit key they also catch the separator,
    // so "S:F5;" yields "F5;", which is cut to "F5" and gives 5116.
    QString v = text.mid(i + length, 3).trimmed();
    v.remove(QLatin1Char(';'));
    // Anything that does not start with an upper-case "F" keeps the current key. The caller
    // therefore has to pass upper-cased text.
    if (!v.startsWith(QLatin1Char('F')))
        return current;
    return int(xfWideToInt(v.mid(1))) + 5111;
}

// A reference "FORMAT.FIELD:ss:bbb:eee" read into its parts.
struct HeadingReference
{
    QString format;
    QString field;
    // -1 means that no slot number could be read; GetColumnHeading() skips such a reference.
    int slot = -1;
    // Start and end are on the same scale as GetXPos() of the referenced field. The users subtract
    // that position to get offsets into the field's text.
    int start = 0;
    int end = 0;
};

HeadingReference readReference(const QString& value)
{
    // For example "HDR.TITLE:02:005:014" gives format HDR, field TITLE, slot 2, start 5 and end
    // 14. Missing parts are read as empty text by value(), so a short reference needs no length
    // check, and a name without a dot leaves the format empty.
    HeadingReference r;
    const QStringList parts = value.split(QLatin1Char(':'));
    const QString names = parts.value(0);
    const qsizetype dot = names.indexOf(QLatin1Char('.'));
    r.format = dot < 0 ? QString() : names.left(dot);
    r.field = dot < 0 ? names : names.mid(dot + 1);
    bool ok = false;
    const int slot = parts.value(1).left(2).trimmed().toInt(&ok);
    r.slot = ok ? slot : -1;
    r.start = int(xfWideToInt(parts.value(2)));
    r.end = int(xfWideToInt(parts.value(3)));
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// Control options

void xfFieldModel::ParseControlOptions(const QString& source)
{
    const QString text = source.toUpper();
    // The flags restart from the defaults on each call, while width, height, keys and paths keep
    // their former value when their option is absent. Applying a second option text therefore
    // replaces the flags of the first but only adds to the rest.
    SettingsW().m_optionFlags = kDefaultOptionFlags;
    // This reference stays in use to the end of the V:, O:, R: and P: groups, across further
    // SettingsW() calls and the size setters. It relies on these not replacing the settings
    // object.
    quint32& f = SettingsW().m_optionFlags;
    bool found = false;

    const int width = int(xfWideToInt(optionValue(text, QStringLiteral("W:"), &found)));
    if (found && width > 0)
        SetWidth(width);
    const int height = int(xfWideToInt(optionValue(text, QStringLiteral("H:"), &found)));
    if (found && height > 0)
        SetHeight(height);
    SettingsW().m_saveKey = commandKey(text, "S:", "SAVE:", Settings().m_saveKey);
    SettingsW().m_deleteKey = commandKey(text, "D:", "DELETE:", Settings().m_deleteKey);
    SettingsW().m_loseKey = commandKey(text, "L:", "LOSE:", Settings().m_loseKey);

    const auto has = [](const QString& v, char c) { return v.contains(QLatin1Char(c)); };
    QString v = optionValue(text, QStringLiteral("K:"));
    if (!v.isEmpty()) {
        // Only 0x1 is cleared up front. U clears both 0x1 and 0x2 and sets 0x4, whereas without U
        // the bit 0x2 can be set here but keeps its default otherwise.
        f &= ~0x1u;
        if (has(v, 'U')) {
            f &= ~0x3u;
            f |= 0x4;
        } else {
            if (has(v, 'L'))
                f |= 0x1;
            if (has(v, 'R') || has(v, 'I'))
                f |= 0x2;
        }
    }
    v = optionValue(text, QStringLiteral("V:"));
    if (!v.isEmpty()) {
        // The bits 0x38 hold one choice, which is why each branch clears what the others set: C
        // leaves 0x20, E leaves 0x10 and S leaves 0x18. The tests run in this order, so in "V:CS"
        // the C decides and S counts only for the second group.
        if (has(v, 'C'))
            f = (f & ~0x18u) | 0x20;
        else if (has(v, 'E'))
            f = (f & ~0x28u) | 0x10;
        else if (has(v, 'S'))
            f = (f & ~0x20u) | 0x18;
        // The second choice must stand after the first letter, hence an index above 0. "V:CD" sets
        // 0x20 for the C and then replaces the 0xF00 group with 0x100 for the D.
        const auto second = [&v](char c) { return v.indexOf(QLatin1Char(c)) > 0; };
        const quint32 group = 0xF00;
        if (second('D'))
            f = (f & ~group) | 0x100;
        else if (second('L'))
            f = (f & ~group) | 0x200;
        else if (second('S'))
            f = (f & ~group) | 0x400;
        else if (second('I'))
            f = (f & ~group) | 0x800;
    }
    v = optionValue(text, QStringLiteral("O:"));
    if (!v.isEmpty()) {
        // Once O: has a value, it states the whole group: letters that are not given switch their
        // bits off, whatever the defaults say. P: below works the same way with its five bits in
        // 0x7C0000.
        f &= ~(0x40u | 0x80u | 0x1000u | 0x2000u);
        if (has(v, 'F')) f |= 0x1000;
        if (has(v, 'D')) f |= 0x2000;
        if (has(v, 'C')) f |= 0x80;
        if (has(v, 'B')) f |= 0x40;
    }
    v = optionValue(text, QStringLiteral("R:"));
    if (!v.isEmpty()) {
        // The two bits exclude each other, so setting one clears the other. Any other letter
        // leaves both as they were.
        if (has(v, 'D'))
            f = (f & ~0x10000u) | 0x20000;
        else if (has(v, 'F'))
            f = (f & ~0x20000u) | 0x10000;
    }
    v = optionValue(text, QStringLiteral("P:"));
    if (!v.isEmpty()) {
        f &= ~0x7C0000u;
        if (has(v, 'L')) f |= 0x40000;
        if (has(v, 'R')) f |= 0x80000;
        if (has(v, 'W')) f |= 0x100000;
        if (has(v, 'X')) f |= 0x200000;
        if (has(v, 'D')) f |= 0x400000;
    }

    // The paths keep the case the host wrote them in: a path of the PC or
    // of the IFS's case-sensitive folders does not survive upper-casing.
    // The options are found in the upper-cased text; the path is read from
    // the same place of the text as written (when upper-casing kept its
    // length).
    const QString& cased = source.size() == text.size() ? source : text;
    // Positions are found in `text` and applied to `cased`, which works because both have the same
    // length. A quoted value may contain blanks and runs to the closing quote, or to the end of
    // the text without one; an unquoted value ends at the next blank.
    const auto quotedOption = [&text, &cased](const char* word, bool unquote) {
        const qsizetype i = text.indexOf(QLatin1String(word));
        if (i < 0)
            return QString();
        // The 2 is the length of the option word, so this helper only fits words of two
        // characters.
        const qsizetype from = i + 2;
        QString value;
        if (from < text.size() && text.at(from) == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(QLatin1Char('\''), from + 1);
            value = end < 0 ? cased.mid(from) : cased.mid(from, end - from + 1);
        } else {
            const qsizetype end = text.indexOf(QLatin1Char(' '), from);
            value = end < 0 ? cased.mid(from) : cased.mid(from, end - from);
        }
        if (unquote) {
            if (value.startsWith(QLatin1Char('\'')))
                value.remove(0, 1);
            if (value.endsWith(QLatin1Char('\'')))
                value.chop(1);
        }
        return value;
    };
    // B: is stored without its quotes and I: with them. An empty result leaves the stored option
    // alone.
    QString b = quotedOption("B:", true);
    if (!b.isEmpty())
        RareW().m_optionB = b;
    QString i = quotedOption("I:", false);
    if (!i.isEmpty())
        RareW().m_optionI = i;
    // These values may contain blanks, since only ";" or the end of the text closes them. They
    // come from the upper-cased text, unlike the two paths above.
    const auto untilSemicolon = [&text](const char* word, QString& out) {
        const qsizetype at = text.indexOf(QLatin1String(word));
        if (at < 0)
            return;
        const qsizetype from = at + 3;
        const qsizetype end = text.indexOf(QLatin1Char(';'), from);
        out = end < 0 ? text.mid(from) : text.mid(from, end - from);
    };
    QString f1, f2;
    untilSemicolon("F1:", f1);
    untilSemicolon("F2:", f2);
    // Presence is tested apart from the value, so that "F1:;" stores an empty text over an earlier
    // one, while an absent F1: changes nothing.
    if (text.contains(QLatin1String("F1:")))
        RareW().m_optionF1 = f1;
    if (text.contains(QLatin1String("F2:")))
        RareW().m_optionF2 = f2;
}

void xfFieldModel::ApplyControlOptionsAttribute(const xfAttribute& attribute)
{
    QString text = valuePart(attribute);
    xfFormatModel* root = rootFormat();
    // Options always carry a ":", so a value without one names a field whose content holds the
    // options. "TEXTS.OPTS" means field OPTS of format TEXTS; a plain "OPTS" is looked up in the
    // format that owns this field.
    if (root && !text.contains(QLatin1Char(':')) && !text.isEmpty()) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        xfFieldModelRare& rare = RareW();
        rare.m_referencedFormat = dot < 0 ? (m_owner ? m_owner->GetModelName() : QString()) : text.left(dot);
        rare.m_referencedField = dot < 0 ? text : text.mid(dot + 1);
        // The reference itself must not be parsed as options. If the field is not found or is
        // empty, the text stays empty and the current options remain untouched.
        text.clear();
        auto* field = dynamic_cast<xfFieldModel*>(
            root->FindFieldByFormatAndName(rare.m_referencedFormat, rare.m_referencedField, true));
        if (field)
            text = field->GetValue();
    }
    if (!text.isEmpty())
        ParseControlOptions(text);
}

void xfFieldModel::ApplyImageOptions(const xfAttribute& attribute)
{
    const QString v = valuePart(attribute).toUpper();
    bool found = false;
    // Unlike the control's own W: and H:, a size of 0 is accepted here, because only the presence
    // of the option is checked.
    int n = int(xfWideToInt(optionValue(v, QStringLiteral("W:"), &found)));
    if (found)
        SettingsW().m_imageWidth = n;
    n = int(xfWideToInt(optionValue(v, QStringLiteral("H:"), &found)));
    if (found)
        SettingsW().m_imageHeight = n;
    // -1 marks a size that is not set. When just one side is known, the other takes the same
    // number: "H:20" with no width gives 20 by 20.
    if (Settings().m_imageWidth == -1 && Settings().m_imageHeight != -1)
        SettingsW().m_imageWidth = Settings().m_imageHeight;
    else if (Settings().m_imageHeight == -1 && Settings().m_imageWidth != -1)
        SettingsW().m_imageHeight = Settings().m_imageWidth;
    n = int(xfWideToInt(optionValue(v, QStringLiteral("N:"), &found)));
    if (found)
        SettingsW().m_imageFrame = n;
}

// ---------------------------------------------------------------------------
// Drop-down value lists

void xfFieldModel::ParseValueOptions(xfValueListOptions& o) const
{
    // Only the options found in the rule are written to `o`; the others keep what the caller put
    // there. The text is not upper-cased, so option words and letters must already be in upper
    // case.
    xfFormatModel* owner = ownerFormat();
    const xfAttribute* a = FindAttribute(2311);
    if (!owner || !a)
        return;
    const QString v = valuePart(*a);
    bool found = false;
    // The selection mode has to be read first, because L: below counts only in mode 0 and I: only
    // in mode 1.
    QString s = optionValue(v, QStringLiteral("S:"), &found);
    if (found)
        o.selectionMode = s == QLatin1String("S") ? 1 : 0;
    s = optionValue(v, QStringLiteral("L:"), &found);
    if (found && o.selectionMode == 0)
        o.length = int(xfWideToInt(s));
    s = optionValue(v, QStringLiteral("V:"), &found, true);
    if (found) {
        // A given V: replaces all three switches. "V:TN" shows the text, hides the value and sets
        // noEmpty, and E is short for V and T together.
        o.showValue = o.showText = o.noEmpty = 0;
        if (s.contains(QLatin1Char('V'))) o.showValue = 1;
        if (s.contains(QLatin1Char('T'))) o.showText = 1;
        if (s.contains(QLatin1Char('E'))) o.showValue = o.showText = 1;
        if (s.contains(QLatin1Char('N'))) o.noEmpty = 1;
    }
    s = optionValue(v, QStringLiteral("F:"), &found, true);
    if (found)
        o.sourceField = owner->m_Type == 2 ? xfGetFieldServices().FindSubfileRowField(owner, -1, s)
                                           : owner->FindFieldByFormatAndName(owner->m_Name, s, false);
    s = optionValue(v, QStringLiteral("I:"), &found, true);
    if (found && o.selectionMode == 1) {
        o.initialSelection = s == QLatin1String("S") ? 1 : 0;
        GetValueList();
    }
    s = optionValue(v, QStringLiteral("W:"), &found, true);
    if (found)
        o.width = int(xfWideToInt(s));
    s = optionValue(v, QStringLiteral("R:"), &found, true);
    if (found)
        o.rows = int(xfWideToInt(s));
    s = optionValue(v, QStringLiteral("C:"), &found, true);
    if (found && s == QLatin1String("B"))
        o.border = 0;
}

QString xfFieldModel::ParseValueList(xfFieldModel* source, bool firstIsCurrent, QString& current, bool selection,
                                     const QString& selectionText, xfMultiComboElementList& elements,
                                     const xfValueListTextOptions& textOptions) const
{
    // The text is a row of "code:value:description;" entries. Without a source it is empty, and
    // the result then depends only on what `elements` already holds, since entries are appended
    // and the list is not cleared here.
    QString text = source ? source->GetValue() : QString();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    // The first entry is then the current value and not a choice. "B;1:A:Alpha;2:B:Beta" puts "B"
    // into `current` and leaves two entries to parse.
    if (firstIsCurrent) {
        const qsizetype i = text.indexOf(QLatin1Char(';'));
        if (i >= 0) {
            current = text.left(i);
            text.remove(0, i + 1);
        }
    }
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char(';'), pos);
        if (end < 0)
            end = text.size();
        // Parts that are not written come out empty, and anything after a third ":" is dropped.
        const QStringList parts = (text.mid(pos, end - pos) + QLatin1Char(':')).split(QLatin1Char(':'));
        pos = end + 1;
        auto e = std::make_unique<xfMultiComboElement>();
        e->m_code = parts.value(0);
        e->m_code.replace(QLatin1Char('%'), QLatin1Char('#'));
        e->m_code.replace(QChar(0x00A3), QLatin1Char('#'));
        e->m_value = parts.value(1);
        e->m_description = parts.value(2);
        // An empty value list allows every entry. Otherwise the entry's value must match one of
        // the list: leading blanks are ignored on the list side, but on the entry side only for
        // data type N. So " 10" matches "10" in a numeric field and is skipped in others.
        if (!Rare().m_valueList.isEmpty()) {
            const QString value = Def().m_DataType == QLatin1Char('N') ? trimLeft(e->m_value) : e->m_value;
            bool allowed = false;
            for (const QString& entry : Rare().m_valueList)
                if (trimLeft(entry) == value) {
                    allowed = true;
                    break;
                }
            if (!allowed)
                continue;
        }
        // Leading blanks do not matter for the match, and every entry with that value is marked,
        // so duplicates are selected together. An empty selection text selects nothing.
        if (selection && !selectionText.isEmpty() && trimLeft(e->m_value) == trimLeft(selectionText))
            e->m_selected = 1;
        elements.push_back(std::move(e));
    }
    return FormatValueListText(textOptions, elements);
}

QString xfFieldModel::FormatValueListText(const xfValueListTextOptions& options,
                                          const xfMultiComboElementList& elements)
{
    // Only selected entries count for the column width, as only they are printed. With "A"/"Alpha"
    // and "BBB"/"Beta" selected, the width is 3 and the lines are "A   - Alpha" and "BBB - Beta".
    qsizetype width = 0;
    for (const auto& e : elements)
        if (e->m_selected)
            width = qMax(width, e->m_value.size());
    const auto line = [&](const xfMultiComboElement& e) {
        const QString padded = e.m_value.leftJustified(width, QLatin1Char(' '), true);
        // Column layout takes precedence over textMode, which is not looked at in that case.
        if (options.columns)
            return e.m_description.isEmpty() ? padded : padded + QStringLiteral(" - ") + e.m_description;
        switch (options.textMode) {
        case 1: return e.m_description;
        case 2: return e.m_value + QStringLiteral(" - ") + e.m_description;
        default: return e.m_value;
        }
    };
    QString out;
    for (const auto& e : elements) {
        if (!e->m_selected)
            continue;
        // Outside list mode the first selected entry is the whole result.
        if (!options.listMode)
            return line(*e);
        if (!out.isEmpty())
            out += options.columns ? QStringLiteral("\r\n") : QStringLiteral(";");
        out += line(*e);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Column headings and titles

QString xfFieldModel::GetColumnHeading()
{
    QString heading;
    // Slots 0 to 26 collect the pieces, so the heading follows the slot numbers and not the order
    // of the attributes.
    QStringList slotTexts(27);
    int pieces = 0;
    bool anyReference = false;
    xfFormatModel* root = rootFormat();
    xfFormatModel* owner = ownerFormat();
    for (const auto& a : GetAttributes()) {
        if (a->m_identifier != 2190)
            continue;
        anyReference = true;
        if (!root)
            continue;
        const HeadingReference r = readReference(valuePart(*a));
        // The reference is recorded before the lookup, so it is listed even when its field does
        // not exist. BuildColumnTitle() records only those it has found.
        if (owner)
            owner->m_headingReferences.append(QStringLiteral("%1.%2").arg(r.format, r.field));
        auto* field = dynamic_cast<xfFieldModel*>(root->FindFieldByFormatAndName(r.format, r.field, true));
        if (!field || r.slot < 0 || r.slot > 26)
            continue;
        const QString value = field->GetValue();
        // The columns become offsets into the field's text, with the end exclusive. For a field at
        // 10 holding "HEADING", columns 12 to 15 give offsets 2 to 5 and the piece "ADI". Equal
        // columns are widened to one character.
        const int start = r.start - field->GetXPos();
        int end = r.end - field->GetXPos();
        if (end == start)
            ++end;
        QString& slot = slotTexts[r.slot];
        // `pieces` counts over all slots, so even the first piece of a slot can get a leading
        // blank. The trimming below removes it; between two pieces of one slot it keeps the words
        // apart.
        if (pieces > 0)
            slot += QLatin1Char(' ');
        // A field of the owner's own format supplies its whole value and replaces what the slot
        // held. The columns apply only to fields of other formats.
        if (owner && r.format == owner->m_Name) {
            slot = value;
        } else {
            // A start outside the text falls back to its beginning, and the end is held to the
            // text's length.
            const qsizetype from = (start < 0 || start > value.size()) ? 0 : start;
            const qsizetype to = qMin<qsizetype>(end, value.size());
            if (to > from)
                slot += value.mid(from, to - from);
        }
        ++pieces;
    }
    if (anyReference) {
        QStringList used;
        for (const QString& s : slotTexts)
            if (!s.trimmed().isEmpty())
                used.append(s.trimmed());
        heading = used.join(QLatin1Char(' '));
    }
    const xfFieldModelRare& rare = Rare();
    // The conditional texts are a fallback for when the references gave nothing. The first one
    // whose condition holds is used, so their order matters.
    if (heading.isEmpty())
        for (qsizetype i = 0; i < rare.m_listCTexts.size(); ++i)
            if (ownerHolds(rare.m_listCConditions.value(i))) {
                heading = rare.m_listCTexts.at(i);
                break;
            }
    heading = heading.trimmed();
    // An empty heading is written only if the rare data already exists, where it clears an earlier
    // heading. Otherwise there is nothing to clear and nothing is stored.
    if (hasRare() || !heading.isEmpty())
        RareW().m_columnHeading = heading;
    return heading;
}

QString xfFieldModel::GetColumnTitle()
{
    // The sources are tried in order: attribute 2321, the references of attribute 2179, then the
    // heading. Once 2179 references exist, their title is returned even if it is empty.
    if (const xfAttribute* a = FindAttribute(2321))
        return valuePart(*a);
    xfAttributeRefList references;
    FindAttributes(2179, references);
    if (!references.IsEmpty()) {
        QString title;
        BuildColumnTitle(title, references);
        return title;
    }
    // Without heading lines the field's own text names the column.
    const QString heading = GetColumnHeading();
    return heading.isEmpty() ? GetDescription().trimmed() : heading;
}

void xfFieldModel::BuildColumnTitle(QString& title, const xfAttributeRefList& references)
{
    title.clear();
    xfFormatModel* root = rootFormat();
    xfFormatModel* owner = ownerFormat();
    xfFieldServices& services = xfGetFieldServices();
    for (xfAttribute* a : references) {
        if (!root)
            break;
        const HeadingReference r = readReference(valuePart(*a));
        auto* field = dynamic_cast<xfFieldModel*>(root->FindFieldByFormatAndName(r.format, r.field, true));
        if (!field)
            continue;
        QString text = field->GetValue();
        // A field without a value can still show a constant: the rule of its active attribute 2038
        // stands in, with its quotes removed.
        if (text.isEmpty())
            if (const xfAttribute* shown = field->GetActiveAttribute(2038)) {
                text = valuePart(*shown);
                text.remove(QLatin1Char('\''));
            }
        const int row = field->GetYPos();
        // A text with "=" or ":" counts as legend and not as title. It discards the title built so
        // far and makes its row the first legend line.
        if (text.contains(QLatin1Char('=')) || text.contains(QLatin1Char(':'))) {
            title.clear();
            services.SetLegendFirstLine(owner, row);
            continue;
        }
        const int line = services.GetLegendFirstLine(owner);
        // Only a line that is already set is moved, and only upwards, to the smallest row among
        // the title fields.
        if (line > 0 && row < line)
            services.SetLegendFirstLine(owner, row);
        if (owner)
            owner->m_headingReferences.append(QStringLiteral("%1.%2").arg(r.format, r.field));
        qsizetype start = qMax(0, r.start - field->GetXPos());
        qsizetype end = r.end - field->GetXPos();
        if (start >= text.size())
            break;
        if (end >= text.size())
            end = text.size() - 1;
        // The range is widened to whole words. With "Order number" in a field at 1, columns 8 to 9
        // give offsets 7 to 8, start moves back to 6, end runs on to 12, and the piece is
        // "number".
        while (start > 0 && text.at(start - 1) != QLatin1Char(' '))
            --start;
        // The end can lie before the start, even below 0, when the reference ends left of the
        // field. It must be raised before the loop below uses it as an index.
        if (end < start)
            end = start;
        while (end < text.size() && text.at(end) != QLatin1Char(' '))
            ++end;
        if (!title.endsWith(QLatin1Char(' ')))
            title += QLatin1Char(' ');
        title += text.mid(start, end - start);
    }
    // The first piece also gets a blank in front, so the title is trimmed unless the services ask
    // to keep the blanks for this format.
    if (!services.KeepsTitleBlanks(owner))
        title = title.trimmed();
}

int xfFieldModel::GetLongestTitleWord()
{
    // The title is built anew for this, with the side effects of GetColumnTitle(): it may store
    // the heading and add to the owner's heading references.
    int longest = 0;
    for (const QString& word : GetColumnTitle().split(QLatin1Char(' ')))
        longest = qMax(longest, int(word.size()));
    return longest;
}

// ---------------------------------------------------------------------------
// Image keys

void xfFieldModel::GetImageKeys(QString& text)
{
    text.clear();
    const QString v = GetValue();
    if (v.isEmpty())
        return;
    // Keys are five characters long. The first is taken from the start of the value, later ones
    // only where "#" directly follows ";", so a "#" inside a text is no key.
    // "#0001:Open;#0002:Close" gives "#0001;#0002".
    text = v.left(5);
    for (qsizetype i = 1; i < v.size(); ++i)
        if (v.at(i) == QLatin1Char('#') && v.at(i - 1) == QLatin1Char(';'))
            text += QLatin1Char(';') + v.mid(i, 5);
}

int xfFieldModel::FindImageKeyEntry(const QString& key, QString& description, QString& text, QString& option)
{
    if (key.isEmpty())
        return 0;
    // An entry reads "key-option:text:description;", where option and description may be missing.
    // "#0001-A:Open:Open order;" gives option "A", text "Open" and description "Open order". Parts
    // that are missing leave their output argument as the caller passed it, as does a return of 0.
    const QString v = GetValue();
    const qsizetype d = v.indexOf(key);
    if (d < 0)
        return 0;
    // The ":" and "-" of this key's own entry.
    const qsizetype c = v.indexOf(QLatin1Char(':'), d);
    if (c <= 0)
        return 0;
    const qsizetype dash = v.indexOf(QLatin1Char('-'), d);
    // Without an option the ":" is expected right behind the five characters of the key. With one,
    // `e` moves to the ":" that ends the option.
    qsizetype e = d + 5;
    if (dash >= 0 && dash < c) {
        option = v.mid(dash + 1, c - dash - 1);
        e = c;
    }
    const qsizetype colon = v.indexOf(QLatin1Char(':'), e + 1);
    const qsizetype semi = v.indexOf(QLatin1Char(';'), e);
    qsizetype end = v.size();
    bool atColon = false;
    // Whichever comes first decides: a second ":" announces a description, while ";" ends the
    // entry.
    if (colon >= 0 && (semi < 0 || colon < semi)) {
        end = colon;
        atColon = true;
    } else if (semi >= 0) {
        end = semi;
    }
    text = v.mid(e + 1, end - e - 1);
    if (atColon) {
        const qsizetype stop = v.indexOf(QLatin1Char(';'), end);
        QString desc = stop < 0 ? v.mid(end + 1) : v.mid(end + 1, stop - end - 1);
        while (desc.endsWith(QLatin1Char(';')))
            desc.chop(1);
        // A second ":" with nothing behind it still counts as a description, and the key stands in
        // for it.
        description = desc.isEmpty() ? key : desc;
    }
    return 1;
}

int xfFieldModel::DescribeImageKeys(const QString& key, QString& lines, QString& longest)
{
    QString keys;
    GetImageKeys(keys);
    // Without separators the keys lie side by side, which lets the loop below step through them
    // five characters at a time.
    keys.remove(QLatin1Char(';'));
    xfFormatModel* owner = ownerFormat();
    const auto imageText = [owner](const QString& k) {
        QString t;
        if (owner)
            owner->LookupImageText(k, t);
        return t.isEmpty() ? k : t;
    };
    if (!key.isEmpty()) {
        QString description, text, option;
        // A key that has a description gives a single line and returns at once, leaving `longest`
        // untouched. Any other key falls through to the list of all keys.
        if (FindImageKeyEntry(key, description, text, option) && !description.isEmpty()) {
            lines = QStringLiteral("->") + (text.isEmpty() ? imageText(key) : text);
            return 1;
        }
    }
    int count = 0;
    QString longestText;
    lines.clear();
    for (qsizetype i = 0; i + 5 <= keys.size(); i += 5) {
        const QString k = keys.mid(i, 5);
        QString description, text, option;
        const bool found = FindImageKeyEntry(k, description, text, option);
        const QString shown = (found && !text.isEmpty()) ? text : imageText(k);
        if (count > 0)
            lines += QStringLiteral("\r\n");
        // "->" marks entries with a description and "- " those without.
        // "#0001:Open:Details;#0002:Close" gives "->Open" and "- Close", a count of 2 and "-
        // Close" as the longest.
        lines += (description.isEmpty() ? QStringLiteral("- ") : QStringLiteral("->")) + shown;
        if (shown.size() > longestText.size())
            longestText = shown;
        ++count;
    }
    longest = QStringLiteral("- ") + longestText;
    return count;
}

int xfFieldModel::GetFirstImageKeyEntry(QString& description, QString& text)
{
    // This reads the first entry as FindImageKeyEntry() does, but without splitting off an option:
    // everything before the first ":" is the key and serves as description when that is written
    // but empty. Without a ":" the arguments stay unchanged.
    const QString v = GetValue();
    const qsizetype c = v.indexOf(QLatin1Char(':'));
    if (c < 0)
        return 0;
    const qsizetype colon = v.indexOf(QLatin1Char(':'), c + 1);
    const qsizetype semi = v.indexOf(QLatin1Char(';'), c + 1);
    qsizetype end = v.size();
    bool atColon = false;
    if (colon >= 0 && (semi < 0 || colon < semi)) {
        end = colon;
        atColon = true;
    } else if (semi >= 0) {
        end = semi;
    }
    text = v.mid(c + 1, end - c - 1);
    if (atColon) {
        const qsizetype stop = v.indexOf(QLatin1Char(';'), end);
        QString desc = stop < 0 ? v.mid(end + 1) : v.mid(end + 1, stop - end - 1);
        while (desc.endsWith(QLatin1Char(';')))
            desc.chop(1);
        description = desc.isEmpty() ? v.left(c) : desc;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Field descriptors

void xfFieldModel::BuildVariableDescriptor(QString& text, int number, const QStringList* pairs)
{
    xfFormatModel* root = rootFormat();
    xfFormatModel* owner = ownerFormat();
    QString formats;
    if (root) {
        // Sorting a copy makes the descriptor independent of the order in which the formats were
        // answered and leaves the root's own list alone.
        QStringList names = root->m_answerFormats;
        std::sort(names.begin(), names.end());
        for (const QString& name : names) {
            const xfFormatModel* format = root->FindFormat(name);
            // Windows are left out. A name for which no format is found is kept.
            if (format && format->m_isWindow)
                continue;
            formats += name + QLatin1Char('-');
        }
    }
    QString pairText;
    if (pairs) {
        for (const QString& p : *pairs)
            pairText += p + QLatin1Char(';');
    } else {
        // The two-argument arg() replaces both places in one pass, so a "%2" inside the name is
        // not taken for a place marker.
        pairText = QStringLiteral("<%1;%2>").arg(m_Name, GetValue());
    }
    const auto header = [root](int i) { return root ? root->m_header[size_t(i)] : QString(); };
    // The order is fixed, as ParseVariableDescriptor() reads the parts by position. A missing root
    // or owner gives empty parts and does not shift the others.
    const QStringList parts = {
        formats,
        xfGetFieldServices().GetInformationSystem(),
        header(xfFormatModel::JobKey),
        header(xfFormatModel::ProgramKey),
        root ? root->m_dataLibrary : QString(),
        owner ? owner->m_spareHeader : QString(),
        header(xfFormatModel::DisplayFileLibrary),
        header(xfFormatModel::DisplayFileName),
        owner ? owner->m_Name : QString(),
        QString::number(number),
        pairText,
    };
    text = parts.join(QLatin1Char(';'));
}

void xfFieldModel::ParseVariableDescriptor(const QString& text, xfFieldDescriptor& out) const
{
    const qsizetype first = text.indexOf(QLatin1Char(';'));
    // This is filled even when the text turns out too short for the rest.
    if (first > 0)
        out.afterFirst = text.mid(first + 1);
    const QStringList parts = text.split(QLatin1Char(';'));
    // Ten parts are the formats, the eight copied below and the number. The check keeps the
    // positions read below in range.
    if (parts.size() < 10)
        return;
    // The names come from this field and its owner, not from the text.
    out.fieldName = m_Name;
    out.formatName = m_owner ? m_owner->GetModelName() : QString();
    out.formatsText = parts.at(0);
    out.formats = parts.at(0).split(QLatin1Char('-'), Qt::SkipEmptyParts);
    for (int i = 0; i < 8; ++i)
        out.parts[size_t(i)] = parts.at(i + 1);
    const qsizetype lt = text.indexOf(QLatin1Char('<'));
    if (lt < 0)
        return;
    out.pairs = text.mid(lt).split(QLatin1Char(';'));
    // Splitting at ";" puts names at even and values at odd places: "<A;1>;<B;2>;" becomes "<A",
    // "1>", "<B", "2>" and an empty last part, which is skipped, so the names are A and B.
    for (qsizetype i = 0; i < out.pairs.size(); i += 2) {
        QString name = out.pairs.at(i);
        if (name.startsWith(QLatin1Char('<')))
            name.remove(0, 1);
        if (!name.isEmpty())
            out.names.append(name);
    }
}

void xfGetDescriptorValue(const QString& text, QString& value)
{
    // Only the first pair is read: "<QTY;12>" gives "12". If a bracket or the ";" is missing,
    // `value` keeps what it had.
    const qsizetype a = text.indexOf(QLatin1Char('<'));
    const qsizetype b = a < 0 ? -1 : text.indexOf(QLatin1Char('>'), a);
    if (b < 0)
        return;
    const QString pair = text.mid(a + 1, b - a - 1);
    const qsizetype s = pair.indexOf(QLatin1Char(';'));
    if (s >= 0)
        value = pair.mid(s + 1);
}

int xfParseValueExpression(const QString& text, xfValueExpression& out)
{
    if (text.isEmpty())
        return 0;
    // The full form is "F05:FORMAT.FIELD=value", with every part but the field optional. The
    // result is always 0; what was recognised shows only in `out`.
    const bool hasEquals = text.contains(QLatin1Char('='));
    if (text.startsWith(QLatin1Char('#')) && !hasEquals) {
        out.text = text;
        return 0;
    }
    const bool keyPrefix = text.size() >= 4 && text.at(0) == QLatin1Char('F') && text.at(1).isDigit()
        && text.at(2).isDigit() && text.at(3) == QLatin1Char(':');
    // "F05:#0001" gives number 5 and text "#0001". With an "=" in it, the text is read as a field
    // name and value instead.
    if (keyPrefix && text.size() >= 5 && text.at(4) == QLatin1Char('#') && !hasEquals) {
        out.number = int(xfWideToInt(text.mid(1, 2)));
        out.text = text.mid(4);
        return 0;
    }
    QString rest = text;
    out.number = 0;
    if (keyPrefix) {
        out.number = int(xfWideToInt(text.mid(1, 2)));
        rest = text.mid(4);
    }
    const qsizetype eq = rest.indexOf(QLatin1Char('='));
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    const qsizetype nameEnd = eq < 0 ? rest.size() : eq;
    // A dot counts only before the "=", so that "QTY=1.5" gives field QTY with value "1.5" and no
    // format.
    if (dot >= 0 && dot < nameEnd) {
        out.formatName = rest.left(dot);
        out.fieldName = rest.mid(dot + 1, nameEnd - dot - 1);
    } else {
        out.fieldName = rest.left(nameEnd);
    }
    // "QTY=" sets an empty value, while "QTY" alone leaves the value in `out` as it was.
    if (eq >= 0)
        out.value = rest.mid(eq + 1);
    return 0;
}
