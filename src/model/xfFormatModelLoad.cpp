// Loading host answers into the format tree: header values, the layout pass,
// displayed marks, host messages and the subfile pages fetched with
// READSUBFILE.
#include "model/xfFormatModel.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfQuovane400Session.h"
#include "host/xfRequestConfig.h"
#include "model/xfAttribute.h"
#include "model/xfField.h"
#include "model/xfFieldModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfModelMessage.h"
#include "model/xfSflFilterList.h"
#include "model/xfSubfileLocalStore.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileModelEx.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Applies a host answer to the format tree and fetches the rows of its subfiles. Load takes the
// header first, which also runs the layout pass, then clears the displayed marks and held rows,
// decodes the data and ends in OnResponseLoaded, which sets the marks again and hands over the
// messages. In profile mode LoadSubfileData builds a query document, works out a record range and
// reads a page, which is decoded into the parent format. The keys and names kept from the header
// identify the job and display file in those later requests.
constexpr int kRowMapLength = 600;
// The page size asked for when the remaining rows, or the whole list, should come in one read.
constexpr int kWholeSubfile = 9999;

// One object shared by all callers. Each xfGetPageLoadSwitches call refreshes it, so a reference
// held from an earlier call sees the newer values.
xfPageLoadSwitches g_pageLoadSwitches;

bool isProfileMode()
{
    return xfGetEnvironment()->m_hostTextMode > 0;
}

xfSubfileModel* asSubfile(xfFormatModel* format)
{
    return format && format->m_Type == 2 ? dynamic_cast<xfSubfileModel*>(format) : nullptr;
}

// Every subfile of the tree drops the rows it held ahead of its page.
void forgetHeldRows(xfFormatModel* format)
{
    for (xfBaseModel* member : format->GetMembers()) {
        if (member->GetKind() != xfBaseModel::FormatModel)
            continue;
        auto* child = dynamic_cast<xfFormatModel*>(member);
        if (!child)
            continue;
        if (xfSubfileModel* subfile = asSubfile(child)) {
            xfSubfileLocalStore::Forget(subfile);
            // A new showing of the list: its stored setting is applied
            // again, once, by the first page read.
            subfile->m_settingsApplied = 0;
        }
        forgetHeldRows(child);
    }
}

// The job model of a format, else of its top format.
xfJobModelLink* jobOf(const xfFormatModel* format)
{
    if (!format)
        return nullptr;
    if (xfJobModelLink* job = format->GetJobModel())
        return job;
    const xfFormatModel* parent = format->GetParentFormat();
    return parent ? parent->GetJobModel() : nullptr;
}

xfFormatModel* ownerFormat(const xfFormatModel* format)
{
    // A format that owns itself is reported as having no owner; WasInPreviousAnswer climbs from
    // owner to owner and would otherwise never end.
    auto* owner = dynamic_cast<xfFormatModel*>(format->GetOwnerModel());
    return owner == format ? nullptr : owner;
}

// The largest display row among the fields of a format; 0 when none.
int largestDisplayRow(const xfFormatModel* format)
{
    int largest = 0;
    for (xfBaseModel* member : format->GetMembers())
        if (member->GetKind() == xfBaseModel::FieldModel)
            if (const auto* field = dynamic_cast<const xfField*>(member))
                largest = std::max(largest, field->GetDisplayYPos());
    return largest;
}

// Rows first .. last (0-based, inclusive) of the map: 'B' becomes `mark`,
// or every row becomes `mark` when `overwrite`; 'F' is never lowered.
void markRows(QString& map, int first, int last, QChar mark, bool overwrite)
{
    // Callers pass ranges straight from positions and heights, which may start before the map or
    // run past it. A zero height gives a last row before the first, and nothing is marked.
    first = std::max(first, 0);
    last = std::min(last, int(map.size()) - 1);
    for (int i = first; i <= last; ++i) {
        if (map[i] == QLatin1Char('F'))
            continue;
        if (overwrite || map[i] == QLatin1Char('B'))
            map[i] = mark;
    }
}

int leadingBlankRows(const QString& map, int height)
{
    int count = 0;
    while (count < height && count < map.size() && map[count] == QLatin1Char('B'))
        ++count;
    return count;
}

// The format an element of the answer's format data is for: its "O"
// attribute, else its name.
QString formatElementName(const xmlNode* element)
{
    QString name = QString::fromUtf8(reinterpret_cast<const char*>(element->name));
    // The attribute value is a copy made by libxml2, so it must be freed with xmlFree once it has
    // been converted.
    if (xmlChar* other = xmlGetProp(element, reinterpret_cast<const xmlChar*>("O"))) {
        name = QString::fromUtf8(reinterpret_cast<const char*>(other));
        xmlFree(other);
    }
    return name;
}

QString headerText(const char (&chars)[25])
{
    // At most 24 of the 25 characters are read, so the text ends properly even if the array holds
    // no terminator.
    return QString::fromLatin1(chars, int(strnlen(chars, 24)));
}

} // namespace

// ---------------------------------------------------------------------------
// Free helpers

xfPageLoadSwitches& xfGetPageLoadSwitches()
{
    g_pageLoadSwitches.rememberPageSize = xfCurrentRequestConfig().QVMINRN != 0;
    g_pageLoadSwitches.subfileSettings = xfGetEnvironment()->m_subfileSettings != 0;
    return g_pageLoadSwitches;
}

