/*
 * Turns the elements of a host answer into model state: paging slots, indicators, field and cell
 * values, error messages and the files behind large objects. Conditioned attributes are judged
 * against the format's indicators, so LoadFormatIndicators has to run before the LoadField calls
 * whose rules depend on them. LoadField takes a format-level field from its message rules to its
 * function-key action, while LoadCell does a shorter job for a subfile cell. For rows, RowFinder
 * supplies the row, CellIndex::Find the cell and CellIndex::Activate its command markers ahead of
 * LoadCell. Both finders keep what earlier calls learnt, which holds only while field list and row
 * order stay the same.
 */
#include "host/xfFormatDataRules.h"

#include "environment/xfTrace.h"
#include "foundation/CBase64Coder.h"
#include "foundation/xfPathUtils.h"
#include "host/xfQuovane400Message.h"
#include "host/xfQuovane400Response.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatMessageState.h"
#include "model/xfFormatModel.h"
#include "model/xfInd99Model.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"
#include "platform/Seams.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xfFormatDataRules {

namespace {

QString conditionOf(const xfAttribute& attribute)
{
    QString c, v, e;
    attribute.SplitRule(c, v, e);
    return c;
}

QString valueOf(const xfAttribute& attribute)
{
    QString c, v, e;
    attribute.SplitRule(c, v, e);
    return v;
}

bool holds(const xfFormatModel& format, const QString& condition)
{
    // An unconditioned rule holds even on a format without indicators; a conditioned one fails
    // there.
    if (condition.isEmpty())
        return true;
    const xfInd99Model* indicators = format.GetIndicators();
    return indicators && indicators->EvaluateCondition(condition);
}

// The first attribute with that id whose condition holds, or null.
const xfAttribute* firstHolding(const xfBaseModel& model, const xfFormatModel& format, int id)
{
    xfAttributeRefList list;
    model.FindAttributes(id, list);
    for (qsizetype i = 0; i < list.GetSize(); ++i)
        if (holds(format, conditionOf(*list.GetAt(i))))
            return list.GetAt(i);
    return nullptr;
}

// Strips all apostrophes at both ends: ''A'' becomes A, where withoutOneApostrophePair leaves 'A'.
QString withoutApostrophes(QString text)
{
    while (text.startsWith(QLatin1Char('\'')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\'')))
        text.chop(1);
    return text;
}

