/*
 * Holds a screen's record formats as a tree: a format owns child formats and fields in m_members
 * and command fields in a separate list, and destroys both. Adding a member links it to its owner
 * and to the top format, whose counter supplies control ids. Lookups and walks go through
 * m_members in list order, so that order decides which of several matches wins. Some of them also
 * ask whether a format was in the last answer, a list read from the outermost owner. Run-time size
 * and position lie over the definition's values, which show through while the run-time ones are
 * zero.
 */
#include "model/xfFormatModel.h"

#include "model/xfField.h"
#include "model/xfFieldMember.h"
#include "model/xfFieldModel.h"
#include "model/xfModelServices.h"

#include <cmath>

namespace {

// While this is null, or when it returns null, xfCreateFormatModel builds a plain xfFormatModel
// for type 2 as well.
xfSubfileFormatFactory g_subfileFactory = nullptr;

void trace(const QString& line)
{
    xfGetModelServices().Trace(line);
}


// AddField files these two control types in m_commandFields instead of m_members, so walks over
// m_members do not meet them.
bool isCommandFieldType(int controlType)
{
    return controlType == 803 || controlType == 804;
}

} // namespace

void xfSetSubfileFormatFactory(xfSubfileFormatFactory factory)
{
    g_subfileFactory = factory;
}

std::unique_ptr<xfFormatModel> xfCreateFormatModel(int type)
{
    std::unique_ptr<xfFormatModel> model;
    if (type == 2 && g_subfileFactory)
        model = g_subfileFactory();
    if (!model)
        model = std::make_unique<xfFormatModel>();
    // InitMembers does not set the type, so it is assigned here for factory-made and plain models
    // alike.
    model->m_Type = type;
    return model;
}

// ---------------------------------------------------------------------------
// Construction

xfFormatModel::xfFormatModel()
    : xfBaseModel(FormatModel)
    , m_indicators(std::make_unique<xfInd99Model>())
{
    // The qualified call runs this class's version only; a derived class has to initialise its own
    // values in its own constructor.
    xfFormatModel::InitMembers();
}

xfFormatModel::~xfFormatModel()
{
    EndJob(0);
    // Members go before the session, so an owned session still exists while their destructors run.
    DeleteAllMembers();
    DeleteSession();
}

// Resets values only. The member lists, the session and the run-time geometry stay as they are;
// DeleteAllMembers, DeleteSession and ResetGeometry deal with those.
void xfFormatModel::InitMembers()
{
    // The model base's own initialisation ran in its constructor; this sets
    // the format's values only.
    SetRangeWord(kFirstControlId);
    m_commandWord = 9000;
    for (QString& s : m_header)
        s.clear();
    m_workLibrary.clear();
    m_subsystem.clear();
    m_spareHeader.clear();
    m_dataLibrary.clear();
    m_queryText.clear();
    m_lastTitleField.clear();
    m_titleFieldNames.clear();
    m_attribute9001 = m_isWindow = m_hasSubfile = 0;
    m_functionKeyFlags.fill('0');
    // The fill also writes '0' into this extra last element, so the terminator has to be set after
    // it.
    m_functionKeyFlags[kFunctionKeys] = 0;
    m_indicatorMarks.fill('0');
    m_controllerActive = m_controllerWord = m_laidOut = 0;
    m_answerFormats.clear();
    m_laidOutSignatures.clear();
    m_formatStack.clear();
    m_previousAnswerFormats.clear();
    m_controllerText.clear();
    m_paging = {1, 1, 1, 1, 0, 0, 1, 0, 0};
    m_allRowsLoaded = m_attribute2138 = 0;
    m_recordName.clear();
    m_displayConditionIndicator = m_controlConditionIndicator = -1;
    m_displayCondition.clear();
    m_controlCondition.clear();
    m_attribute605 = 0;
    m_displayFileTime.fill(0);
    m_controllerWords.fill(0);
    m_endKey = m_masterLock = m_ccsid = m_fontSettingCache = 0;
    m_imageTexts.clear();
    m_largestBottomRow = 0;
    m_fieldPairWord = 0;
    for (QString& s : m_fieldPairTexts)
        s.clear();
    m_fieldPairFields.fill(nullptr);
    m_timeWords.fill(0);
    m_loadTime = 0;
    m_filtersApplied = m_settingsApplied = m_queryOrdered = 0;
    m_pageLoadSwitch = 1;
    m_masterFormat = nullptr;
    for (QString& s : m_settingsFiles)
        s.clear();
    for (QString& s : m_functionKeyIconTexts)
        s.clear();
    m_functionKeyIconSizes.fill(16);
    m_functionKeyIconFlags.fill(0);
    m_controlIdCounter = kFirstControlId;
}

