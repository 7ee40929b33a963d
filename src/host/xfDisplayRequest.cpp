// The display-file request of the format controller (submit, roll, refresh,
// subfile download): the header with the job keys, the cursor position and
// the subfile position values, and under QVFMTS the changed records and
// fields of the formats on the screen.
#include "host/xfDisplayRequest.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/CBase64Coder.h"
#include "host/xfQuovane400Request.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "model/xfSubfileRows.h"
#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empty for null, so that every element is written (an empty one at least).
QString text(const QString& value)
{
    return value.isNull() ? QString(QLatin1String("")) : value;
}

// libxml2 takes names as UTF-8 bytes. The array is returned by value, so a pointer from
// constData() on the result is good only within the same full expression, which is how the callers
// here use it.
QByteArray elementName(const QString& name)
{
    return name.toUtf8();
}

// A child element with escaped text and the "O" attribute (the name the
// element stands for). Nothing is written for an empty element name.
xmlNodePtr addNamed(xmlNodePtr parent, const QString& xmlName, const QString& value, const QString& originalName)
{
    // An empty element name is a normal case, not an error: a format without a name for its
    // indicators passes one and gets no element. An empty value, in contrast, still produces an
    // element.
    if (!parent || xmlName.isEmpty())
        return nullptr;
    xmlNodePtr node = xfXmlNewTextChild(parent, nullptr, elementName(xmlName).constData(), text(value));
    if (node)
        xfXmlSetPropW(node, "O", originalName);
    return node;
}

xfFormatModel* formatOf(const xfFieldModel* field)
{
    if (!field)
        return nullptr;
    // The result is also null when the field's owner is not a format, so callers must test it even
    // for a valid field.
    auto* format = dynamic_cast<xfFormatModel*>(field->GetOwnerModel());
    return format;
}

// The model in which a format's reference format is looked for: the model
// that holds the format.
const xfFormatModel* referenceModelOf(const xfFormatModel& format)
{
    const auto* owner = dynamic_cast<const xfFormatModel*>(format.GetOwnerModel());
    // A format that is its own owner counts as having no reference model, so callers never compare
    // a format with itself.
    return owner == &format ? nullptr : owner;
}

// Numeric values keep only what a number needs.
QString numericOnly(const QString& value)
{
    // Digits, commas, minus signs and points stay in their order and everything else drops out, so
    // "1 234,50 X" becomes "1234,50". The decimal separator is kept as entered, and only the ASCII
    // digits count as digits.
    QString out;
    out.reserve(value.size());
    for (const QChar c : value)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('-')
            || c == QLatin1Char('.'))
            out.append(c);
    return out;
}

// The 24 characters of QVIND24 as the last answer gave them (empty before
// any answer: the kept characters end at the first NUL).
QString answerIndicators(const xfFormatModel& format)
{
    const QString flags = format.GetFunctionKeyFlags();
    const qsizetype end = flags.indexOf(QChar(0));
    return end < 0 ? flags : flags.left(end);
}