xfFormatStackEntry xfFormatStackEntry::Parse(const QString& text)
{
    xfFormatStackEntry entry;
    // The key is the first 18 characters, index 18 is the separator, and the comma-parted values
    // start at 19. ToText writes the same shape, so an entry survives the round trip as long as
    // its key is 18 characters long.
    entry.key = text.left(18);
    const QStringList parts = text.mid(19).split(QLatin1Char(','));
    auto part = [&](int i) { return i < parts.size() ? parts.at(i) : QString(); };
    entry.part2 = part(0);
    entry.part3 = part(1);
    entry.part4 = part(2);
    // Anything but a leading "N" counts as yes, including a missing fourth part.
    entry.flag = !part(3).startsWith(QLatin1Char('N'));
    return entry;
}

QString xfFormatStackEntry::ToText() const
{
    // The values go in through one arg call, so a "%1" inside one of them is not replaced in its
    // turn.
    return QStringLiteral("%1,%2,%3,%4,%5").arg(key, part2, part3, part4, flag ? QStringLiteral("Y") : QStringLiteral("N"));
}

xfSubfilePageRange xfComputeSubfilePageRange(const xfSubfilePageInputs& in)
{
    xfSubfilePageRange r;
    // A page length below 1 means 100 rows. A remembered page size can only raise the page, never
    // lower it.
    int page = in.pageLength < 1 ? 100 : in.pageLength;
    if (in.rememberPageSize)
        page = std::max(page, in.rememberedPageSize);
    const int top = in.topRecord;
    const int last = in.lastRecord;
    int from = in.resume ? in.lastRecordSent : 1;
    // The range reaches one page from the top record: page 20 and top 1 give 1 to 20. With page 1
    // and top 1 both ends would be 1, so one more page is added if the list goes on.
    int to = page + top - 1;
    if (to == from && to < last)
        to += page;
    if (in.rememberPageSize)
        page = std::max(page, to);

    // Both conditions met, group fields or folders need the complete list, so the range is 0 to 0
    // with the whole-subfile page. This test comes first and overrides the positions worked out
    // above.
    if ((in.displayCondition && in.controlCondition) || in.hasGroupFields || in.groupFolders) {
        from = 0;
        to = 0;
        page = kWholeSubfile;
    } else if (last > 0 && top >= last - page) {
        // The top record lies within a page of the end, so the read runs to the last record. With
        // page 20, last 50 and top 35, the test is 35 >= 30 and to becomes 50; outside a roll,
        // from drops to 0 as well, because top is above 1.
        to = last;
        page = kWholeSubfile;
        if ((top > 1 && in.rollState == 0)
            || (in.hasFilteredFields && (in.displayCondition || in.displayConditionNumber > 0)))
            from = 0;
    } else if (in.displayCondition && last > 0 && top > page) {
        // A list shorter than three pages is read to its end. Otherwise the page grows to a
        // multiple that covers the top record: page 20, top 45 and last 200 give 20 * 3 = 60,
        // which is then raised to 64, the end of the range.
        if (3 * page > last) {
            page = kWholeSubfile;
            to = last;
        } else {
            page = page * (top / page + 1);
        }
        if (to == from)
            to += page;
        page = std::max(page, to);
    } else if (last > 0 && top > 100) {
        // The page grows only if one page from the start would not reach the top record. Page 20,
        // from 1 and top 130 give 20 * 7 = 140.
        if (from + page <= top)
            page = page * (top / page + 1);
    } else if (in.presetRecordCount != 0) {
        // A preset count is used only when none of the cases above applied, and replaces the range
        // with records 1 to that count.
        from = 1;
        to = in.presetRecordCount;
        page = kWholeSubfile;
    }
    r.from = from;
    r.to = to;
    r.page = page;
    return r;
}

// ---------------------------------------------------------------------------
// Header values

int xfFormatModel::TakeHeader(xfQuovane400Response* response)
{
    if (!response)
        return 0;
    // The header comes first because the layout pass works on the answer's format names: they form
    // its signature and decide which formats take part.
    TakeAnswerHeader(response);
    return LayoutFormat();
}

void xfFormatModel::TakeAnswerHeader(xfQuovane400Response* response)
{
    if (!response)
        return;
    // The values are placed by position and read back by index, such as JobKey or
    // MasterFormatName, so their order must match those indexes.
    m_header = {response->m_serverDate,  response->m_serverTime,      response->m_serverSystemName,
                response->m_serverUser,  response->m_action,          response->m_jobKey,
                response->m_programKey,  response->m_displayFileName, response->m_displayFileLibrary,
                response->m_masterFormatName};
    m_isWindow = response->m_isWindow;
    m_hasSubfile = response->m_hasSubfile;
    m_ccsid = response->m_displayFileCcsid;
    m_workLibrary = response->m_workingLibrary;
    m_subsystem = response->m_workingSubsystem;
    m_dataLibrary = response->m_wtdbLibrary;
    m_queryText = response->m_query;
    m_masterLock = 0;
    SetFunctionKeyFlags(headerText(response->m_indicators));
    // Only the streaming decoder's answers remember the formats shown
    // before (the window stack test asks for them).
    if (!(response->m_docElement && response->m_headElement)) {
        // Must run before the names are replaced below, or the previous answer would equal the new
        // one.
        m_previousAnswerFormats = m_answerFormats;
        m_previousAnswerFormats.sort(Qt::CaseSensitive);
    }
    m_answerFormats = response->m_formatNames;
    m_formatStack = response->m_stack;
}