// ---------------------------------------------------------------------------
// Geometry

int xfFormatModel::GetWidth() const { return m_width ? m_width : GetDefinitionWidth(); }
// As with the width, zero counts as unset: with a definition height of 24, a run-time height of 10
// gives 10 and one of 0 gives 24. A run-time value therefore cannot force zero over a non-zero
// definition.
int xfFormatModel::GetHeight() const { return m_height ? m_height : GetDefinitionHeight(); }
int xfFormatModel::GetX() const { return m_x ? m_x : GetDefinitionXPos(); }
int xfFormatModel::GetY() const { return m_y ? m_y : GetDefinitionYPos(); }

void xfFormatModel::SetWidth(int width)
{
    m_width = width;
    // A definition without a width takes over the first one set here, and ResetGeometry then
    // returns to it. The other three setters treat their values the same way.
    if (GetDefinitionWidth() == 0)
        SetDefinitionWidth(width);
}

void xfFormatModel::SetHeight(int height)
{
    m_height = height;
    if (GetDefinitionHeight() == 0)
        SetDefinitionHeight(height);
}

void xfFormatModel::SetX(int x)
{
    m_x = x;
    if (GetDefinitionXPos() == 0)
        SetDefinitionXPos(x);
}

void xfFormatModel::SetY(int y)
{
    m_y = y;
    if (GetDefinitionYPos() == 0)
        SetDefinitionYPos(y);
}

// Copies the definition values instead of zeroing the run-time ones, so a later change to a
// non-zero definition value stays invisible until the next reset.
void xfFormatModel::ResetGeometry()
{
    m_width = GetDefinitionWidth();
    m_height = GetDefinitionHeight();
    m_x = GetDefinitionXPos();
    m_y = GetDefinitionYPos();
    m_paneMovedRows = 0;
}

int xfFormatModel::ScaleColumns(int oldWidth, int a, int newWidth, int b)
{
    const int width = GetWidth();
    // A format whose current width is not oldWidth is left alone together with everything below
    // it. Nested formats make this test against their own width.
    if (oldWidth != width)
        return width;
    for (xfBaseModel* member : m_members) {
        if (member->GetKind() == FormatModel || member->GetKind() == 11) {
            if (xfFormatModel* format = dynamic_cast<xfFormatModel*>(member))
                format->ScaleColumns(oldWidth, a, newWidth, b);
            continue;
        }
        // A format without a width has nothing to scale from.
        if (member->GetKind() != FieldModel || width == 0)
            continue;
        const int column = member->GetXPosition();
        // Fields at column 0 or 1 keep both their position and their width.
        if (column < 2)
            continue;
        const int fieldWidth = member->GetWidth();
        // The right edge is scaled and the width taken from the difference, so adjoining fields
        // still adjoin after rounding. From width 80 to 132, a field at column 10 with width 20
        // moves to 16 (16.5 cut), its edge 30 moves to 49 (49.5 cut), and its width becomes 33; a
        // neighbour at column 30 also lands on 49.
        const int newColumn = int(std::trunc(double(column) * newWidth / width));
        member->SetXPosition(newColumn);
        if (fieldWidth > 1)
            member->SetWidth(int(std::trunc(double(column + fieldWidth) * newWidth / width)) - newColumn);
    }
    SetWidth(newWidth);
    return GetWidth();
}

// ---------------------------------------------------------------------------
// Tree