// Reads a regular file whole without following a link; false for anything
// else or a read error.
bool readRegularFile(const QString& path, QByteArray& bytes)
{
    const QByteArray local = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. O_NONBLOCK
    // keeps the open of a FIFO without a writer from hanging, so that the type test below can
    // reject it.
    const int fd = ::open(local.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    // The type is taken from the open descriptor, not from the path, so the test and the reads
    // concern the same file even if the name is replaced in between.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bytes.clear();
    if (ok) {
        char block[16384];
        for (;;) {
            const ssize_t n = ::read(fd, block, sizeof block);
            // Any read error ends the loop as a failure. The bytes read before it remain in the
            // array, so callers must go by the result and not by the content.
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            bytes.append(block, qsizetype(n));
        }
    }
    ::close(fd);
    return ok;
}

// The row's own elements are named by suffix: a format with the XML name ABC gives ABCRRN,
// ABCREADC, ABCIND99 and ABCOUT99, with the unconverted name plus the same suffix in "O". READC
// can be the constant "C" because writeSubfileRows passes on only rows with that status.
void writeRowElements(xmlNodePtr rowNode, xfFormatModel& format, const xfSubfileRow& row)
{
    const QString& xml = format.m_HostSafeName;
    const QString& name = format.m_Name;
    addNamed(rowNode, xml + QLatin1String("RRN"), QString::number(row.m_recordNumber), name + QLatin1String("RRN"));
    addNamed(rowNode, xml + QLatin1String("READC"), QStringLiteral("C"), name + QLatin1String("READC"));
    addNamed(rowNode, xml + QLatin1String("IND99"), QString::fromLatin1(row.m_indicators.PackValues(true)),
             name + QLatin1String("IND99"));
    addNamed(rowNode, xml + QLatin1String("OUT99"), QString::fromLatin1(row.m_indicators.PackSetMarks(true)),
             name + QLatin1String("OUT99"));
}

void writeSubfileRows(xmlNodePtr formatNode, xfSubfileModel& subfile, int lastCommand)
{
    xfSubfileRows& rows = subfile.GetRows();
    const bool groupEdit = subfile.IsGroupEditMode();
    for (int i = 0; i < rows.GetSize(); ++i) {
        xfSubfileRow* row = rows.GetAt(i);
        // The status is tested when the loop reaches the row, not beforehand, so a row further
        // down that gets status 'C' from a group row's propagation is still written in this pass.
        if (!row || row->m_status != QLatin1Char('C'))
            continue;
        const bool groupRow = xfSubfileModel::IsGroupRow(row);
        // A group row's edit reaches the rows of its group before they are
        // written, whether or not the group row itself travels.
        if (groupRow && groupEdit) {
            // Only a changed cell of the grouping field is spread to the group; edits in other
            // cells of a group row stay with that row.
            for (xfFieldModel* cell : row->Fields())
                if (cell->IsChanged() && cell->IsName(subfile.m_groupingFieldName))
                    subfile.PropagateGroupValue(row, cell, i);
        }
        if (groupRow && !subfile.SendsGroupRows())
            continue;
        xmlNodePtr rowNode = xfXmlNewChild(formatNode, nullptr, "QVROW", QString());
        if (!rowNode)
            continue;
        writeRowElements(rowNode, subfile, *row);
        for (xfFieldModel* cell : row->Fields()) {
            // Large objects are handed on without a test for changes, because the command that
            // ended the screen can select an operation on an unchanged one. This reaches only rows
            // with status 'C'.
            if (cell->Def().m_ControlType == 54)
                xfWriteLargeObject(rowNode, *cell, lastCommand);
            else if (cell->IsChanged())
                addNamed(rowNode, cell->Def().m_HostSafeName, cell->GetValueText(), cell->m_Name);
        }
    }
}

} // namespace