void xfFormatModel::CopyHeader(const xfFormatModel& other)
{
    // Copies what TakeAnswerHeader takes, except the names of the previous answer:
    // WasInPreviousAnswer on this format keeps using its own list.
    m_header = other.m_header;
    m_isWindow = other.m_isWindow;
    m_hasSubfile = other.m_hasSubfile;
    m_ccsid = other.m_ccsid;
    m_workLibrary = other.m_workLibrary;
    m_subsystem = other.m_subsystem;
    m_dataLibrary = other.m_dataLibrary;
    m_queryText = other.m_queryText;
    m_masterLock = other.m_masterLock;
    m_functionKeyFlags = other.m_functionKeyFlags;
    m_answerFormats = other.m_answerFormats;
    m_formatStack = other.m_formatStack;
}

// ---------------------------------------------------------------------------
// Layout memory and the window stack

void xfFormatModel::GetAnswerSignature(QString& text) const
{
    // The names are sorted in a copy, so two answers with the same formats in a different order
    // share one signature and the answer's own order is kept.
    QStringList names = m_answerFormats;
    names.sort(Qt::CaseSensitive);
    text = names.join(QString());
}

bool xfFormatModel::IsLayoutKnown(const QString& signature) const
{
    return m_laidOutSignatures.contains(signature);
}

void xfFormatModel::RememberLayout(const QString& signature)
{
    m_laidOutSignatures.append(signature);
}

bool xfFormatModel::WasInPreviousAnswer(const QString& name) const
{
    // The question climbs to the outermost owner, whose stack and previous names decide.
    if (const xfFormatModel* owner = ownerFormat(this))
        return owner->WasInPreviousAnswer(name);
    if (m_formatStack.size() < 2)
        return false;
    const xfFormatStackEntry last = xfFormatStackEntry::Parse(m_formatStack.at(m_formatStack.size() - 1));
    const xfFormatStackEntry before = xfFormatStackEntry::Parse(m_formatStack.at(m_formatStack.size() - 2));
    // True only if the newest stack entry is flagged, has the same second part as the entry before
    // it, and the name was in the previous answer. With fewer than two entries there is nothing to
    // compare.
    return last.flag && last.part2 == before.part2 && m_previousAnswerFormats.contains(name);
}

void xfFormatModel::ApplyWindowStack()
{
    if (!m_isWindow || m_formatStack.isEmpty())
        return;
    xfFormatStackEntry entry = xfFormatStackEntry::Parse(m_formatStack.first());
    if (entry.part2 != m_Name || !entry.flag)
        return;
    xfFormatModel* found = FindFormatByName(entry.part3);
    if (!found)
        return;
    xfFormatModel* owner = ownerFormat(found);
    if (!owner)
        owner = found;
    // The owner of the named format turns into a plain type-1 format and joins the answer's names,
    // so the displayed marks and the layout treat it as shown.
    owner->m_Type = 1;
    owner->m_isWindow = 0;
    m_isWindow = 0;
    // The first entry is written back with its flag off, and the window mark is cleared, so a
    // second call for the same answer changes nothing.
    entry.flag = false;
    m_formatStack[0] = entry.ToText();
    m_answerFormats.append(owner->m_Name);
}

// ---------------------------------------------------------------------------
// The layout pass

int xfFormatModel::LayoutFormat()
{
    return layoutFormat(GetParentFormat() == nullptr);
}