xfFormatModel* xfFormatModel::GetParentFormat() const
{
    // A null result is what marks a top format here: it has no root, or is its own. For a nested
    // format the root is the top format, while GetOwnerModel names the direct container.
    xfBaseModel* root = GetRootModel();
    if (!root || root == static_cast<const xfBaseModel*>(this))
        return nullptr;
    return dynamic_cast<xfFormatModel*>(root);
}

int xfFormatModel::GetNextControlId()
{
    // Every member's parent link names the top format directly; the walk
    // still follows links and stops at a format that is its own top.
    xfFormatModel* top = this;
    // The limit of 64 steps ends the walk even if the links form a loop.
    for (int guard = 0; guard < 64; ++guard) {
        xfFormatModel* parent = top->GetParentFormat();
        if (!parent || parent == top)
            break;
        top = parent;
    }
    // The top format itself uses kFirstControlId, so the first member gets the number after it.
    // Ids of removed members are not handed out again.
    return ++top->m_controlIdCounter;
}

xfFormatModel* xfFormatModel::asFormat(xfBaseModel* member)
{
    return member && member->GetKind() == FormatModel ? dynamic_cast<xfFormatModel*>(member) : nullptr;
}

// Leaves the comparison to the field definition where there is one; a model without it matches by
// its exact model name only. The field must not be null.
bool xfFormatModel::fieldIsName(const xfBaseModel* field, const QString& name)
{
    if (const xfField* definition = dynamic_cast<const xfField*>(field))
        return definition->IsName(name);
    return field->GetModelName() == name;
}

bool xfFormatModel::memberIsHidden(const xfBaseModel* member)
{
    if (const xfField* field = dynamic_cast<const xfField*>(member))
        return field->IsHidden();
    if (const xfFormat* format = dynamic_cast<const xfFormat*>(member))
        return format->IsHidden();
    // A member that is neither a field nor a format definition counts as visible.
    return false;
}

// Takes over and deletes the member. The caller must already have taken the pointer out of its
// list, as the delete loops below do.
void xfFormatModel::destroyMember(xfBaseModel* member)
{
    std::unique_ptr<xfBaseModel> owned(member);
}

// ---------------------------------------------------------------------------
// Members

void xfFormatModel::attach(xfBaseModel* member)
{
    // Works on this one member only. A format that was filled before being added is not walked, so
    // its own members keep the ids they drew from its counter; add a format to its parent first
    // and fill it afterwards.
    xfFormatModel* parent = GetParentFormat();
    member->SetOwnerModel(this);
    member->SetRootModel(parent ? parent : this);
    member->SetRangeWord(GetNextControlId());
}

int xfFormatModel::AddMember(xfBaseModel* member)
{
    if (!member)
        return 0;
    member->SetJobModelLink(GetJobModelLink());
    attach(member);
    m_members.Add(member);
    return 1;
}

int xfFormatModel::AddCommandField(xfBaseModel* member)
{
    if (!member)
        return 0;
    // Unlike AddMember, this does not hand on the job model link.
    m_commandFields.Add(member);
    attach(member);
    return 1;
}

int xfFormatModel::RemoveMember(xfBaseModel* member)
{
    if (!member)
        return 0;
    // The member is only unlinked, not destroyed, so the caller must keep or delete it. The result
    // is 1 even when it was not in the list.
    m_members.RemoveEvery(member);
    return 1;
}

int xfFormatModel::RemoveCommandField(xfBaseModel* member)
{
    if (!member)
        return 0;
    m_commandFields.RemoveEvery(member);
    return 1;
}

int xfFormatModel::AddField(xfBaseModel* field)
{
    if (!field)
        return 0;
    if (isCommandFieldType(field->GetControlType()))
        return AddCommandField(field);
    // Only a nested format that is not a subfile takes its height from its fields. A field at row
    // 5 with height 2 ends at row 6 and sets the height to 6; a following one at row 3 with height
    // 1 sets it back to 3, while m_largestBottomRow stays 6.
    if (GetParentFormat() && !IsSubfile() && !memberIsHidden(field) && field->GetAssociatedValue() == 0) {
        // The format's height follows the field added last; the largest
        // bottom row is kept apart for the reader to apply at the end.
        const int bottom = field->GetYPosition() + field->GetHeight() - 1;
        if (bottom > m_largestBottomRow)
            m_largestBottomRow = bottom;
        m_height = bottom;
        SetDefinitionHeight(bottom);
    }
    return AddMember(field);
}