QString withoutOneApostrophePair(QString text)
{
    if (text.startsWith(QLatin1Char('\'')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('\'')))
        text.chop(1);
    return text;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    // write may take fewer bytes than offered, so each turn resumes at done. A call interrupted by
    // a signal is repeated; any other error ends the loop.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// The error-message rules of a field (2052, then 2053) into the format's
// message state.
void applyErrorMessageRules(xfFormatModel& format, xfFieldModel& field)
{
    xfFormatMessageState* state = format.GetMessageState();
    if (!state)
        return;
    // The collect-all flag is read from the parent format when there is one, but the messages go
    // into this format's own state.
    const xfFormatModel* parent = format.GetParentFormat();
    const xfFormatModel& top = parent ? *parent : format;
    const bool collectAll = (top.m_formatFlags & xfFormatModel::kCollectAllMessages) != 0;
    // Without collect-all the first message found is kept and later fields add nothing.
    if (state->m_errorMessageSet && !collectAll)
        return;
    if (const xfAttribute* rule = firstHolding(field, format, 2052)) {
        state->m_errorMessageSet = 1;
        const QString text = valueOf(*rule);
        if (collectAll) {
            // In screen order: before the first field further down.
            size_t at = state->m_errorFields.size();
            // Equal positions keep arrival order. With fields at row 5 column 10 and row 7 column
            // 2, a new one at row 5 column 20 stops at index 1 and goes between them.
            for (size_t i = 0; i < state->m_errorFields.size(); ++i) {
                const xfBaseModel* other = state->m_errorFields[i];
                const int row = other->GetYPosition();
                const int column = other->GetXPosition();
                if (row > field.GetYPos() || (row == field.GetYPos() && column > field.GetXPos())) {
                    at = i;
                    break;
                }
            }
            // The two lists run in parallel: the text at an index belongs to the field at the same
            // index, so both inserts must use the same position.
            state->m_errorFields.insert(state->m_errorFields.begin() + qsizetype(at), &field);
            state->m_errorTexts.insert(qsizetype(at), text);
        } else {
            state->m_errorMessage = text;
        }
        return;
    }
    // Reached only when no 2052 rule held. A 2053 rule yields no text here, just the pending mark,
    // and gives way to a message already set.
    if (!state->m_errorMessageSet && firstHolding(field, format, 2053))
        state->m_messageIdPending = 1;
}

bool isTextualControl(int type)
{
    return type == Edit || type == Text || type == CheckBox || type == GroupBox || type == ExtendedCombo;
}

// What follows the stored value of a textual field: the differs flag, the
// default of an empty choice and the conditioned attributes.
void settleTextualField(xfFormatModel& format, xfFieldModel& field, const QString& text)
{
    const QStringList& allowed = field.GetAllowedValues();
    // An empty answer gets a default only if the field has at least two allowed values; otherwise
    // the flag simply tells whether the stored value differs from the answer text.
    if (allowed.size() < 2 || !text.isEmpty()) {
        field.SetDiffersFlag(field.GetValue() != text ? 1 : 0);
    } else {
        // Attribute 2037 takes precedence over 2038. With neither active, a single blank is stored
        // if it is among the allowed values, and the differs flag is left as it was.
        const xfAttribute* choice = field.GetActiveAttribute(2037);
        if (!choice)
            choice = field.GetActiveAttribute(2038);
        if (choice) {
            field.SetValue(withoutApostrophes(valueOf(*choice)), true);
            field.SetDiffersFlag(1);
        } else {
            for (const QString& value : allowed)
                if (value == QLatin1String(" ")) {
                    field.SetValue(value, true);
                    break;
                }
        }
    }
    if (field.Settings().m_definitionFlags & xfFieldModel::kConditionedDefinition) {
        // An empty condition text counts as holding, so the attributes are then evaluated as well.
        const QString condition = field.Rare().m_conditionTexts.value(7);
        if (holds(format, condition)) {
            field.SetDiffersFlag(1);
            field.EvaluateConditionalAttributes(1);
        }
    }
}

void applyAnswerAttributes(xfFieldModel& field, const FieldElement& element)
{
    // Cleared first, so that an element without A does not keep the mark of an earlier answer.
    field.m_answerAttributes = 0;
    if (element.hasA) {
        field.SetDisplayAttributes(element.a);
        field.m_answerAttributes = 1;
    }
}

} // namespace

QString ImageValue(const QString& text)
{
    // At most one of the two replacements takes effect, since after the first the text starts with
    // "#": "%A%" becomes "#A#", but "%A£" becomes "#A£". A sign further inside does not trigger
    // either: "A%" stays.
    QString value = text;
    if (value.startsWith(QLatin1Char('%')))
        value.replace(QLatin1Char('%'), QLatin1Char('#'));
    if (value.startsWith(QChar(0x00A3)))
        value.replace(QChar(0x00A3), QLatin1Char('#'));
    return value;
}

QString LargeObjectPath(const QString& name)
{
    // Separators and dot names could lead out of the temporary folder, and a null character would
    // cut the path short in the system calls.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) {
        xfTrace(QStringLiteral("large object name refused"));
        return {};
    }
    const QString folder = qv::platform::clientTempFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return xfMakePath(folder, name);
}