int xfFormatModel::layoutFormat(bool top)
{
    if (top) {
        QString signature;
        GetAnswerSignature(signature);
        // The top format lays out each set of answer formats once. A later answer with the same
        // set returns 1 here and keeps the positions reached the first time.
        if (IsLayoutKnown(signature))
            return 1;
        RememberLayout(signature);
    }

    if (m_Type != 2) {
        int height = GetHeight();
        // One letter per row: "B" for a row nothing has claimed, "O" for a row that may be closed
        // up, "F" for a row that must stay. The children mark their rows first, then this format's
        // own fields, and only then are rows removed.
        QString map(kRowMapLength, QLatin1Char('B'));
        if (m_members.IsEmpty()) {
            // A child without members offers all its rows for removal and shrinks to height 0, so
            // its parent can close up the space as well.
            if (!top)
                markRows(map, 0, height - 1, QLatin1Char('O'), true);
        } else {
            for (xfBaseModel* member : m_members) {
                if (xfFormatModel* child = asFormat(member)) {
                    if (child->IsHidden())
                        continue;
                    // A child without a height is measured by the largest display row among its
                    // fields. If that is 0 too, the child is skipped.
                    const int displayRow = child->GetHeight() == 0 ? largestDisplayRow(child) : 0;
                    const int childHeight = child->GetHeight() ? child->GetHeight() : displayRow;
                    if (!child->GetWidth() || !childHeight || !child->GetX() || !child->GetY())
                        continue;
                    // A type-6 child is laid out once and claims no rows in this map.
                    if (child->m_Type == 6) {
                        if (!child->m_laidOut) {
                            child->LayoutFormat();
                            child->m_laidOut = 1;
                        }
                        continue;
                    }
                    if (top && !IsFormatInAnswer(child->m_Name))
                        continue;
                    if (child->m_Type != 2) {
                        // The child's geometry and field positions are reset before its row is
                        // read below, so that a pass for another set of formats doesn't start from
                        // positions shifted by an earlier one.
                        child->ResetGeometry();
                        for (xfBaseModel* field : child->GetMembers())
                            if (auto* fieldModel = dynamic_cast<xfFieldModel*>(field))
                                fieldModel->ResetPosition();
                    }
                    const int row = child->GetY();
                    const int h = child->GetHeight() ? child->GetHeight() : displayRow;
                    // The child's rows are optional until its own layout has shown how many it
                    // needs. A child at row 5 with height 3 marks rows 5 to 7; if it shrinks to 2,
                    // rows 5 and 6 become "F" and row 7 stays "O", to be closed up.
                    markRows(map, row - 1, row + h - 2, QLatin1Char('O'), false);
                    child->LayoutFormat();
                    child->m_laidOut = 1;
                    const int newRow = child->GetY();
                    markRows(map, newRow - 1, newRow + child->GetHeight() - 2, QLatin1Char('F'), true);
                } else if (member->GetKind() == FieldModel && !memberIsHidden(member)) {
                    const int type = member->GetControlType();
                    if (type == 803 || type == 804 || type == 806 || member->GetWidth() == 0
                        || member->FindAttribute(2182))
                        member->SetAssociatedValue(1, 0);
                }
            }

            // Read again because laying out the children may have changed it. A format without a
            // height falls back to the largest display row of its fields.
            height = GetHeight();
            bool displayRowUsed = false;
            if (height == 0) {
                height = largestDisplayRow(this);
                displayRowUsed = height != 0;
                // The screen size is the format's height; the pass itself
                // goes on with no rows to close up or balance.
                if (height == 0 && top)
                    SetHeight(GetWidth() == 132 ? 27 : 24);
            }

            for (xfBaseModel* member : m_members) {
                if (member->GetKind() != FieldModel)
                    continue;
                if (auto* fieldModel = dynamic_cast<xfFieldModel*>(member))
                    fieldModel->ResetPosition();
                const auto* field = dynamic_cast<const xfField*>(member);
                int row = member->GetYPosition();
                if (row == 0 && displayRowUsed && field)
                    row = field->GetDisplayYPos();
                const bool noRoom = member->GetAssociatedValue() != 0;
                // A row below 1 means the field has no place. Hidden fields claim nothing, except
                // those noted above as needing no room; they still offer their row for removal. A
                // row already marked "F" stays, whatever order the fields come in.
                if (row >= 1 && (!memberIsHidden(member) || noRoom))
                    markRows(map, row - 1, row + member->GetHeight() - 2,
                             noRoom ? QLatin1Char('O') : QLatin1Char('F'), true);
            }
        }

        // Balancing starts from the height left after the optional rows
        // went: the rows closed up at the bottom are not blank rows of the
        // format.
        RemoveOptionalRows(map, height);
        if (height > 0 && leadingBlankRows(map, height) > 2)
            BalanceBlankRows(map, height);
    }

    // Only the top format goes on to enlarge subfiles, once all its children have their final
    // rows.
    if (!top)
        return 0;

    xfBaseModelList shown;
    GetFormatsByPosition(shown);
    for (qsizetype i = 0; i < shown.GetCount(); ++i) {
        xfFormatModel* subfile = asFormat(shown.GetAt(i));
        if (!subfile || subfile->m_Type != 2)
            continue;
        const int h = subfile->GetHeight();
        if (h > 9)
            continue;
        // Shown subfiles of up to 5 rows grow by 2 and those of 6 to 9 rows by 1; taller ones keep
        // their height.
        const int extra = h <= 5 ? 2 : 1;
        subfile->SetHeight(h + extra);
        // Only the grown subfile and the formats it pushed push on: two
        // lines that stay where they are (a page line over a footer) are
        // not parted by the rows the subfile took.
        QList<xfFormatModel*> pushing{subfile};
        for (qsizetype j = i + 1; j < shown.GetCount(); ++j) {
            xfFormatModel* later = asFormat(shown.GetAt(j));
            xfFormatModel* before = asFormat(shown.GetAt(j - 1));
            if (!later || !before || later->m_Type == 6 || !pushing.contains(before))
                continue;
            // Each format is compared with the one just before it in position order. A subfile at
            // row 5 that grew from 4 to 6 rows ends at 11, so a format at row 9 moves to 11 and
            // may push the next one; one at row 12 would stay.
            if (before->GetY() + before->GetHeight() >= later->GetY()) {
                later->SetY(later->GetY() + extra);
                pushing.append(later);
            }
        }
    }
    return 0;
}

void xfFormatModel::closeUpRow(int index)
{
    const bool child = GetParentFormat() != nullptr;
    for (xfBaseModel* member : m_members) {
        if (xfFormatModel* format = asFormat(member)) {
            // The index counts from 0 and positions from 1. Closing index 3 moves a member at row
            // 5 to row 4 and leaves one at row 4 alone. In the top format only formats of the
            // answer move; in a child all of them do.
            if ((child || IsFormatInAnswer(format->m_Name)) && format->GetY() - 1 > index)
                format->SetY(format->GetY() - 1);
        } else if (member->GetKind() == FieldModel && member->GetYPosition() - 1 > index) {
            member->SetYPosition(member->GetYPosition() - 1);
        }
    }
}