int xfFormatModel::AddFormat(xfBaseModel* format)
{
    if (!format)
        return 0;
    if (GetParentFormat() && !IsSubfile() && !memberIsHidden(format) && format->GetAssociatedValue() == 0) {
        const int bottom = format->GetYPosition() + format->GetHeight() - 1;
        // Unlike AddField, a child format can only enlarge the height: one at row 4 with height 3
        // ends at row 6, which raises a height of 5 to 6 but leaves a height of 10.
        if (GetHeight() < bottom) {
            m_height = bottom;
            SetDefinitionHeight(bottom);
        }
    }
    return AddMember(format);
}

void xfFormatModel::AddTitleField(const QString& name)
{
    m_lastTitleField = name;
    m_titleFieldNames.append(name);
}

void xfFormatModel::DeleteAllMembers()
{
    trace(QStringLiteral("xfFormatModel::DeleteAllMembers()"));
    DeleteVariableCmdField();
    // Going backwards means that RemoveAt does not shift the entries still to be visited. Each
    // pointer leaves the list before its object dies, so the list holds no destroyed member.
    for (qsizetype i = m_members.GetCount() - 1; i >= 0; --i) {
        xfBaseModel* member = m_members.GetAt(i);
        m_members.RemoveAt(i);
        trace(QStringLiteral("DeleteAllMembers(%1) - %2")
                  .arg(member->GetKind() == FormatModel ? QStringLiteral("Format") : QStringLiteral("Field"),
                       member->GetModelName()));
        destroyMember(member);
    }
    for (qsizetype i = m_commandFields.GetCount() - 1; i >= 0; --i) {
        xfBaseModel* member = m_commandFields.GetAt(i);
        m_commandFields.RemoveAt(i);
        trace(QStringLiteral("DeleteAllMembers(Field) - %1").arg(member->GetModelName()));
        destroyMember(member);
    }
    trace(QStringLiteral("xfFormatModel::DeleteAllMembers(End)"));
}

void xfFormatModel::DeleteVariableCmdField()
{
    trace(QStringLiteral("xfFormatModel::DeleteVariableCmdField()"));
    for (qsizetype i = m_commandFields.GetCount() - 1; i >= 0; --i) {
        xfBaseModel* member = m_commandFields.GetAt(i);
        // Only command fields carrying attribute 810 are deleted; the others stay until
        // DeleteAllMembers.
        if (member->FindAttribute(810)) {
            m_commandFields.RemoveAt(i);
            destroyMember(member);
        }
    }
    trace(QStringLiteral("xfFormatModel::DeleteVariableCmdField(END)"));
}

// ---------------------------------------------------------------------------
// Session

void xfFormatModel::DeleteSession()
{
    // A borrowed session is merely forgotten; only an owned one is deleted.
    if (m_session && m_sessionOwned) {
        std::unique_ptr<xfModelSession> owned(m_session);
    }
    m_session = nullptr;
    m_sessionOwned = 0;
}