// True when `path` names an entry directly in a folder at or below the
// client's private temporary folder; `resolved` is that entry with its
// folder resolved (the entry itself is not followed).
bool xfInClientTempFolder(const QString& path, QString& resolved)
{
    if (path.isEmpty())
        return false;
    // canonicalPath() resolves links and ".." parts and is empty for a folder that does not exist,
    // so both sides of the comparison below are real folders and a missing one leads to false.
    const QString root = QDir(qv::platform::clientTempFolder()).canonicalPath();
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().canonicalPath();
    const QString name = info.fileName();
    if (root.isEmpty() || folder.isEmpty() || name.isEmpty() || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return false;
    // The slash belongs to the comparison: with the root /tmp/qv, the folder /tmp/qv/a is
    // accepted, while /tmp/qvold, which merely starts with the same letters, is not.
    if (folder != root && !folder.startsWith(root + QLatin1Char('/')))
        return false;
    resolved = folder + QLatin1Char('/') + name;
    return true;
}

// --- cursor position ---------------------------------------------------------------

int xfSubfileLinesPerRecord(const xfFormatModel& format)
{
    // Rows are compared with the previous counted field in member order, not collected as a set:
    // fields on rows 1, 1, 2 give 2, but fields on rows 1, 2, 1 give 3. Without any counted field
    // the result is 0, and stacked records then do not move the cursor.
    int changes = 0;
    bool first = true;
    int lastRow = 0;
    for (xfBaseModel* member : format.GetMembers()) {
        if (member->GetKind() != xfBaseModel::FieldModel)
            continue;
        const auto* field = dynamic_cast<const xfFieldModel*>(member);
        if (!field || field->IsHidden() || field->Def().m_ControlType == 805)
            continue;
        if (first || field->GetYPos() != lastRow) {
            ++changes;
            lastRow = field->GetYPos();
            first = false;
        }
    }
    return changes;
}

void xfSubfileCursorOffset(int pageSize, int linesPerRecord, const QString& sideBySide, int recordNumber, int& x,
                           int& y)
{
    const int p = pageSize;
    const int n = recordNumber;
    // Null and empty differ here: only a null text means stacked records. An empty or malformed
    // text takes this branch and leaves x and y as they are.
    if (!sideBySide.isNull()) {
        const qsizetype semicolon = sideBySide.indexOf(QLatin1Char(';'));
        if (semicolon < 0)
            return;
        bool stepOk = false;
        bool columnsOk = false;
        const int step = sideBySide.left(semicolon).trimmed().toInt(&stepOk);
        const int columns = sideBySide.mid(semicolon + 1).trimmed().toInt(&columnsOk);
        if (!stepOk || !columnsOk || p <= 0 || step <= 0 || columns <= 0)
            return;
        // Places fill column by column from the top. With 12 records per page and "40;3", each
        // column holds 4. Record 18 is place 6 of its page, so c is 1, x grows by 40 and y by 6 -
        // 4 - 1 = 1, the second line of the second column.
        const int perColumn = p / columns;
        if (perColumn <= 0)
            return;
        // The last record of a page stands in the last place of the page.
        int r = n % p;
        if (r == 0)
            r = p;
        int c = r / perColumn;
        // The last place of a column divides evenly and would otherwise count towards the next
        // one: with 4 per column, place 8 gives 8 / 4 = 2 and is set back to column index 1, where
        // y grows by 3.
        if (r % perColumn == 0)
            --c;
        if (c > 0)
            x += step * c;
        y += r - perColumn * c - 1;
        return;
    }
    // Reduces the record number to its place on the page, 1 to p. With 5 records per page and 2
    // lines each, record 12 is place 2 and moves y by 2; record 10 leaves remainder 0, is taken as
    // place 5 and moves y by 8. A page size of 0 skips the division and uses the record number
    // itself.
    int m = (p != 0 && n > p) ? n % p : n;
    if (m == 0)
        m = p;
    if (m > 0)
        y += (m - 1) * linesPerRecord;
}

void xfDisplayCursorPosition(const xfJobModelLink& job, const xfFieldModel* field, int& x, int& y)
{
    // This path returns the job's values untouched, without the subfile offset and without the
    // change of 0,0 to 1,1 at the end.
    if (!field) {
        x = job.GetCursorColumn();
        y = job.GetCursorRow();
        return;
    }
    const xfFormatModel* format = formatOf(field);
    // A stored position counts only when it is above 0. The column falls back to the job's cursor
    // column, but the row falls back to the field's definition row, since the format's first row
    // is still to be added to it.
    x = field->GetStoredDisplayXPos() > 0 ? field->GetStoredDisplayXPos() : job.GetCursorColumn();
    const int fieldRow = field->GetStoredDisplayYPos() > 0 ? field->GetStoredDisplayYPos()
                                                           : field->GetDefinitionYPos();
    if (!format) {
        y = field->GetStoredDisplayYPos() > 0 ? field->GetStoredDisplayYPos() : job.GetCursorRow();
        return;
    }
    const int firstRow = format->m_DisplayYPos > 0 ? format->m_DisplayYPos : format->GetDefinitionYPos();
    // Both rows are 1-based, hence the minus 1: row 3 of a format that starts on screen row 10 is
    // screen row 12.
    y = fieldRow + firstRow - 1;
    // Under a reference model of type 6 the sum just computed is dropped in favour of the job's
    // cursor position. The subfile offset below is still added to it when the format is of type 2.
    if (const xfFormatModel* reference = referenceModelOf(*format); reference && reference->m_Type == 6) {
        x = job.GetCursorColumn();
        y = job.GetCursorRow();
    }
    if (format->m_Type == 2) {
        QString sideBySide; // null: records stand one below the other
        if (const auto* subfile = dynamic_cast<const xfSubfileModel*>(format))
            if (const xfFormatModel* control = subfile->GetReferenceFormat())
                if (const xfAttribute* a = control->FindAttribute(2142)) {
                    // Makes the text non-null before it is filled, because xfSubfileCursorOffset
                    // takes null as "stacked". The presence of attribute 2142 is thus enough to
                    // choose the side by side layout.
                    sideBySide = QString(QLatin1String(""));
                    a->GetValuePart(sideBySide);
                }
        xfSubfileCursorOffset(format->GetPagingValue(xfFormatModel::SflPage), xfSubfileLinesPerRecord(*format),
                              sideBySide, job.GetCursorRecordNumber(), x, y);
    }
    // Applies only when both values are 0; a single 0 is passed on as it is.
    if (x == 0 && y == 0) {
        x = 1;
        y = 1;
    }
}

// --- writers ---------------------------------------------------------------------------

void xfWriteLargeObject(xmlNodePtr parent, xfFieldModel& field, int lastCommand)
{
    // A subfile row's field is a copy without commands; they stay with the
    // format's field it was copied from.
    const xfFieldModel* commands = &field;
    // Only the command keys are taken from the linked field, and only when the field has none of
    // the three itself. The value, the changed mark and the element name still come from the field
    // passed in.
    if (field.Settings().m_saveKey == 0 && field.Settings().m_deleteKey == 0 && field.Settings().m_loseKey == 0 && field.GetLinkedField())
        commands = field.GetLinkedField();
    // The first match wins, in the order save, delete, lose. A field without a save key falls back
    // to "save", so it is sent even when unchanged. With save key 5 and last command 6, and no
    // other key matching, the operation stays null and only a changed field is sent, without an
    // operation attribute.
    const char* operation = nullptr;
    if (commands->Settings().m_saveKey != 0 && lastCommand == commands->Settings().m_saveKey)
        operation = "save";
    else if (commands->Settings().m_deleteKey != 0 && lastCommand == commands->Settings().m_deleteKey)
        operation = "delete";
    else if (commands->Settings().m_loseKey != 0 && lastCommand == commands->Settings().m_loseKey)
        operation = "lose";
    else if (commands->Settings().m_saveKey == 0)
        operation = "save";

    const QString path = field.GetValueText();
    QString local;
    const bool ours = xfInClientTempFolder(path, local);
    // An empty value is the ordinary case of a field without a file, so it is not traced.
    if (!ours && !path.isEmpty())
        xfTrace(QStringLiteral("xfWriteLargeObject: %1 refused, not in the client's temporary folder").arg(field.m_Name));

    if (field.IsChanged() || operation) {
        // The mark is cleared before the file is read, so a missing, empty or unreadable file does
        // not leave the field marked as changed for the next request.
        field.SetChanged(0);
        QByteArray bytes;
        if (ours && readRegularFile(local, bytes) && !bytes.isEmpty() && !field.Def().m_HostSafeName.isEmpty()) {
            CBase64Coder coder;
            coder.Encode(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
            xmlNodePtr node = xfXmlNewTextChild(parent, nullptr, elementName(field.Def().m_HostSafeName).constData(),
                                                QString::fromLatin1(coder.EncodedText()));
            if (node) {
                // Only the bare file name goes to the host, not the client's folder.
                xfXmlSetPropW(node, "name", QFileInfo(local).fileName());
                xfXmlSetProp(node, "encoding", "base64");
                if (operation)
                    xfXmlSetProp(node, operation, "Y");
            }
            // Overwrites the file's content in this buffer before its memory is released.
            bytes.fill('\0');
        }
    }
    // The local copy has served its purpose, sent or not.
    if (ours)
        QFile::remove(local);
}

void xfWriteDisplayFormat(xmlNodePtr parent, xfFormatModel& format, const xfRequestConfig& config, int lastCommand)
{
    if (!parent || format.m_HostSafeName.isEmpty())
        return;
    xmlNodePtr node = xfXmlNewChild(parent, nullptr, elementName(format.m_HostSafeName).constData(), QString());
    if (!node)
        return;
    xfXmlSetPropW(node, "O", format.m_Name);
    xfXmlNewTextChild(node, nullptr, "FMTNAME", text(format.m_Name));
    // A format without an indicator model still gets both elements, with empty text, provided that
    // their element names are set.
    const xfInd99Model* indicators = format.GetIndicators();
    addNamed(node, format.m_HostSafeInd99Name,
             indicators ? QString::fromLatin1(indicators->PackValues(true)) : QString(), format.m_Ind99Name);
    addNamed(node, format.m_HostSafeOut99Name,
             indicators ? QString::fromLatin1(indicators->PackSetMarks(true)) : QString(), format.m_Out99Name);

    // A format of type 2 ends here in any case: its data travels in the rows, and its own member
    // fields are not written.
    if (format.m_Type == 2) {
        if (auto* subfile = dynamic_cast<xfSubfileModel*>(&format))
            writeSubfileRows(node, *subfile, lastCommand);
        return;
    }
    for (xfBaseModel* member : format.GetMembers()) {
        if (member->GetKind() != xfBaseModel::FieldModel)
            continue;
        auto* field = dynamic_cast<xfFieldModel*>(member);
        if (!field)
            continue;
        // This test must come before the one for changes: an unchanged large object can still be
        // selected by the last command, and its local file has to be removed either way.
        if (field->Def().m_ControlType == 54) {
            xfWriteLargeObject(node, *field, lastCommand);
            continue;
        }
        if (!field->IsChanged())
            continue;
        QString value = field->GetValueText();
        // The reduction works on the copy to be sent; the field keeps its text as entered. The
        // changed mark is also left alone here, unlike for large objects.
        if (config.QVUSCG && field->Def().m_DataType == QLatin1Char('N'))
            value = numericOnly(value);
        addNamed(node, field->Def().m_HostSafeName, value, field->m_Name);
    }
}

// --- the request ------------------------------------------------------------------------

int xfQuovane400Request::BuildDisplayRequest(QByteArray& buffer, int& length, xfFormatModel* format,
                                             const char* action)
{
    if (!format)
        return 0;
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    xfFormatModel& h = *format;
    xfFormatModel* parentFormat = h.GetParentFormat();
    // From here on h is the format passed in and m its parent, or h itself when it has none. The
    // job keys, the job and the formats to write come from h; the indicators, pending values and
    // paging values come from m.
    xfFormatModel& m = parentFormat ? *parentFormat : h;
    xfJobModelLink* job = h.GetJobModel();
    const xfRequestConfig& config = xfCurrentRequestConfig();
    const QString act = QString::fromLatin1(action ? action : "");

    Add(head, "PRINTLOG", PrintLogValue());
    Add(head, "ACTION", act);
    Add(head, "K18", h.m_header[xfFormatModel::JobKey]);
    Add(head, "KPGM18", h.m_header[xfFormatModel::ProgramKey]);
    Add(head, "DSPFNAME", h.m_header[xfFormatModel::DisplayFileName]);
    Add(head, "QVDSPFLIB", h.m_header[xfFormatModel::DisplayFileLibrary]);
    Add(head, "MSTFMTN", h.m_header[xfFormatModel::MasterFormatName]);
    Add(head, "LANGID", config.QVLANGID);
    Add(head, "CCSID", config.QVCCSID);
    if (h.m_ccsid > 0)
        Add(head, "DSPFCCSID", QString::number(m.m_ccsid));
    Add(head, "QVUUID", xfGetEnvironment()->GetInstallationId());
    Add(head, "QVIND24", answerIndicators(m));

    // Without a job no cursor data is sent, and the pending status and aid code stay pending,
    // since they are written and cleared only inside this block.
    if (job) {
        Add(head, "JOBNAME", job->GetJobName());
        QString current;
        bool viewport = job->GetActiveViewportFormatName(current);
        if (!viewport)
            viewport = job->GetPreviousViewportFormatName(current);
        // The prefix is cut before the test for "DSF_", so "QVDSF_A" and "DSF_A" are both taken as
        // data structures, and CURFMTN carries the shortened name.
        if (current.startsWith(QLatin1String("QV")))
            current.remove(0, 2);
        const bool dataStructure = current.startsWith(QLatin1String("DSF_"));
        const xfFieldModel* cursorField = nullptr;
        // The cursor field stays null without a viewport format or for a data structure.
        // xfDisplayCursorPosition then reports the job's own cursor position.
        if (viewport) {
            Add(head, "CURFMTN", current);
            if (!dataStructure) {
                cursorField = job->GetCursorField();
                Add(head, "CURFLDN", cursorField ? cursorField->m_Name : QString());
            }
        }
        Add(head, "CURPOSF", QStringLiteral("1"));
        int x = 0;
        int y = 0;
        xfDisplayCursorPosition(*job, cursorField, x, y);
        Add(head, "CURPOSX", QString::number(x));
        Add(head, "CURPOSY", QString::number(y));
        // The replacement is stored in the job, not just written, so later readers of the job see
        // 1,1 too. It happens only when both values are 0.
        if (job->GetWindowRelativeColumn() == 0 && job->GetWindowRelativeRow() == 0)
            job->SetWindowRelativePosition(1, 1);
        Add(head, "WRELPOSX", QString::number(job->GetWindowRelativeColumn()));
        Add(head, "WRELPOSY", QString::number(job->GetWindowRelativeRow()));
        Add(head, "CURSFLRRN", QString::number(job->GetCursorRecordNumber()));
        Add(head, "TRRNDIST", config.QVMINRN ? QString::number(job->GetTopRecordDistance()) : QStringLiteral("0"));
        Add(head, "SFLVPAGE", config.QVMINRN ? QString::number(job->GetVisiblePageSize()) : QStringLiteral("0"));
        // A pending status goes out once: it is reset as soon as it is written, or the next
        // request would repeat it. Its indicator is sent only together with a status and otherwise
        // keeps waiting.
        if (m.m_pendingStatus > 0) {
            Add(head, "STATUS", QString::number(m.m_pendingStatus));
            m.m_pendingStatus = 0;
            if (m.m_pendingStatusIndicator > 0) {
                Add(head, "STSIND", QString::number(m.m_pendingStatusIndicator));
                m.m_pendingStatusIndicator = 0;
            }
        }
        // Also sent once and then reset. The code is written as at least two upper-case
        // hexadecimal digits: 5 gives "05" and 241 gives "F1".
        if (m.m_pendingAidCode > 0) {
            Add(head, "DSPAID", QString::asprintf("%02X", unsigned(m.m_pendingAidCode)));
            m.m_pendingAidCode = 0;
        }
    }

    // The paging values are kept in members of the request as well as written, so they remain
    // available after the document is built.
    if (act == QLatin1String("ROLLNEXT")) {
        m_rollTop = QString::number(m.GetPagingValue(xfFormatModel::SflRollTop));
        m_topRecord = QString::number(m.GetPagingValue(xfFormatModel::SflTopRrn));
        m_lastRecord = QString::number(m.GetPagingValue(xfFormatModel::SflLastRrn));
        m_lastRecordSent = QString::number(m.GetPagingValue(xfFormatModel::SflLastRecordSent));
        m_lastSubfileRecord = QString::number(m.GetPagingValue(xfFormatModel::SflLastRecord));
        Add(head, "QVSFLROLL", m.m_rollText);
        Add(head, "QVSFLROLLTOP", m_rollTop);
        Add(head, "SFLTOPRRN", m_topRecord);
        Add(head, "SFLLASTRRN", m_lastRecord);
        Add(head, "SFLLASTRSNT", m_lastRecordSent);
        Add(head, "SFLLASTREC", m_lastSubfileRecord);
        Add(head, "ROLLUPIND", QString::number(m.m_rollUpIndicator));
    } else if (act == QLatin1String("SFLDNLD")) {
        Add(head, "ROLLUPIND", QStringLiteral("98"));
    }

    // The head's parent is used so that QVFMTS stands beside the head and not inside it.
    xmlNodePtr formats = xfXmlNewChild(head->parent, nullptr, "QVFMTS", QString());
    // Without a job the command is 0, which matches no key in xfWriteLargeObject because keys of 0
    // are excluded there.
    const int lastCommand = job ? job->GetLastCommandCode() : 0;
    const QString masterName = h.m_header[xfFormatModel::MasterFormatName];
    // The master format goes first and needs no place in the last answer, unlike the other formats
    // below.
    if (!masterName.isEmpty())
        if (xfFormatModel* master = h.FindFormatByName(masterName))
            xfWriteDisplayFormat(formats, *master, config, lastCommand);
    for (xfBaseModel* member : h.GetMembers()) {
        if (member->GetKind() != xfBaseModel::FormatModel)
            continue;
        auto* child = dynamic_cast<xfFormatModel*>(member);
        // Skipping the master's name keeps that format from being written twice when it is also a
        // member of h.
        if (!child || child->m_Name == masterName || !h.IsFormatInAnswer(child->m_Name))
            continue;
        xfWriteDisplayFormat(formats, *child, config, lastCommand);
    }
    return Finish(buffer, length);
}
