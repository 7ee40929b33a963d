// Field model: construction, attributes, geometry, colours and the
// display-state operations replaced from the model base.
#include "model/xfFieldModel.h"

#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"
#include "model/xfModelServices.h"
#include "model/xfSharedPart.h"

#include <QSaveFile>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>

// ---------------------------------------------------------------------------
// Number readers

double xfWideToDouble(const QString& text)
{
    // Reads the number at the start of the text and ignores what follows it: "  -12.5abc" gives
    // -12.5. An exponent is not read, so "1e5" gives 1, and a text without digits gives 0.
    qsizetype i = 0;
    const qsizetype n = text.size();
    const QChar* c = text.constData();
    while (i < n && (c[i] == QLatin1Char(' ') || c[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (c[i] == QLatin1Char('-') || c[i] == QLatin1Char('+')))
        negative = c[i++] == QLatin1Char('-');
    const qsizetype firstDigit = i;
    // Called for every numeric value an answer stores. Up to 15 digits
    // make an exact whole number, and a power of ten up to 10^15 is exact
    // too: one division of the two is the correctly rounded value, the same
    // the C++ reader gives.
    static constexpr double kTens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qint64 whole = 0;
    int digitCount = 0;
    int decimals = -1; // -1: no point yet
    for (; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u >= u'0' && u <= u'9') {
            // The sixteenth digit ends this loop and leaves the count at 16, which sends the text
            // to the longer reading below. Leading zeros count as digits too.
            if (++digitCount > 15)
                break;
            whole = whole * 10 + (u - u'0');
            if (decimals >= 0)
                ++decimals;
        } else if (u == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            break;
        }
    }
    if (digitCount == 0)
        return 0.0;
    if (digitCount <= 15) {
        // "12.50" arrives as 1250 with 2 decimals and is divided by 100. The decimals are part of
        // the at most 15 digits read, so the index stays inside the table.
        double value = double(whole);
        if (decimals > 0)
            value /= kTens[decimals];
        return negative ? -value : value;
    }
    // A longer number: a sign, its digits and one point are gathered and
    // read by the C++ reader as they stand but for a leading plus.
    QVarLengthArray<char, 64> digits;
    if (negative)
        digits.append('-');
    bool point = false;
    // Starts again behind the sign, because the first loop stopped in the middle of the number.
    for (i = firstDigit; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u >= u'0' && u <= u'9') {
            digits.append(char(u));
        } else if (u == u'.' && !point) {
            digits.append('.');
            point = true;
        } else {
            break;
        }
    }
    const char* first = digits.constData();
    const char* last = first + digits.size();
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The result counts only if the reader used up every character gathered. A number outside the
    // range of a double, for one, goes on to Qt's reader.
    if (error == std::errc() && end == last)
        return value;
    return QByteArrayView(digits.constData(), digits.size()).toDouble();
}

qint64 xfWideToInt(const QString& text)
{
    // Reads whole numbers only and stops at the first other character, so "12.9" gives 12 and a
    // text without digits gives 0.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    // QChar::isDigit() also accepts digits of other scripts; the limit of 128 keeps them out, as
    // subtracting '0' would give a wrong figure for them.
    for (; i < n && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        // Stops while another digit still fits for certain: up to 922337203685477579 the next step
        // stays within 64 bits. A longer number yields its leading digits and does not wrap
        // around.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + (text.at(i).unicode() - '0');
    }
    return negative ? -value : value;
}