int xfFormatModel::RemoveOptionalRows(QString& rowMap, int& height)
{
    int i = 0;
    while (i < height && i < rowMap.size()) {
        if (rowMap[i] != QLatin1Char('O')) {
            ++i;
            continue;
        }
        // The index is not advanced after a removal, because the next row has slid into its place.
        // "FOOF" with height 4 loses index 1 twice and ends as "FF" with height 2. The appended
        // "B" keeps the length of the map.
        rowMap.remove(i, 1);
        rowMap.append(QLatin1Char('B'));
        closeUpRow(i);
        --height;
        m_height = height;
        // Once no row is left, the definition height is set to 0 too.
        if (height == 0)
            SetDefinitionHeight(0);
    }
    return height;
}

int xfFormatModel::BalanceBlankRows(QString& rowMap, int& height)
{
    const int rows = std::min(height, int(rowMap.size()));
    const int leading = leadingBlankRows(rowMap, rows);
    int trailing = 0;
    // Counting from the bottom stops before index 0, so a wholly blank map still leaves its first
    // row out of the trailing count.
    for (int i = rows - 1; i >= 1 && rowMap[i] == QLatin1Char('B'); --i)
        ++trailing;
    // The height grows by the difference between the two counts: height 10 with 4 leading and 1
    // trailing blank rows becomes 13. No member is moved.
    height += std::abs(leading - trailing);
    m_height = height;
    return height;
}

// ---------------------------------------------------------------------------
// Master format

void xfFormatModel::SetMasterFormat(xfFormatModel* format)
{
    m_masterFormat = format;
    if (format) {
        format->m_masterLock = 0;
        // Attribute 2109 locks the format if it has no condition or its condition holds now. The
        // lock is not evaluated again when an indicator changes later.
        if (const xfAttribute* lock = format->FindAttribute(2109)) {
            QString condition;
            lock->GetConditionPart(condition);
            if (condition.isEmpty() || format->GetIndicators()->EvaluateCondition(condition))
                format->m_masterLock = 1;
        }
    }
    xfJobModelLink* job = jobOf(this);
    // The job is told only of a real change. A null format is passed on as well and clears the
    // job's master.
    if (job && job->GetMasterFormat() != format)
        job->SetMasterFormat(format);
}

int xfFormatModel::CheckSubfileName() const
{
    const xfJobModelLink* job = jobOf(this);
    const xfFormatModel* master = job ? job->GetMasterFormat() : nullptr;
    // The master format itself and the subfile named by its record name are never locked. Any
    // other format answers with its parent's lock, or with its own if it has no parent.
    if (master == this)
        return 0;
    if (master && m_Type == 2 && m_Name == master->m_recordName)
        return 0;
    const xfFormatModel* parent = GetParentFormat();
    return (parent ? parent : this)->m_masterLock;
}

// ---------------------------------------------------------------------------
// Displayed marks and the reset

void xfFormatModel::MarkFieldsOutOfAnswer(int on)
{
    if (IsHidden() || !GetParentFormat())
        return;
    // The argument is the reverse of the mark: 0 sets m_outOfAnswer to 1, which is how
    // OnResponseLoaded treats a format the answer does not name. Hidden fields keep their mark.
    for (xfBaseModel* member : m_members)
        if (auto* field = dynamic_cast<xfFieldModel*>(member))
            if (!field->IsHidden())
                field->m_outOfAnswer = on ? 0 : 1;
}

void xfFormatModel::DeleteContents()
{
    xfTrace(QStringLiteral("xfFormatModel::DeleteContents()"));
    if (ownedParts())
        ownedParts()->m_helpDocuments.clear();
    xfTrace(QStringLiteral("xfFormatModel::DeleteContents() DeleteAllMembers"));
    DeleteAllMembers();
    xfTrace(QStringLiteral("xfFormatModel::DeleteContents() DeleteAllMembers END"));
    m_controlIdCounter = kFirstControlId;
    SetRangeWord(kFirstControlId);
    m_queryText.clear();
    for (QString& value : m_header)
        value.clear();
    m_workLibrary.clear();
    m_dataLibrary.clear();
    m_subsystem.clear();
    m_masterLock = 0;
    m_controllerWord = 0;
    m_hasSubfile = 0;
    m_isWindow = 0;
    m_functionKeyFlags.fill('0');
    // The entry after the last key is a terminator, not a flag, so it must go back to 0 after the
    // fill.
    m_functionKeyFlags[kFunctionKeys] = 0;
    *m_indicators = xfInd99Model();
    m_indicatorMarks.fill('0');
    m_answerFormats.clear();
    m_formatStack.clear();
    // -1 together with an empty text is the unset state that the Test methods recognise.
    m_displayConditionIndicator = -1;
    m_controlConditionIndicator = -1;
    m_displayCondition.clear();
    m_controlCondition.clear();
    m_controllerText.clear();
    m_paging[SflTopRrn] = 0;
    m_paging[SflRollTop] = 1;
    m_fieldPairWord = 0;
    for (QString& text : m_fieldPairTexts)
        text.clear();
    // These pointers refer to members deleted above and must not outlive them.
    m_fieldPairFields.fill(nullptr);
    m_settingsFiles[NavbarFile].clear();
    m_settingsFiles[NavbarKey].clear();
    m_settingsFiles[FontFile].clear();
    m_settingsFiles[FontKey].clear();
    xfTrace(QStringLiteral("xfFormatModel::DeleteContents()"));
}