bool WriteLargeObject(const QString& path, const QByteArray& base64)
{
    if (path.isEmpty())
        return false;
    const QByteArray target = QFile::encodeName(path);
    // lstat looks at the link itself, where stat would follow it and report the file behind it.
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return false; // a link or anything but a plain file is left alone
    CBase64Coder coder;
    if (!coder.Decode(base64.constData(), base64.size()))
        return false; // damaged text: the file is not written, nor half written
    const QByteArray bytes = coder.DecodedBytes();

    // The temporary file shares the target's folder because rename cannot cross file systems.
    // mkostemp replaces the X characters in this buffer, so temp afterwards holds the real name
    // for rename and unlink.
    QByteArray temp = QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/@QVXXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // created anew, 0600
    if (fd < 0)
        return false;
    // The data is flushed to disk before the rename makes it visible under the target name. close
    // stands in its own statement so that the descriptor is released after a failed write too.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

void ResetSubfileValues(xfFormatModel& format, bool keepPageLength)
{
    // The last-record, available-records, page and first-line slots that ApplySpecialValue can
    // fill are not reset here.
    format.SetPagingValue(xfFormatModel::SflTopRrn, 1);
    format.SetPagingValue(xfFormatModel::SflLastRrn, 1);
    format.SetPagingValue(xfFormatModel::SflLastRecordSent, 1);
    format.SetPagingValue(xfFormatModel::SflRollTop, 1);
    format.m_endOfFile = 0;
    if (!keepPageLength)
        format.SetPagingValue(xfFormatModel::SflPageLength, 0);
    format.DeleteVariableCmdField();
}

bool ApplySpecialValue(xfFormatModel& format, const QString& o, const QString& text, bool streaming,
                       bool removeRows)
{
    struct Slot { const char* name; int index; };
    static constexpr Slot kSlots[] = {
        {"SFLROLLTOP", xfFormatModel::SflRollTop},     {"SFLTOPRRN", xfFormatModel::SflTopRrn},
        {"SFLLASTRRN", xfFormatModel::SflLastRrn},     {"SFLLASTREC", xfFormatModel::SflLastRecord},
        {"SFLLASTRSNT", xfFormatModel::SflLastRecordSent},
        {"SFLAVAILRECS", xfFormatModel::SflAvailableRecords},
        {"SFLPAG", xfFormatModel::SflPage},            {"SFLFLINE", xfFormatModel::SflFirstLine},
    };
    const int number = xfResponseDecimal(text);
    for (const Slot& slot : kSlots)
        if (o == QLatin1String(slot.name)) {
            // The slot is set before rows are dropped. With SFLLASTRRN of 40 and removeRows on,
            // DeleteRowsAbove(40) follows, provided the format is an xfSubfileModelEx.
            format.SetPagingValue(slot.index, number);
            if (slot.index == xfFormatModel::SflLastRrn && removeRows)
                if (auto* subfile = dynamic_cast<xfSubfileModelEx*>(&format))
                    subfile->DeleteRowsAbove(number);
            return true;
        }
    if (streaming && o == QLatin1String("SFLPGL")) {
        format.SetPagingValue(xfFormatModel::SflPageLength, number);
        return true;
    }
    // The test for an empty host-safe name keeps a bare "EOF" from matching through it.
    if (o == format.m_Name + QLatin1String("EOF")
        || (!format.m_HostSafeName.isEmpty() && o == format.m_HostSafeName + QLatin1String("EOF"))) {
        // Once set, end of file stays set whatever later values say, until ResetSubfileValues
        // clears it.
        if (!format.m_endOfFile)
            format.m_endOfFile = text.startsWith(QLatin1Char('Y')) ? 1 : 0;
        return true;
    }
    if (o == QLatin1String("SFLDROP")) {
        if (streaming) {
            // Only where the host decides the fold state; no change mark.
            if (format.m_foldMode == 3) {
                if (text.trimmed().isEmpty())
                    format.m_foldState = -1;
                else
                    format.m_foldState = text.startsWith(QLatin1Char('O')) ? 1 : 0;
            }
        } else {
            const int state = text.startsWith(QLatin1Char('O')) ? 0
                : text.startsWith(QLatin1Char('C'))               ? 1
                                                                  : -1;
            // Comparing first keeps an answer that repeats the current fold state from marking the
            // format as changed.
            if (state != format.m_foldState) {
                format.m_foldState = state;
                format.m_changed = 1;
            }
        }
        return true;
    }
    if (o == QLatin1String("QVTNAME")) {
        format.m_tableName = text;
        return true;
    }
    return false;
}

bool IsIndicatorField(const xfFormatModel& format, const QString& o)
{
    // An unset name is skipped, or an element with an empty O would pass as the indicator field.
    return (!format.m_Ind99Name.isEmpty() && o == format.m_Ind99Name)
        || (!format.m_HostSafeInd99Name.isEmpty() && o == format.m_HostSafeInd99Name);
}

void LoadFormatIndicators(xfFormatModel& format, const QByteArray& text)
{
    // The new indicators must be in place before the rules below are tested, because firstHolding
    // evaluates their conditions against them.
    if (xfInd99Model* indicators = format.GetIndicators())
        indicators->LoadIndicators(text, true);
    xfFormatMessageState* state = format.GetMessageState();
    // Only type 4 formats go on, and a message already set or pending is not replaced. Rule 2145
    // supplies a text and wins over 2146, which only sets the pending mark.
    if (format.m_Type != 4 || !state || state->m_subfileMessageSet || state->m_subfileMessageIdPending)
        return;
    if (const xfAttribute* rule = firstHolding(format, format, 2145)) {
        state->m_subfileMessageSet = 1;
        state->m_subfileMessage = valueOf(*rule);
    } else if (firstHolding(format, format, 2146)) {
        state->m_subfileMessageIdPending = 1;
    }
}

void LoadField(xfFormatModel& format, xfFieldModel& field, const FieldElement& element, bool streaming,
               xfQuovane400MessageList& messages)
{
    // Runs ahead of the early return for large objects and of the store test, so a field whose
    // value is not stored can still raise its message.
    applyErrorMessageRules(format, field);

    if (field.GetControlType() == LargeObject && !element.name.isEmpty()) {
        const QString path = LargeObjectPath(element.name);
        // The tree decoder removes the old file first, so an element without content does not
        // leave the previous object's data behind the path.
        if (!streaming && !path.isEmpty()) {
            const QByteArray target = QFile::encodeName(path);
            struct stat st {};
            if (::lstat(target.constData(), &st) == 0 && S_ISREG(st.st_mode))
                ::unlink(target.constData());
        }
        field.SetValue(path, true);
        if (!path.isEmpty() && !element.raw.isEmpty())
            WriteLargeObject(path, element.raw);
        return;
    }

    // A negative first marker means that command activation has not been worked out yet.
    if (field.m_commandMarkers[0] < 0)
        field.ApplyCommandActivation();
    const bool functionKeyField = field.FindAttribute(2182) || field.FindAttribute(2323)
        || (streaming && field.FindAttribute(2200));
    // A function-key field is stored regardless of its format condition only when streaming; the
    // tree decoder still needs m_forceLoad or a passing condition. When nothing is stored, the
    // value and flags below stay untouched.
    const bool store = field.m_forceLoad || field.PassesFormatCondition() || (streaming && functionKeyField);
    if (store) {
        QString value = element.text;
        const int type = field.GetControlType();
        if (type == Image || type == ButtonImage)
            value = ImageValue(value);
        if (streaming) {
            applyAnswerAttributes(field, element);
            field.m_eFlag = 0;
            // E replaces the text after the image conversion, so a "%" in E is stored as it came.
            if (element.hasE) {
                field.m_eFlag = 1;
                value = element.e;
            }
        }
        field.SetMText(element.m);
        field.m_bNumber = element.b;
        field.SetValue(value, true);
        // On a forced load an active 2038 attribute with a sequence below 5000 overrides what the
        // answer brought, including E.
        if (streaming && field.m_forceLoad) {
            const xfAttribute* initial = field.GetActiveAttribute(2038);
            if (initial && initial->m_sequence < 5000)
                field.SetValue(withoutOneApostrophePair(valueOf(*initial)), true);
        }
        // The original text is passed, not the stored value. If E stored "12" over the text "10",
        // the comparison finds a difference and sets the flag.
        if (isTextualControl(type))
            settleTextualField(format, field, element.text);
        if (type == MessageField) {
            // The field must be marked as shown before IsShown is asked, or its text would miss
            // the message list.
            if (format.IsShownFormatName(format.m_Name))
                field.SetShown(1);
            const QString shown = field.GetValue();
            if (field.IsShown() && !shown.isEmpty())
                messages.Add(0, 0, shown);
        }
        // One action runs at most, chosen in the order 2182, 2200, 2323. A field with both 2182
        // and 2200 therefore passes true.
        if (streaming) {
            if (field.FindAttribute(2182))
                field.RunFunctionKeyAction(&format, true);
            else if (field.FindAttribute(2200))
                field.RunFunctionKeyAction(&format, false);
            else if (field.FindAttribute(2323))
                field.RunFunctionKeyAction(&format, true);
        } else if (functionKeyField) {
            field.RunFunctionKeyAction(&format, true);
        }
    }
    // A forced load counts once, whether or not the value was stored.
    field.m_forceLoad = 0;
}

void LoadCell(xfFormatModel& format, xfFieldModel& cell, FieldElement&& element, bool streaming)
{
    // Does nothing for a cell whose markers CellIndex::Activate has already filled.
    if (cell.m_commandMarkers[0] < 0)
        cell.ApplyCommandActivation();
    cell.SetMText(element.m);
    cell.m_bNumber = element.b;
    if (streaming)
        applyAnswerAttributes(cell, element);
    const int type = cell.GetControlType();
    if (type == LargeObject) {
        const QString path = LargeObjectPath(element.name);
        cell.SetValue(path, true);
        if (!path.isEmpty() && !element.raw.isEmpty())
            WriteLargeObject(path, element.raw);
        return;
    }
    QString value = std::move(element.text);
    // Image cells take the text and ignore E, unlike LoadField, where E replaces it for images
    // too.
    if (type == Image || type == ButtonImage) {
        value = ImageValue(value);
    } else if (streaming) {
        cell.m_eFlag = 0;
        if (element.hasE) {
            cell.m_eFlag = 1;
            // An E in any row also marks the format's own field of that name. The cast gives null
            // when there is none, and the mark is skipped.
            if (auto* definition = dynamic_cast<xfFieldModel*>(format.FindField(element.o, false)))
                definition->m_eFlag = 1;
            value = element.e;
        }
    }
    cell.SetValue(value, true);
}

namespace {

// Field names are short: compared byte by byte, without a library call.
inline bool sameName(const QByteArray& a, QByteArrayView b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const char* x = a.constData();
    const char* y = b.data();
    for (qsizetype i = 0; i < n; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

} // namespace

xfFieldModel* CellIndex::Find(xfSubfileRow& row, QByteArrayView name)
{
    // A different field count means the remembered positions may no longer fit, so everything is
    // learnt again.
    if (m_fieldCount != row.GetFieldCount()) {
        Forget();
        m_fieldCount = row.GetFieldCount();
    }
    const size_t count = m_slots.size();
    // Starts behind the last hit and wraps round, visiting each slot once. With slots A, B, C and
    // a row that leaves out B, C is found at the second comparison.
    size_t i = m_next < count ? m_next : 0;
    for (size_t k = 0; k < count; ++k, ++i) {
        if (i == count)
            i = 0;
        if (sameName(m_slots[i].name, name)) {
            m_next = i + 1 == count ? 0 : i + 1;
            m_last = i;
            if (m_slots[i].index == kByName)
                return row.FindField(QString::fromUtf8(name));
            return row.GetField(m_slots[i].index);
        }
    }
    // A name without a cell gets a slot too, with index -1, so later rows do not search for it by
    // name again.
    int index = -1;
    xfFieldModel* field = row.FindField(QString::fromUtf8(name));
    if (field) {
        // A row whose fields are not reached by position is asked by name.
        index = kByName;
        for (int i = 0; i < row.GetFieldCount() && index == kByName; ++i)
            if (row.GetField(i) == field)
                index = i;
    }
    Slot slot;
    // The bytes are copied because the view may point into a buffer that does not outlive this
    // call.
    slot.name = name.toByteArray();
    slot.index = index;
    m_slots.push_back(std::move(slot));
    m_last = m_slots.size() - 1;
    m_next = 0;
    return field;
}

void CellIndex::Activate(xfFieldModel& cell)
{
    if (cell.m_commandMarkers[0] >= 0)
        return;
    // Works on the slot of the last Find, so it has to follow the Find that returned this cell.
    // With no slots, as after Forget, the cell is worked out directly.
    if (m_last >= m_slots.size()) {
        cell.ApplyCommandActivation();
        return;
    }
    Slot& slot = m_slots[m_last];
    // The result is copied only if this cell starts from the same auto-Enter value as the recorded
    // one. After a record of 0 before and 1 after, a cell at 0 gets 1, while a cell at 1 is worked
    // out by itself.
    if (slot.activated && cell.m_autoEnter == slot.autoEnterBefore) {
        cell.m_commandMarkers = slot.markers;
        cell.m_autoEnter = slot.autoEnterAfter;
        return;
    }
    const qint16 before = cell.m_autoEnter;
    cell.ApplyCommandActivation();
    // The first record stays; a cell that started differently does not overwrite it.
    if (!slot.activated) {
        slot.activated = true;
        slot.markers = cell.m_commandMarkers;
        slot.autoEnterBefore = before;
        slot.autoEnterAfter = cell.m_autoEnter;
    }
}

void CellIndex::Forget()
{
    m_slots.clear();
    m_next = 0;
    m_last = 0;
    m_fieldCount = -1;
}

xfSubfileRow* RowFinder::Find(int recordNumber, int* index)
{
    xfSubfileRows& rows = m_subfile.GetRows();
    const int count = rows.GetSize();
    // Rows taken from the end leave the rows before them in order; a list
    // that changed otherwise under the finder is learnt again.
    if (m_ordered > count) {
        m_ordered = count;
        if (count > 0)
            m_lastNumber = rows.GetAt(count - 1)->m_recordNumber;
    }
    // If the last ordered row no longer has the remembered number, the list changed inside and the
    // order is learnt from the start.
    if (m_ordered > 0 && rows.GetAt(m_ordered - 1)->m_recordNumber != m_lastNumber)
        m_ordered = 0;
    // Equal numbers count as ordered. For 1, 2, 5, 3, 7 the run ends at three rows with 5 as last
    // number, and the rows 3 and 7 are left to the linear search below.
    while (m_ordered < count) {
        const int number = rows.GetAt(m_ordered)->m_recordNumber;
        if (m_ordered > 0 && number < m_lastNumber)
            break;
        m_lastNumber = number;
        ++m_ordered;
    }
    // The first row in order whose number is not below the one sought.
    int low = 0;
    int high = m_ordered;
    // A number beyond the ordered rows, usual when a new row is about to be appended, skips the
    // halving.
    if (m_ordered > 0 && recordNumber > m_lastNumber)
        low = high;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        // Moving high down on equality leads to the first of several equal numbers: seeking 2 in
        // 1, 2, 2, 5 ends at index 1.
        if (rows.GetAt(middle)->m_recordNumber < recordNumber)
            low = middle + 1;
        else
            high = middle;
    }
    int found = low < m_ordered && rows.GetAt(low)->m_recordNumber == recordNumber ? low : -1;
    for (int i = m_ordered; found < 0 && i < count; ++i)
        if (rows.GetAt(i)->m_recordNumber == recordNumber)
            found = i;
    // Written on failure too, as -1.
    if (index)
        *index = found;
    return found >= 0 ? rows.GetAt(found) : nullptr;
}

} // namespace xfFormatDataRules