void xfFormatModel::SetSession(xfModelSession* session, bool owned)
{
    // Passing the current session again must not delete it, so in that case only the ownership
    // flag changes.
    if (session != m_session)
        DeleteSession();
    m_session = session;
    m_sessionOwned = session && owned ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Lookups

bool xfFormatModel::IsFormatInAnswer(const QString& name) const
{
    // The answer formats are kept on the top format; walk up the owners.
    const xfFormatModel* format = this;
    for (int guard = 0; guard < 64; ++guard) {
        const xfFormatModel* owner = dynamic_cast<const xfFormatModel*>(format->GetOwnerModel());
        if (!owner || owner == format)
            break;
        format = owner;
    }
    return format->m_answerFormats.contains(name);
}

xfFormatModel* xfFormatModel::FindFormatByName(const QString& name)
{
    // This format itself is matched by its main name alone, whereas the formats below it match by
    // any name that IsName accepts.
    if (m_Name == name)
        return this;
    for (xfBaseModel* member : m_members) {
        if (xfFormatModel* format = asFormat(member)) {
            if (format->IsName(name))
                return format;
            if (xfFormatModel* found = format->FindFormatByName(name))
                return found;
        }
    }
    return nullptr;
}

// Searches depth first like FindFormatByName, but does not test this format itself.
xfFormatModel* xfFormatModel::FindFormat(const QString& name) const
{
    for (xfBaseModel* member : m_members) {
        if (xfFormatModel* format = asFormat(member)) {
            if (format->IsName(name))
                return format;
            if (xfFormatModel* found = format->FindFormat(name))
                return found;
        }
    }
    return nullptr;
}

xfFormatModel* xfFormatModel::FindFormatByRecordName(const QString& name) const
{
    for (xfBaseModel* member : m_members) {
        if (xfFormatModel* format = asFormat(member)) {
            // InitMembers leaves the record name empty, so an empty search name finds the first
            // child format that has none set.
            if (format->m_recordName == name)
                return format;
            if (xfFormatModel* found = format->FindFormatByRecordName(name))
                return found;
        }
    }
    return nullptr;
}

xfBaseModel* xfFormatModel::FindField(const QString& name, bool withChildren) const
{
    // List order decides between equal names: with children included, a field of an earlier child
    // format wins over a field of this format that comes later.
    for (xfBaseModel* member : m_members) {
        if (member->GetKind() == FieldModel) {
            if (fieldIsName(member, name))
                return member;
        } else if (withChildren) {
            // One level only, and only formats the last answer showed.
            if (xfFormatModel* format = asFormat(member))
                if (IsFormatInAnswer(format->m_Name))
                    if (xfBaseModel* found = format->FindField(name, false))
                        return found;
        }
    }
    return nullptr;
}

xfBaseModel* xfFormatModel::FindFieldInFormat(const QString& formatName, const QString& fieldName)
{
    // Only the first format of that name is searched; a second one with the same name is not
    // tried.
    xfFormatModel* format = FindFormatByName(formatName);
    return format ? format->FindField(fieldName, false) : nullptr;
}

xfBaseModel* xfFormatModel::FindCommandField(const QString& name) const
{
    for (xfBaseModel* member : m_commandFields)
        if (fieldIsName(member, name))
            return member;
    return nullptr;
}

namespace {
bool passesRestriction(xfBaseModel* field, bool restricted)
{
    // A field that is not displayed still passes when its condition is met. One that offers no
    // condition to ask fails.
    if (!restricted || field->IsDisplayed())
        return true;
    if (const auto* model = dynamic_cast<const xfFieldModel*>(field))
        return model->IsConditionMet();
    const xfFieldMember* hooks = dynamic_cast<const xfFieldMember*>(field);
    return hooks && hooks->IsConditionMet();
}
} // namespace

// Unlike FindFieldInFormat, this goes on to further formats of the same name when the first lacks
// the field or its field fails the restriction.
xfBaseModel* xfFormatModel::FindFieldByFormatAndName(const QString& formatName, const QString& fieldName,
                                                     bool restricted) const
{
    for (xfBaseModel* member : m_members) {
        if (xfFormatModel* format = asFormat(member)) {
            if (xfBaseModel* found = format->FindFieldByFormatAndName(formatName, fieldName, restricted))
                return found;
        } else if (member->GetKind() == FieldModel) {
            if (IsName(formatName) && fieldIsName(member, fieldName) && passesRestriction(member, restricted))
                return member;
        }
    }
    return nullptr;
}

xfBaseModel* xfFormatModel::FindFieldByTag(const QString& tag, bool restricted) const
{
    for (xfBaseModel* member : m_members) {
        if (xfFormatModel* format = asFormat(member)) {
            if (xfBaseModel* found = format->FindFieldByTag(tag, restricted))
                return found;
        } else if (member->GetKind() == FieldModel) {
            // Untagged fields are excluded first, so an empty tag finds nothing.
            if (!member->GetTagText().isEmpty() && member->GetTagText() == tag && passesRestriction(member, restricted))
                return member;
        }
    }
    return nullptr;
}

qsizetype xfFormatModel::CollectFieldsAt(int column, int row, xfBaseModelList& list, bool displayedOnly) const
{
    for (xfBaseModel* member : m_members) {
        if (xfFormatModel* format = asFormat(member)) {
            format->CollectFieldsAt(column, row, list, displayedOnly);
            continue;
        }
        if (member->GetKind() != FieldModel)
            continue;
        const xfField* field = dynamic_cast<const xfField*>(member);
        const int fieldX = field ? field->GetDisplayXPos() : member->GetXPosition();
        const int fieldY = field ? field->GetDisplayYPos() : member->GetYPosition();
        // The caller counts from 0, while field plus format position counts from 1: a field at 5
        // in a format at 2 is hit by column 6, since 5 + 2 = 6 + 1. Passing -1 as the column
        // collects a whole row, and -1 as the row a whole column. Only the offset of the field's
        // direct format is added.
        const bool columnMatches = fieldX + GetDisplayXPos() == column + 1;
        const bool rowMatches = fieldY + GetDisplayYPos() == row + 1;
        const bool matches = (columnMatches && rowMatches) || (column == -1 && rowMatches)
            || (row == -1 && columnMatches);
        if (matches && (!displayedOnly || member->IsDisplayed()))
            list.Add(member);
    }
    // This counts the whole list, including entries it held before the call.
    return list.GetCount();
}

// ---------------------------------------------------------------------------
// Walks

void xfFormatModel::clearValues(bool inputOnly)
{
    // m_commandFields is not walked, so the fields kept there retain their values even on a full
    // clear.
    for (xfBaseModel* member : m_members) {
        if (xfFormatModel* format = asFormat(member)) {
            format->clearValues(inputOnly);
            continue;
        }
        if (member->GetKind() != FieldModel)
            continue;
        if (inputOnly && xfIsFixedValueControlType(member->GetControlType()))
            continue;
        if (auto* model = dynamic_cast<xfFieldModel*>(member))
            model->SetMemberValue(QString(), true);
        else if (xfFieldMember* hooks = dynamic_cast<xfFieldMember*>(member))
            hooks->SetMemberValue(QString(), true);
    }
}

void xfFormatModel::ClearAllValues() { clearValues(false); }
void xfFormatModel::ClearInputValues() { clearValues(true); }

void xfFormatModel::SetDisplayed(int on)
{
    // A hidden format ignores the call altogether, so its flag is not cleared by 0 either.
    if (IsHidden())
        return;
    m_displayed = on;
    // On a top format only its own flag changes; its members are not touched.
    if (!GetParentFormat())
        return;
    for (xfBaseModel* member : m_members) {
        if (xfFormatModel* format = asFormat(member)) {
            // Type 7 formats follow without a test. Other child formats are switched on only if
            // they were in the last answer, but switched off regardless, so one that has since
            // left the answer does not stay displayed.
            if (format->m_Type == 7)
                format->SetDisplayed(on);
            else if ((!format->IsHidden() && IsFormatInAnswer(format->m_Name)) || on == 0)
                format->SetDisplayed(on);
        } else if (!memberIsHidden(member)) {
            member->SetDisplayed(on);
        }
    }
    for (xfBaseModel* field : m_commandFields)
        if (!memberIsHidden(field))
            field->SetDisplayed(on);
}

// ---------------------------------------------------------------------------
// Ordering

void xfFormatModel::insertByPosition(xfBaseModelList& list, xfBaseModel* model) const
{
    // Orders by row, then by height, and puts equals after those already present, so ties keep
    // their order of insertion. With entries of heights 1 and 3 on row 2, a new one of height 1 on
    // that row goes between them. The list must already be in this order.
    const int row = model->GetYPosition();
    const int height = model->GetHeight();
    qsizetype at = 0;
    for (; at < list.GetCount(); ++at) {
        const xfBaseModel* entry = list.GetAt(at);
        const int entryRow = entry->GetYPosition();
        if (entryRow > row || (entryRow == row && entry->GetHeight() > height))
            break;
    }
    list.InsertAt(at, model);
}

void xfFormatModel::SortMembers()
{
    if (GetParentFormat())
        return;
    // Only the pointers change places; control ids still follow the order in which members were
    // added.
    xfBaseModelList sorted;
    for (xfBaseModel* member : m_members)
        insertByPosition(sorted, member);
    m_members.RemoveAll();
    for (xfBaseModel* member : sorted)
        m_members.Add(member);
}

void xfFormatModel::GetFormatsByPosition(xfBaseModelList& list) const
{
    // Fills the list for a top format only, and with its direct child formats alone. The list
    // should come in empty or already ordered by position.
    if (GetParentFormat())
        return;
    for (xfBaseModel* member : m_members)
        if (xfFormatModel* format = asFormat(member))
            if (IsFormatInAnswer(format->m_Name))
                insertByPosition(list, format);
}

// ---------------------------------------------------------------------------
// Model base hooks and bounded arrays

xfDisplayFileIdentity xfFormatModel::GetDisplayFileIdentity() const
{
    xfDisplayFileIdentity identity;
    identity.name = m_header[DisplayFileName];
    identity.library = m_header[DisplayFileLibrary];
    identity.ccsid = m_ccsid;
    return identity;
}

void xfFormatModel::SetFunctionKeyFlags(const QString& text)
{
    // Missing characters and anything other than '1' become '0', and text beyond kFunctionKeys is
    // ignored: "1x1" switches on the first and third key only.
    for (int i = 0; i < kFunctionKeys; ++i)
        m_functionKeyFlags[size_t(i)] = i < text.size() && text.at(i) == QLatin1Char('1') ? '1' : '0';
    m_functionKeyFlags[kFunctionKeys] = 0;
}

QString xfFormatModel::GetFunctionKeyFlags() const
{
    // The explicit length keeps the terminator out of the returned text.
    return QString::fromLatin1(m_functionKeyFlags.data(), kFunctionKeys);
}

namespace {
// The bound comes from the array's type, so the accessors below follow if an array's size changes.
template <class T, size_t N>
bool inRange(const std::array<T, N>&, int index)
{
    return index >= 0 && size_t(index) < N;
}
} // namespace

void xfFormatModel::SetPagingValue(int index, int value)
{
    // A bad index is ignored here and in the icon setters. The getters answer it with 0 or an
    // empty text, which looks the same as a stored value of that kind.
    if (inRange(m_paging, index))
        m_paging[size_t(index)] = value;
}

int xfFormatModel::GetPagingValue(int index) const
{
    return inRange(m_paging, index) ? m_paging[size_t(index)] : 0;
}

void xfFormatModel::SetFunctionKeyIconText(int index, const QString& text)
{
    if (inRange(m_functionKeyIconTexts, index))
        m_functionKeyIconTexts[size_t(index)] = text;
}

QString xfFormatModel::GetFunctionKeyIconText(int index) const
{
    return inRange(m_functionKeyIconTexts, index) ? m_functionKeyIconTexts[size_t(index)] : QString();
}

void xfFormatModel::SetFunctionKeyIconSize(int index, int size)
{
    if (inRange(m_functionKeyIconSizes, index))
        m_functionKeyIconSizes[size_t(index)] = size;
}

int xfFormatModel::GetFunctionKeyIconSize(int index) const
{
    // A valid index that was not set gives the 16 from InitMembers, not 0.
    return inRange(m_functionKeyIconSizes, index) ? m_functionKeyIconSizes[size_t(index)] : 0;
}

void xfFormatModel::SetFunctionKeyIconFlag(int index, int flag)
{
    if (inRange(m_functionKeyIconFlags, index))
        m_functionKeyIconFlags[size_t(index)] = flag;
}

int xfFormatModel::GetFunctionKeyIconFlag(int index) const
{
    return inRange(m_functionKeyIconFlags, index) ? m_functionKeyIconFlags[size_t(index)] : 0;
}

// Lists the control types whose values ClearInputValues leaves alone. It includes 803 and 804, so
// such a field is spared even if it was put into m_members directly through AddMember.
bool xfIsFixedValueControlType(int controlType)
{
    switch (controlType) {
    case 2: case 36: case 38: case 39: case 40: case 41: case 46:
    case 49: case 50: case 51: case 52:
    case 803: case 804: case 805: case 806:
        return true;
    default:
        return false;
    }
}