// ---------------------------------------------------------------------------
// Loading an answer

int xfFormatModel::Load(xfQuovane400Response* response)
{
    if (!response)
        return 0;
    xfTraceTime("xfFormatModel::Load(START)");
    QElapsedTimer clock;
    clock.start();

    int loaded = 0;
    auto* streaming = dynamic_cast<xfQuovane400ResponseEx*>(response);
    // An answer counts as a tree only with all three elements present. A streaming answer without
    // them is decoded by its own decoder instead.
    const bool tree = response->m_docElement && response->m_headElement && response->m_formatsElement;
    TakeHeader(response);
    // Every format goes dark first; OnResponseLoaded switches on those the answer names.
    for (xfBaseModel* member : m_members)
        if (xfFormatModel* format = asFormat(member))
            format->SetDisplayed(0);
    // A new answer may write any subfile again: rows held ahead of a page
    // are of the load before it.
    forgetHeldRows(this);

    if (streaming && !tree) {
        streaming->DecodeHostResponseModel(this);
        // The pages are read before OnResponseLoaded, which then tests the paging values as the
        // page reads left them.
        if (isProfileMode() && m_pageLoadSwitch)
            LoadSubfilesData(response);
        OnResponseLoaded(response, streaming->GetParsedFormats());
    } else {
        // A tree answer without format data still carries its header and
        // its messages: the formats it names keep the values they have.
        QHash<QString, xfFormatModel*> parsed;
        for (xmlNodePtr element = response->m_formatsElement ? response->m_formatsElement->children : nullptr;
             element; element = element->next) {
            if (element->type != XML_ELEMENT_NODE)
                continue;
            const QString name = formatElementName(element);
            xfFormatModel* format = FindFormatByName(name);
            if (!format)
                continue;
            // Folder rows are taken out before the answer's data is decoded into the row list.
            if (xfSubfileModel* subfile = asSubfile(format))
                subfile->GetRows().RemoveFolders();
            response->DecodeFormatData(element, format);
            format->SetFunctionKeyTitles();
            parsed.insert(name, format);
            // Counts only formats decoded from a tree, so Load returns 0 for a streaming answer
            // even if it filled formats.
            ++loaded;
        }
        OnResponseLoaded(response, parsed);
    }

    UpdateAllObservers(nullptr, nullptr);
    m_loadTime = double(clock.elapsed()) / 1000.0;
    xfTraceTime("xfFormatModel::Load(%6.3lf)", m_loadTime);
    return loaded;
}

void xfFormatModel::OnResponseLoaded(xfQuovane400Response* response,
                                     const QHash<QString, xfFormatModel*>& parsedFormats)
{
    xfTrace(QStringLiteral("OnResponseLoaded(xfQuovane400Response *rsp, CMapStringToOb &parsedFormats) "));
    // The name was stored by TakeHeader. If no format has it, the master set earlier stays.
    if (xfFormatModel* master = FindFormatByName(m_header[MasterFormatName]))
        SetMasterFormat(master);

    const bool profileMode = isProfileMode();
    for (xfBaseModel* member : m_members) {
        xfFormatModel* format = asFormat(member);
        if (!format)
            continue;
        // A format outside the answer is hidden and its fields are marked, but its rows and values
        // are left alone.
        if (!IsFormatInAnswer(format->m_Name)) {
            format->SetDisplayed(0);
            format->MarkFieldsOutOfAnswer(0);
            continue;
        }
        const bool parsed = parsedFormats.contains(format->m_Name);
        format->SetDisplayed(1);
        xfSubfileModel* subfile = asSubfile(format);
        if (!subfile)
            continue;
        if (xfFormatModel* reference = subfile->GetReferenceFormat()) {
            const int lastRecord = subfile->GetPagingValue(SflLastRecord);
            // Fewer records were sent than the list holds, so it counts as incomplete. The
            // exception needs profile mode, attribute 2138 on the subfile or its reference format,
            // the last record already reached, and conditions that allow it.
            if (subfile->GetPagingValue(SflLastRecordSent) < lastRecord) {
                subfile->m_allRowsLoaded = 0;
                const bool conditionsAllow = (!reference->TestDisplayCondition() && !reference->TestControlCondition())
                                             || reference->TestDisplayCondition();
                if (profileMode && (subfile->m_attribute2138 || reference->m_attribute2138)
                    && subfile->GetPagingValue(SflLastRrn) == lastRecord && conditionsAllow)
                    subfile->m_allRowsLoaded = 1;
            }
            // A subfile is shown only together with its reference format; if the answer doesn't
            // name that one, the mark set above is taken back.
            if (!m_answerFormats.contains(reference->m_Name))
                subfile->SetDisplayed(0);
        }
        // The answer names the subfile but brought no data for it, so rows from an earlier answer
        // must not stay on display.
        if (!parsed)
            subfile->DeleteAllRows();
    }

    xf400EnvironmentControl* environment = xfGetEnvironment();
    xfErrorMessage cleared(2);
    environment->UpdateAllObservers(nullptr, &cleared);

    xfJobModelLink* job = jobOf(this);
    xfQuovane400MessageList* jobMessages = job ? job->GetMessageList() : nullptr;
    if (jobMessages && response) {
        // Override 1 puts its texts ahead of the answer's messages. Override 3 without override 2
        // replaces them with a single text. Otherwise the answer's messages stand alone, and only
        // then are the observers told of each one.
        if (job->GetMessageOverride(1)) {
            jobMessages->RemoveAll();
            // Bit 4 of the cursor flags chooses the whole list of override texts instead of the
            // single one.
            if (!(GetCursorFlags() & 4)) {
                jobMessages->Add(4, 0, job->GetOverrideText(1));
            } else {
                for (const QString& text : job->GetOverrideTexts())
                    jobMessages->Add(4, 0, text);
            }
            jobMessages->Append(response->m_messages);
        } else if (!job->GetMessageOverride(2) && job->GetMessageOverride(3)) {
            jobMessages->RemoveAll();
            jobMessages->Add(4, 0, job->GetOverrideText(2));
        } else {
            jobMessages->RemoveAll();
            jobMessages->Append(response->m_messages);
            for (int i = 0; i < jobMessages->GetCount(); ++i) {
                // The observers receive the address of the entry inside the job's list, not a
                // copy, so it must not be used after the list is cleared.
                xfErrorMessage shown(1, reinterpret_cast<std::uintptr_t>(jobMessages->GetAt(i)));
                environment->UpdateAllObservers(nullptr, &shown);
            }
        }
    }
    xfTrace(QStringLiteral("OnResponseLoaded(xfQuovane400Response *rsp, CMapStringToOb &parsedFormats) END"));
}