bool xfWriteUnicodeTextFile(const QString& path, const QString& text)
{
    // Written through a temporary file: a failed write leaves the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    // Room for two bytes per character and two for the byte order mark. The text goes out as
    // UTF-16 with the low byte first, built byte by byte so that the order does not depend on the
    // machine.
    bytes.reserve((text.size() + 1) * 2);
    bytes.append(char(0xFF));
    bytes.append(char(0xFE));
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    // A short write gives the temporary file up. The target is replaced only by commit(), whose
    // own result matters too, since it can still fail.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// ---------------------------------------------------------------------------
// Construction

xfFieldModel::xfFieldModel()
    : xfBaseModel(FieldModel)
{
    // Named with its class because a virtual call made in a constructor does not reach a derived
    // class anyway.
    xfFieldModel::InitMembers();
}

xfFieldModel::xfFieldModel(const QString& name, QChar dataType)
    : xfFieldModel()
{
    SetName(name);
    DefW().m_DataType = dataType;
}

// Made directly as the copy: the members start at their initial values
// (what InitMembers would set on a new model) and take the source's.
xfFieldModel::xfFieldModel(const xfFieldModel& source)
    : xfBaseModel(FieldModel)
    , m_dateSeparator(xfGetModelServices().DateSeparator())
    , m_standardDateSeparator(m_dateSeparator)
{
    // InitMembers() is not run for a copy, so a member that copyFrom() does not mention keeps its
    // initial value. The source's value text and number are among those not taken over.
    copyFrom(source);
}

xfFieldModel::~xfFieldModel() = default;

xfFieldModelRare::xfFieldModelRare()
    : m_checkConditions(xfBaseModel::blankConditions(10))
{
}

const xfFieldModelRare& xfFieldModel::Rare() const
{
    // Reading creates nothing: fields without a rare part share this one object with the initial
    // values. Anything to be changed has to go through RareW().
    static const xfFieldModelRare none;
    return hasRare() ? *m_answerTexts.constData()->m_rare.constData() : none;
}

const xfFieldModelEdit& xfFieldModel::Edit() const
{
    return Settings().m_edit;
}

xfFieldModelEdit& xfFieldModel::EditW()
{
    return SettingsW().m_edit;
}

xfFieldModelRare& xfFieldModel::RareW()
{
    // The rare part hangs on the answer texts, so both levels are made writable in turn, the outer
    // one first.
    return xfWritePart(AnswerTextsW().m_rare);
}

const xfFieldModelAnswerTexts& xfFieldModel::AnswerTexts() const
{
    return xfReadPart(m_answerTexts);
}

xfFieldModelAnswerTexts& xfFieldModel::AnswerTextsW()
{
    return xfWritePart(m_answerTexts);
}

void xfFieldModel::InitMembers()
{
    xfBaseModel::InitMembers();
    m_checkFlags = 0;
    // Reset only where the part exists; RareW() would otherwise create one for a field that has no
    // use for it. The saved number below is treated the same way.
    if (hasRare())
        RareW().m_checkConditions = blankConditions(10);
    m_value.clear();
    m_number = 0.0;
    if (m_answerTexts)
        AnswerTextsW().m_savedNumber = 0.0;
    m_afterListC = m_ownLinkText = m_rulesPending = m_valueListLoaded = 0;
    m_padded = m_dateRequired = 0;
    m_dateSeparatorOption = QChar();
    m_selected = 0;
    m_noLegendParsing = 0;
    m_previousValueKept = m_rawNumericText = 0;
    m_linkedField = nullptr;
    m_outOfAnswer = 1;
    m_commandMarkers = {-1, -1, -1, -1};
    // Every setting back to its initial value but the constructor words, the
    // definition flags and the edit part, which only a copy or the definition
    // sets.
    if (m_settings) {
        // Taken as copies, not references, because the reset below can destroy the part they live
        // in.
        const std::array<int, 2> words = Settings().m_constructorWords;
        const quint32 definitionFlags = Settings().m_definitionFlags;
        const xfFieldModelEdit edit = Settings().m_edit;
        m_settings.reset();
        // A new settings part is made only if there is something to put back; a field with nothing
        // to keep goes on without one.
        if (words != std::array<int, 2>{} || definitionFlags != 0 || !edit.m_editCode.isEmpty()
            || !edit.m_editWord.isEmpty() || !edit.m_listAValues.isEmpty() || !edit.m_listAConditions.isEmpty()) {
            SettingsW().m_constructorWords = words;
            SettingsW().m_definitionFlags = definitionFlags;
            SettingsW().m_edit = edit;
        }
    }
    // Asked from the services on each run, so a changed separator reaches the field with its next
    // initialisation.
    m_dateSeparator = m_standardDateSeparator = xfGetModelServices().DateSeparator();
    m_autoEnter = m_autoEnterNeighbour = 0;
    m_ndByReference = m_prByReference = 0;
}

// Takes over how the field is defined, not what it holds. The definition and the settings are
// shared by pointer and split off only where the copy must differ. Texts of the rare part are
// taken one at a time and only when set, so that copying an ordinary field does not create that
// part.
void xfFieldModel::copyFrom(const xfFieldModel& s)
{
    // answer data: the definition's parts travel with the copy
    // the definition flags travel in the shared settings (below)
    // Most definitions have no rare part: the source's is looked up once.
    const xfFieldModelRare& rare = s.Rare();
    if (!rare.m_conditionTexts.isEmpty())
        RareW().m_conditionTexts = rare.m_conditionTexts;
    m_forceLoad = s.m_forceLoad;
    m_Name = s.m_Name;
    // The fixed definition is shared; the spare words start cleared and the
    // hidden flag as 0 or 1 in a copy.
    m_def = s.m_def;
    const xfFieldDefinition& d = Def();
    const bool spares = d.m_Spare != 0 || d.m_Spare2[0] != 0 || d.m_Spare2[1] != 0 || d.m_Spare2[2] != 0
                        || d.m_Spare2[3] != 0;
    // Asking for write access gives the copy its own definition, so it is done only if a value
    // really has to change. Otherwise each row of a subfile would carry a full definition.
    if (spares || (d.m_Hidden != 0 && d.m_Hidden != 1)) {
        // Worked out before DefW(), which can move the field to another part while `d` still
        // refers to the old one.
        const qint32 hidden = d.m_Hidden != 0 ? 1 : 0;
        xfFieldDefinition& w = DefW();
        w.m_Spare = 0;
        std::fill(std::begin(w.m_Spare2), std::end(w.m_Spare2), 0);
        w.m_Hidden = hidden;
    }

    // the display width setting travels in the shared settings (below)
    m_width = s.m_width;
    m_height = s.m_height;
    m_x = s.m_x;
    m_y = s.m_y;

    // Cleared and not copied: these marks belong to the source alone.
    m_ownLinkText = m_autoEnter = m_autoEnterNeighbour = 0;

    m_dspFlags = s.m_dspFlags;
    m_flagConditions = s.m_flagConditions;
    m_cursorFlags = s.m_cursorFlags;
    m_checkFlags = s.m_checkFlags;
    // The check conditions stay empty: a copy's checks hold unconditionally.

    // Edit code, edit word and list A are shared with the settings (below).

    m_owner = s.m_owner;
    m_root = s.m_root;
    // A plain pointer back to the source, which therefore has to outlive every use of the link.
    // The cast is needed because the link is not const; nothing in the source is changed here.
    m_linkedField = const_cast<xfFieldModel*>(&s);

    if (!s.GetAttributeText().isEmpty())
        ShownW().m_attributeText = s.GetAttributeText();
    if (!rare.m_auxText.isEmpty())
        RareW().m_auxText = rare.m_auxText;
    m_dateRequired = s.m_dateRequired;
    if (!rare.m_defaultDateExpression.isEmpty())
        RareW().m_defaultDateExpression = rare.m_defaultDateExpression;
    m_dateSeparatorOption = s.m_dateSeparatorOption;
    // The settings are shared; image options, the first two kept words,
    // command keys and control options start at their initial values in a
    // copy.
    m_settings = s.m_settings;
    const xfFieldModelSettings& k = Settings();
    static const xfFieldModelSettings initial;
    // Compares first and writes only on a difference, so that the settings stay shared in the
    // ordinary case. A setting to be reset in copies belongs in both places, this comparison and
    // the assignments below. The third kept word is left out on purpose of the copy: it travels
    // along and can serve as the display width.
    if (k.m_attribute2328 != initial.m_attribute2328 || k.m_imageWidth != initial.m_imageWidth
        || k.m_imageHeight != initial.m_imageHeight || k.m_imageFrame != initial.m_imageFrame
        || k.m_keptWords[0] != initial.m_keptWords[0] || k.m_keptWords[1] != initial.m_keptWords[1]
        || k.m_saveKey != initial.m_saveKey || k.m_deleteKey != initial.m_deleteKey
        || k.m_loseKey != initial.m_loseKey || k.m_attribute2182 != initial.m_attribute2182
        || k.m_optionFlags != initial.m_optionFlags || k.m_constructorWords != initial.m_constructorWords) {
        xfFieldModelSettings& w = SettingsW();
        w.m_attribute2328 = initial.m_attribute2328;
        w.m_imageWidth = initial.m_imageWidth;
        w.m_imageHeight = initial.m_imageHeight;
        w.m_imageFrame = initial.m_imageFrame;
        w.m_keptWords[0] = initial.m_keptWords[0];
        w.m_keptWords[1] = initial.m_keptWords[1];
        w.m_saveKey = initial.m_saveKey;
        w.m_deleteKey = initial.m_deleteKey;
        w.m_loseKey = initial.m_loseKey;
        w.m_attribute2182 = initial.m_attribute2182;
        w.m_optionFlags = initial.m_optionFlags;
        w.m_constructorWords = initial.m_constructorWords;
    }
}

// ---------------------------------------------------------------------------
// Helpers

xfFormatModel* xfFieldModel::ownerFormat() const
{
    // Null both for a field without an owner and for an owner of another kind, so callers test the
    // result before using it.
    return dynamic_cast<xfFormatModel*>(m_owner);
}

xfFormatModel* xfFieldModel::rootFormat() const
{
    return dynamic_cast<xfFormatModel*>(m_root);
}

bool xfFieldModel::ownerHolds(const QString& condition) const
{
    return conditionHolds(condition);
}

bool xfFieldModel::holdsUnder(const xfInd99Model* indicators, const QString& condition) const
{
    // An empty condition stands for "no condition" and holds before any indicator is looked at.
    // Without a given set of indicators the model base's own test decides.
    if (condition.isEmpty())
        return true;
    if (!indicators)
        return conditionHolds(condition);
    return indicators->EvaluateCondition(condition);
}

void xfFieldModel::makeHiddenForJob()
{
    // Written through DefW(), so that fields sharing the definition do not become hidden along
    // with this one.
    DefW().m_Hidden = 1;
    SetAssociatedValue(1, GetDisplayYPos());
}

// ---------------------------------------------------------------------------
// Attributes

int xfFieldModel::AddAttribute(std::unique_ptr<xfAttribute> attribute)
{
    // A case that returns 1 has used the attribute up, and it is destroyed when the function ends.
    // Cases that break, and identifiers not listed, pass it on to the model base. The cases work
    // on a reference and do not take ownership.
    if (!attribute)
        return 0;
    xfAttribute& a = *attribute;
    // An empty format name means the owner's format. "N" asks for none: it is tested in the second
    // branch, so the name emptied there is not filled in again.
    if (a.m_format.isEmpty()) {
        if (m_owner)
            a.m_format = m_owner->GetModelName();
    } else if (a.m_format == QLatin1String("N")) {
        a.m_format.clear();
    }
    if (a.m_object.isEmpty())
        a.m_object = m_Name;

    QString condition, value, event;
    xfFormatModel* owner = ownerFormat();
    switch (a.m_identifier) {
    case 101: setListEntry(a, true); return 1;
    case 110: setListEntry(a, false); return 1;
    case 2176:
        // Text and condition go into two parallel lists and are paired by index, so one must not
        // be added without the other.
        a.SplitRule(condition, value, event);
        RareW().m_listCTexts.append(value);
        RareW().m_listCConditions.append(condition);
        return 1;
    case 2022: ApplyCheckAttribute(a); return 1;
    case 2046: setEditCode(a); return 1;
    case 2047:
        a.SplitRule(condition, value, event);
        RareW().m_attribute2047Text = value;
        return 1;
    case 2048: setEditWord(a); return 1;
    case 2169:
        a.SplitRule(condition, value, event);
        LoadValueList(value);
        return 1;
    case 2175: SetValue(QString(), true); return 1;
    // Reported as handled, with no effect on the field and without reaching the model base.
    case 2185: case 2186: case 2188: return 1;
    case 2182: case 2323:
        // Control type 52 is hidden and marked here, but the attribute goes on to the model base
        // for every control type.
        if (Def().m_ControlType == 52) {
            DefW().m_Hidden = 1;
            SettingsW().m_attribute2182 = 1;
        }
        break;
    case 2203:
        // The same attribute carries image options for types 35 and 49, control options for the
        // second group, and goes to the model base for the rest. The control type therefore has to
        // be set before this attribute arrives.
        if (Def().m_ControlType == 35 || Def().m_ControlType == 49) {
            ApplyImageOptions(a);
            return 1;
        }
        if (Def().m_ControlType == 47 || Def().m_ControlType == 50 || Def().m_ControlType == 51 || Def().m_ControlType == 54
            || (Def().m_ControlType >= 57 && Def().m_ControlType <= 59)) {
            ApplyControlOptionsAttribute(a);
            return 1;
        }
        break;
    case 2224: SettingsW().m_fixedWidth = 1; return 1;
    case 2251:
        a.SplitRule(condition, value, event);
        if (value == QLatin1String("Y"))
            SettingsW().m_attribute2251Mode = 1;
        else if (value == QLatin1String("T"))
            SettingsW().m_attribute2251Mode = 2;
        return 1;
    case 2310: SetDateFormatAttribute(a); return 1;
    case 2322:
        // The new control type counts for attributes added afterwards, and it makes
        // IsCommandCapable() answer false.
        DefW().m_ControlType = 804;
        a.SplitRule(condition, value, event);
        RareW().m_optionListText = value;
        return 1;
    case 2324:
        DefW().m_Hidden = 1;
        m_noLegendParsing = 1;
        return 1;
    case 2328: SettingsW().m_attribute2328 = 1; return 1;
    case 3000:
        // Attributes 3000 to 3004 make the field known to the owner format if there is one; the
        // field is hidden for the job even without one.
        if (owner) owner->SetJobFieldName1(this);
        makeHiddenForJob();
        return 1;
    case 3001:
        if (owner) owner->AddTitleField(m_Name);
        makeHiddenForJob();
        return 1;
    case 3002:
        // Set on the field's own settings whether or not an owner exists. Copies do not keep it,
        // as copyFrom() puts the constructor words back to their initial values.
        SettingsW().m_constructorWords[0] = 1;
        if (owner) {
            owner->SetJobFieldName2(this);
            owner->AddJobObject1(this);
        }
        makeHiddenForJob();
        return 1;
    case 3003:
        if (owner) owner->SetJobFieldName3(this);
        makeHiddenForJob();
        return 1;
    case 3004:
        SettingsW().m_constructorWords[1] = 1;
        if (owner) owner->AddJobObject2(this);
        makeHiddenForJob();
        return 1;
    default:
        break;
    }
    // Ownership passes to the base with this call, so `a` must not be used after it.
    return xfBaseModel::AddAttribute(std::move(attribute));
}

// ---------------------------------------------------------------------------
// Geometry

void xfFieldModel::SetWidth(int v)
{
    // The run-time width changes with each call, the definition's only while it is 0. With an
    // unset definition, 80 followed by 120 leaves 120 in use and 80 as the width ResetGeometry()
    // goes back to. Height and position follow the same rule, so a position of 0 in the definition
    // counts as unset.
    m_width = v;
    if (Def().m_Width == 0)
        DefW().m_Width = v;
}

void xfFieldModel::SetHeight(int v)
{
    m_height = v;
    if (Def().m_Height == 0)
        DefW().m_Height = v;
}

void xfFieldModel::SetXPos(int v)
{
    m_x = v;
    if (Def().m_XPos == 0)
        DefW().m_XPos = v;
}

void xfFieldModel::SetYPos(int v)
{
    m_y = v;
    if (Def().m_YPos == 0)
        DefW().m_YPos = v;
}

void xfFieldModel::ResetGeometry()
{
    // Goes back to the definition's size, then to its position through ResetPosition(), which can
    // also be called alone to keep the run-time size.
    m_width = Def().m_Width;
    m_height = Def().m_Height;
    ResetPosition();
}

void xfFieldModel::ResetPosition()
{
    m_x = Def().m_XPos;
    m_y = Def().m_YPos;
}

int xfFieldModel::GetDisplayWidth()
{
    // A fixed width comes first: the third kept word or, while that is -1, the length of the
    // trimmed value, so the width then follows the content.
    if (Settings().m_fixedWidth)
        return Settings().m_keptWords[2] != -1 ? Settings().m_keptWords[2] : int(GetValue().trimmed().size());
    if (Settings().m_displayWidthSetting != 0)
        return Settings().m_displayWidthSetting;
    // Uses the definition's width, not the run-time one: length 10 and width 8 give 10, whatever
    // SetWidth() was last told, once the definition has a width.
    return qMax(Def().m_Length, Def().m_Width);
}

// ---------------------------------------------------------------------------
// Colours

namespace {
QString styleNameOf(const xfBaseModel* root)
{
    // Without a root the services are asked for the colours of an empty style name.
    return root ? root->GetModelName() : QString();
}
} // namespace

quint32 xfFieldModel::GetTextColor() const
{
    if (IsValueBSet())
        return quint32(GetValueA());
    const xfFieldStyleColours style = xfGetFieldServices().GetStyleColours(styleNameOf(m_root));
    const int t = Def().m_ControlType;
    // Control types 1, 45 and 48 take the input colour of the style; other types take the static
    // one.
    return (t == 1 || t == 45 || t == 48) ? style.inputText : style.staticText;
}

quint32 xfFieldModel::GetBackColor() const
{
    if (IsValueASet())
        return quint32(GetValueB());
    const xfFieldStyleColours style = xfGetFieldServices().GetStyleColours(styleNameOf(m_root));
    const int t = Def().m_ControlType;
    // Type 35 joins the input types here but not in GetTextColor(), so by style it has static text
    // on an input background.
    return (t == 1 || t == 35 || t == 45 || t == 48) ? style.inputBack : style.formBack;
}

// ---------------------------------------------------------------------------
// Display state

int xfFieldModel::IsProtected()
{
    // The base answer comes first, and a non-zero one is final. The later tests also store their
    // result in m_protected, so asking can change the field's state.
    int result = xfBaseModel::IsProtected();
    const int t = Def().m_ControlType;
    if (result == 0 && t != 2 && t != 38 && t != 52 && t != 805 && t != 806) {
        // A field of the controller's subfile is edited in the grid only.
        xfFormatModel* owner = ownerFormat();
        m_protected = owner ? owner->CheckSubfileName() : 0;
        result = m_protected;
    }
    // A value list with a single entry leaves nothing to choose. This applies to the control types
    // exempt from the subfile test as well.
    if (result == 0 && Rare().m_valueList.size() == 1) {
        m_protected = 1;
        result = 1;
    }
    return result;
}

int xfFieldModel::IsDisplayed()
{
    // m_displayed is input and result at once. Once a test here has cleared it, later calls find 0
    // and skip the remaining tests, so a field shows again only after the flag has been set
    // elsewhere.
    if (m_dspFlags & DspHiddenByRef)
        m_displayed = 0;
    if (m_displayed && !Edit().m_listAConditions.isEmpty()) {
        // The conditions are alternatives: the field is taken as not displayed until one of them
        // holds, and the first that does ends the search.
        m_displayed = 0;
        for (const QString& c : Edit().m_listAConditions)
            if (ownerHolds(c)) {
                m_displayed = 1;
                break;
            }
    }
    if (m_displayed && (m_dspFlags & DspND) && m_owner) {
        // Here an empty condition hides the field outright, and a given one hides it while it
        // holds.
        const QString& c = m_flagConditions[3];
        if (c.isEmpty() || ownerHolds(c))
            m_displayed = 0;
    }
    if (m_displayed && (m_dspFlags & DspNotShown) && m_owner) {
        // The opposite sense of the test above: the field stays only if a condition is given and
        // holds. An empty one hides it.
        const QString& c = m_flagConditions[13];
        if (c.isEmpty() || !ownerHolds(c))
            m_displayed = 0;
    }
    return m_displayed;
}

int xfFieldModel::GetCursorPriority()
{
    int priority = xfBaseModel::GetCursorPriority();
    xfFormatModel* owner = ownerFormat();
    // The base answer stands if it is already 2 or more, or if the job's cursor format is not the
    // format this field belongs to.
    if (priority >= 2 || !owner || !GetJobModelLink()
        || xfGetFieldServices().GetCursorFormat(GetJobModelLink()) != owner)
        return priority;
    // Has to run before the pair is read. The first field of the pair gives the cursor row, the
    // second the column, and the third text is the condition under which they count.
    owner->ResolveFieldPair();
    auto* rowField = dynamic_cast<xfFieldModel*>(owner->m_fieldPairFields[0]);
    auto* columnField = dynamic_cast<xfFieldModel*>(owner->m_fieldPairFields[1]);
    if (!rowField || !columnField || !ownerHolds(owner->m_fieldPairTexts[2]))
        return priority;
    const int cursorRow = int(rowField->GetNumber());
    const int cursorColumn = int(columnField->GetNumber());
    // A zero in either field is taken as no position given.
    if (cursorRow == 0 || cursorColumn == 0)
        return priority;
    // A stored display position of 1 or more is used as it stands. Otherwise the row is counted
    // from the owner's, both starting at 1: an owner at row 5 and a field at row 2 give 5 + 2 - 1
    // = 6. The column takes no offset from the owner.
    const int row = GetStoredDisplayYPos() >= 1 ? GetStoredDisplayYPos() : owner->GetY() + GetYPos() - 1;
    const int column = GetStoredDisplayXPos() >= 1 ? GetStoredDisplayXPos() : GetXPos();
    // The right end is exclusive: a field at column 10 with width 5 covers columns 10 to 14.
    if (row == cursorRow && cursorColumn >= column && cursorColumn < column + GetWidth()) {
        m_cursorPriority = 2;
        priority = 2;
    }
    return priority;
}

void xfFieldModel::SetDisplayAttributes(const QString& text)
{
    // The RB and RZ checks survive new display attributes, so they are saved before the flags are
    // cleared. They are merged in after the base call and not assigned, which keeps the flags that
    // call may have set.
    const quint32 kept = m_checkFlags & (CheckRB | CheckRZ);
    m_checkFlags = 0;
    if (hasRare())
        RareW().m_checkConditions = blankConditions(10);
    xfBaseModel::SetDisplayAttributes(text);
    m_checkFlags |= kept;
}

void xfFieldModel::ApplyExtendedAttributeByte(const QString& text)
{
    xfBaseModel::ApplyExtendedAttributeByte(text);
    bool ok = false;
    // The text is read as a hexadecimal number: "0A" has the bits 08 and 02 and sets CheckER and
    // DspPC. Flags are only added here, and an unreadable text adds none beyond what the base call
    // did.
    const uint value = text.toUInt(&ok, 16);
    if (!ok)
        return;
    if (value & 0x02)
        m_checkFlags |= CheckER;
    if (value & 0x04)
        m_checkFlags |= CheckLC;
    // The empty condition makes the flag unconditional.
    if (value & 0x08)
        setFlag(DspPC, QString());
}

bool xfFieldModel::IsCommandCapable() const
{
    // Only the listed control types are excluded, so a type not known here counts as capable.
    switch (Def().m_ControlType) {
    case 38: case 40: case 41: case 50: case 52: case 803: case 804: case 806:
        return false;
    default:
        return true;
    }
}

int xfFieldModel::GetDateKind() const
{
    // Attribute 2197 decides before the data type is looked at. A numeric field counts as a date
    // only with a display date code of 0 or more; a negative code means it has none.
    if (FindAttribute(2197))
        return 1;
    if (Def().m_DataType == QLatin1Char('N') && Settings().m_displayDateCode >= 0)
        return 2;
    return 0;
}