// ---------------------------------------------------------------------------
// Subfile pages

int xfFormatModel::LoadSubfilesData(xfQuovane400Response* response)
{
    xfTraceTime("xfFormatModel::LoadSubfilesData(START)");
    QElapsedTimer clock;
    clock.start();
    int visited = 0;
    auto* streaming = dynamic_cast<xfQuovane400ResponseEx*>(response);
    if (streaming && isProfileMode()) {
        // Loading a page decodes into the tree again: walk a copy.
        const QHash<QString, xfFormatModel*> loaded = streaming->GetParsedFormats();
        for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
            // Counts every format of the answer, though only those of type 2 are read.
            ++visited;
            if (it.value() && it.value()->m_Type == 2)
                LoadSubfileData(it.value());
        }
    }
    xfTraceTime("xfFormatModel::LoadSubfilesData(%6.3lf)", double(clock.elapsed()) / 1000.0);
    return visited;
}

qsizetype xfFormatModel::BuildSubfileQuery(xfFormatModel* subfile, QByteArray& buffer)
{
    buffer.clear();
    if (!subfile)
        return 0;
    xfFormatModel* owner = ownerFormat(subfile);
    xfFormatModel* parent = subfile->GetParentFormat();
    xfJobModelLink* job = jobOf(subfile);
    // The owner's name, the parent's header and the job are all needed below; without one of them
    // the size is 0 and callers send no request.
    if (!owner || !parent || !job)
        return 0;

    QString path;
    xfGetTempFileName(path, QStringLiteral("@FL"));
    if (path.isEmpty())
        return 0;

    const QString displayFile = parent->m_header[DisplayFileName];
    if (xfGetPageLoadSwitches().subfileSettings) {
        // Once per showing of the list: the pages read later (rolls, a
        // reload after a setting) keep what the user has now.
        if (subfile->m_settingsApplied == 0) {
            // A setting stored for this display file, format and subfile comes first; the latest
            // one is used only if there is none.
            if (xfSflSetting* stored = job->FindSflSettings(displayFile, owner->m_Name, subfile->m_Name))
                subfile->ApplySflSettingAttributes(stored);
            else
                subfile->ApplyLatestSflSetting();
            subfile->m_settingsApplied = 1;
        }
        if (subfile->m_filtersApplied == 0) {
            subfile->BuildFilterRows();
            // The subfile's own job link is asked for the filter store first, then the parent's.
            auto* store = dynamic_cast<xfSflFilterStore*>(subfile->GetJobModelLink());
            if (!store)
                store = dynamic_cast<xfSflFilterStore*>(parent->GetJobModelLink());
            xfSflFilterList* filter = store ? store->FindSflFilter(displayFile, owner->m_Name, subfile->m_Name) : nullptr;
            // A filter the user cleared is noted as applied without setting anything. Otherwise
            // the last branch would bring a stored setting back.
            if (filter && filter->m_cleared)
                subfile->m_filtersApplied = 1;
            else if (filter)
                subfile->ApplyFilterSettings(filter);
            else
                subfile->ApplyBestSflSetting();
            subfile->BuildFilterList();
        }
    }

    // The page file is the client's own private temporary file; it goes
    // whatever the writer did with it.
    qsizetype size = 0;
    if (WriteQueryDocument(subfile, path) > 0) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            buffer = file.readAll();
            size = buffer.size();
        }
    }
    QFile::remove(path);
    if (size == 0)
        buffer.clear();
    return size;
}

bool xfFormatModel::sendReadSubfile(xfFormatModel* subfile, const QByteArray& query, int from, int to,
                                    int pageSize, const QString& target)
{
    xfFormatModel* parent = subfile->GetParentFormat();
    // A subfile without a session of its own uses its parent's; the keys and names always come
    // from the parent's header.
    xfModelSession* held = subfile->GetSession();
    if (!held && parent)
        held = parent->GetSession();
    auto* session = dynamic_cast<xfQuovane400Session*>(held);
    if (!session || !parent)
        return false;
    // LoadSubfileData passes an empty target and then decodes the session's buffer, while
    // ReadSubfileToFile passes the name of its local file.
    return session->ReadSubfile(parent->m_header[JobKey], parent->m_header[ProgramKey],
                                parent->m_header[DisplayFileLibrary], parent->m_header[DisplayFileName],
                                parent->m_header[MasterFormatName], subfile->m_Name, query, from, to, pageSize,
                                target)
           > 0;
}

bool xfFormatModel::decodeSubfilePage(xfModelSession* held, xfFormatModel* subfile)
{
    auto* session = dynamic_cast<xfQuovane400Session*>(held);
    xfFormatModel* parent = subfile->GetParentFormat();
    if (!session || !parent)
        return false;
    xfQuovane400ResponseEx page;
    // The page is decoded into the parent format rather than the subfile. Its query text is kept
    // on the format that asked for the page.
    page.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength(), parent);
    m_queryText = page.m_query;
    return true;
}

int xfFormatModel::LoadSubfileData(xfFormatModel* subfile)
{
    xfTraceTime("xfFormatModel::LoadSubfileData(START)");
    QElapsedTimer clock;
    clock.start();
    if (!subfile)
        return 0;
    // Rows held ahead belong to the earlier read and are dropped before a new page is asked for.
    if (xfSubfileModel* model = asSubfile(subfile))
        xfSubfileLocalStore::Forget(model);
    subfile->m_queryOrdered = 0;
    xfFormatModel* parent = subfile->GetParentFormat();
    xfJobModelLink* job = jobOf(subfile);
    int result = 0;
    QByteArray query;
    // The query is built before the inputs are gathered, because building it may apply stored
    // settings and filters, and the group and filter tests below must see those.
    if (parent && job && BuildSubfileQuery(subfile, query) > 0) {
        xfSubfileModel* model = asSubfile(subfile);
        xfFormatModel* reference = model ? model->GetReferenceFormat() : nullptr;
        if (model)
            model->ApplySflRcdNbr(3);
        const xfPageLoadSwitches& switches = xfGetPageLoadSwitches();
        xfSubfilePageInputs in;
        in.pageLength = subfile->GetPagingValue(SflPageLength);
        in.topRecord = subfile->GetPagingValue(SflTopRrn);
        in.lastRecord = subfile->GetPagingValue(SflLastRecord);
        in.lastRecordSent = subfile->GetPagingValue(SflLastRecordSent);
        in.resume = job->IsResumeOn() != 0;
        in.rememberPageSize = switches.rememberPageSize;
        // The remembered size is kept under the display file name and subfile name joined
        // together.
        if (in.rememberPageSize)
            in.rememberedPageSize = job->GetRememberedPageSize(parent->m_header[DisplayFileName] + subfile->m_Name);
        if (reference) {
            in.displayCondition = reference->TestDisplayCondition();
            in.controlCondition = reference->TestControlCondition();
            in.displayConditionNumber = reference->m_displayConditionIndicator;
        }
        if (model) {
            in.presetRecordCount = model->m_presetRecordCount;
            in.rollState = model->m_rollState;
            in.hasGroupFields = model->GetGroupFieldCount() > 0;
            in.hasFilteredFields = !model->m_filteredFieldNames.isEmpty();
        }
        if (auto* extended = dynamic_cast<xfSubfileModelEx*>(subfile))
            in.groupFolders = extended->GetFolderMode() == 0;
        const xfSubfilePageRange range = xfComputeSubfilePageRange(in);
        // Where the client reads the pages itself, the answer's top record
        // (a position-to, an option's record) is read with its page alone,
        // even where the list would be read from its first record: the rows
        // above it are read as they come into view. Grouped rows are read
        // whole, and a page roll's read goes behind the rows held.
        const bool wholeAsked = in.hasGroupFields || in.groupFolders;
        // The page names its own first record; the screen's top record is
        // the answer's, which the grid is scrolled to.
        const int answerTop = subfile->GetPagingValue(SflTopRrn);
        if (model && !in.resume && in.rollState == 0 && !wholeAsked && model->ReadAnswerTopPage(in.topRecord)) {
            result = 1;
        } else if (sendReadSubfile(subfile, query, range.from, range.to, range.page, QString())) {
            xfModelSession* session = subfile->GetSession() ? subfile->GetSession() : parent->GetSession();
            if (decodeSubfilePage(session, subfile))
                result = 1;
        }
        // Put back after the read, whether it succeeded or not, because decoding a page may have
        // replaced it.
        subfile->SetPagingValue(SflTopRrn, answerTop);
    }
    xfTraceTime("xfFormatModel::LoadSubfileData(%6.3lf)", double(clock.elapsed()) / 1000.0);
    return result;
}

bool xfFormatModel::RequestSubfileRows(xfFormatModel* subfile, int from, int to, int pageSize, const QString& target)
{
    if (!subfile)
        return false;
    subfile->m_queryOrdered = 0;
    if (xfSubfileModel* model = asSubfile(subfile))
        xfSubfileLocalStore::Forget(model);
    if (!subfile->GetParentFormat() || !jobOf(subfile))
        return false;
    QByteArray query;
    if (BuildSubfileQuery(subfile, query) <= 0)
        return false;
    // Only sends the request: the result says whether the read went through, and nothing is
    // decoded into the tree here.
    return sendReadSubfile(subfile, query, from, to, pageSize, target);
}
