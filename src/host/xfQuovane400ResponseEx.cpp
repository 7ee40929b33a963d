/*
 * Decodes a gateway answer by walking its XML events with a small state machine and writing what
 * it finds into header members, message lists and display models. The public decode calls keep the
 * answer, attach the model and run parseKept, whose parse drives the start and end callbacks.
 * Those share m_state for the section, m_subState for the place inside it and m_inRow for an open
 * row. Start events choose the target format, row or cell; end events, when the text is there,
 * load it. A caller may decode without a model first and then call DecodeHostResponseModel, which
 * needs the answer kept by the first call.
 */
#include "host/xfQuovane400ResponseEx.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "host/xfFormatDataRules.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"

#include <QElapsedTimer>

#include <climits>

using namespace xfFormatDataRules;

namespace {

// A missing attribute gives a null text and sets *present to false. An attribute that is there but
// empty sets it to true, which lets callers apply a default only when the attribute is absent.
QString attribute(const ZXMLReaderNode& node, const char* name, bool* present = nullptr)
{
    QString value;
    const bool found = node.GetProperty(QLatin1String(name), &value) != nullptr;
    if (present)
        *present = found;
    return found ? value : QString();
}

// An attribute's bytes as the text the reader's properties give: an empty
// value is an empty, not a null, text.
QString textOf(QByteArrayView bytes)
{
    return bytes.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(bytes);
}

bool isAscii(QByteArrayView bytes)
{
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and would
    // pass as ASCII.
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// The element's text as 8-bit characters (packed indicators), for a use
// within the handler: ASCII text is taken as it stands, without a copy or a
// round trip through UTF-16.
QByteArray latin1Text(const ZXMLReaderNode& node)
{
    const QByteArrayView bytes = node.GetCharacterBytes();
    // fromRawData only points at the node's bytes, so the result must not outlive the node's text.
    if (isAscii(bytes))
        return QByteArray::fromRawData(bytes.data(), bytes.size());
    // Indicators count by position, so each character must become one byte. U+00E9 is the two
    // bytes C3 A9 in UTF-8 but the single byte E9 here.
    return node.GetText().toLatin1();
}

// The attributes of a field element with the streaming defaults: O and E
// the element name, M empty, B 0.
FieldElement readFieldElement(const ZXMLReaderNode& node)
{
    FieldElement f;
    bool present = false;
    // O="" counts as present and stays empty; only an absent O falls back to the element name. E
    // follows the same rule.
    f.o = attribute(node, "O", &present);
    if (!present)
        f.o = node.GetName();
    f.e = attribute(node, "E", &f.hasE);
    if (!f.hasE)
        f.e = node.GetName();
    f.m = attribute(node, "M");
    f.b = xfResponseDecimal(attribute(node, "B"));
    f.name = attribute(node, "name");
    f.a = attribute(node, "A", &f.hasA);
    f.text = node.GetText();
    f.raw = node.GetCharacters().trimmed();
    return f;
}

// The attributes a cell element may carry, found in one pass over its
// attributes; the first of a name counts.
struct CellAttributes
{
    // These views borrow the node's attribute bytes, so use them before DropAttributes is called
    // on the node.
    QByteArrayView o, e, m, b, name, a;
    // The flags tell an absent attribute from an empty one, which an empty view alone cannot do.
    bool hasO = false, hasE = false, hasM = false, hasB = false, hasName = false, hasA = false;
};

CellAttributes cellAttributes(const ZXMLReaderNode& node)
{
    CellAttributes c;
    const auto take = [](bool& has, QByteArrayView& to, QByteArrayView value) {
        if (!has) {
            has = true;
            to = value;
        }
    };
    for (int i = 0, n = node.GetAttributeCount(); i < n; ++i) {
        const QByteArrayView name = node.GetAttributeNameBytes(i);
        const QByteArrayView value = node.GetAttributeValueBytes(i);
        // Testing the size first keeps name[0] within bounds and lets the one-letter names be told
        // apart by a single byte.
        if (name.size() == 1) {
            switch (name[0]) {
            case 'O': take(c.hasO, c.o, value); break;
            case 'E': take(c.hasE, c.e, value); break;
            case 'M': take(c.hasM, c.m, value); break;
            case 'B': take(c.hasB, c.b, value); break;
            case 'A': take(c.hasA, c.a, value); break;
            default: break;
            }
        } else if (name == "name") {
            take(c.hasName, c.name, value);
        }
    }
    return c;
}

// The same for a cell of a row, reading only what the cell's rules use: O
// only with an E attribute, the raw characters only for a large object.
FieldElement readCellElement(ZXMLReaderNode& node, const CellAttributes& c, QByteArrayView o, bool largeObject)
{
    FieldElement f;
    // Without E both f.e and f.o stay null and hasE stays false, whatever the element is called.
    // readFieldElement differs: it fills both from the element name.
    if (c.hasE) {
        f.hasE = true;
        f.e = textOf(c.e);
        f.o = textOf(o);
    }
    if (c.hasM)
        f.m = textOf(c.m);
    f.b = c.hasB ? xfResponseDecimal(c.b) : 0;
    if (c.hasName)
        f.name = textOf(c.name);
    if (c.hasA) {
        f.hasA = true;
        f.a = textOf(c.a);
    }
    f.text = node.TakeText();
    if (largeObject)
        f.raw = node.GetCharacters().trimmed();
    return f;
}

} // namespace

xfQuovane400ResponseEx::xfQuovane400ResponseEx()
{
    // Only the element start and end handlers are overridden, and text is read from the node at
    // its end, so no character events are asked for.
    m_characterEvents = false;
    m_endTagEvents = false;
    // A virtual call made in a constructor runs this class's own Reset, not one of a derived
    // class.
    Reset();
}

// Defaulted here and not in the header, because the unique_ptr members need the full CellIndex and
// RowFinder types to delete them, and the header only declares those.
xfQuovane400ResponseEx::~xfQuovane400ResponseEx() = default;

void xfQuovane400ResponseEx::Reset()
{
    xfQuovane400Response::Reset();
    m_state = OutsideDocument;
    m_subState = Between;
    m_model = nullptr;
    m_currentFormat = nullptr;
    m_currentSubfile = nullptr;
    m_rowFinder.reset();
    m_currentRow = nullptr;
    m_inRow = 0;
    m_rowRecordNumberSeen = m_rowIndicatorsSeen = m_rowChangeMarkSeen = 0;
    m_dspfDate.clear();
    m_dspfTime.clear();
    m_haveDspfDate = m_haveDspfTime = false;
    m_rowInd99Name.clear();
    m_rowInd99Spare.clear();
    m_rowRrnName.clear();
    m_rowReadcName.clear();
    m_rowRecordNumber = 0;
    m_spareText1.clear();
    m_spareText2.clear();
    m_keptPath.clear();
    // A null array means that no buffer is kept, while an empty but non-null one means that an
    // empty answer is kept. HasKeptAnswer and parseKept rely on the difference.
    m_keptBuffer = QByteArray();
    // The map only borrows its formats, so clearing it forgets the pointers and deletes no model.
    m_parsedFormats.clear();
}

int xfQuovane400ResponseEx::DecodeHostResponse(const QString& path, xfFormatModel* model)
{
    QElapsedTimer timer;
    timer.start();
    // Reset empties the kept path, the kept buffer and m_model, so it has to run before they are
    // set. It also leaves the buffer null, which makes parseKept turn to the path.
    Reset();
    m_keptPath = path;
    m_model = model;
    parseKept();
    WriteTimes(timer.elapsed());
    return m_actionCode;
}

int xfQuovane400ResponseEx::DecodeHostResponseBuffer(const char* bytes, qsizetype length, xfFormatModel* model)
{
    // A null pointer or a length of zero or less becomes an empty array. The overload below then
    // keeps it as an empty answer, and nothing is parsed.
    return DecodeHostResponseBuffer(bytes && length > 0 ? QByteArray(bytes, length) : QByteArray(), model);
}

int xfQuovane400ResponseEx::DecodeHostResponseBuffer(const QByteArray& answer, xfFormatModel* model)
{
    QElapsedTimer timer;
    timer.start();
    Reset();
    // Outside bytes (fromRawData) may change or go once the call returns:
    // those are copied, an array of its own is shared.
    if (answer.isEmpty())
        m_keptBuffer = QByteArray(""); // kept, but empty: nothing decodes
    else if (const_cast<QByteArray&>(answer).data_ptr().d_ptr() == nullptr)
        m_keptBuffer = QByteArray(answer.constData(), answer.size());
    else
        m_keptBuffer = answer;
    m_model = model;
    parseKept();
    WriteTimes(timer.elapsed());
    return m_actionCode;
}

int xfQuovane400ResponseEx::DecodeHostResponseModel(xfFormatModel* model)
{
    xfTrace(QStringLiteral("xfQuovane400ResponseEx::DecodeHostResponse(xfFormatModel *model)"));
    // With nothing kept, the model is not attached and the action code stands as it was. There is
    // no Reset in this method because it would discard the very answer that is to be read again.
    if (!HasKeptAnswer())
        return m_actionCode;
    QElapsedTimer timer;
    timer.start();
    m_model = model;
    parseKept();
    WriteTimes(timer.elapsed());
    xfTrace(QStringLiteral("xfQuovane400ResponseEx::DecodeHostResponse(xfFormatModel *model) END"));
    return m_actionCode;
}

// The callers ignore this result and return m_actionCode, which the end of the header sets.
int xfQuovane400ResponseEx::parseKept()
{
    // Every pass starts outside the document, whatever a broken earlier
    // pass left behind.
    m_state = OutsideDocument;
    m_subState = Between;
    m_inRow = 0;
    m_currentFormat = nullptr;
    m_currentSubfile = nullptr;
    m_currentRow = nullptr;
    m_rowFinder.reset();
    // These addresses belong to the parser's name dictionary of an earlier pass and must not be
    // compared with names of the new one.
    m_knownRrn = m_knownInd99 = m_knownReadc = nullptr;
    // An answer without a QVDCT element leaves the host time at 0.
    m_hostTime = 0;
    // A kept buffer goes before a kept path. If it is empty, the pass ends here without falling
    // back to the path.
    if (!m_keptBuffer.isNull()) {
        if (m_keptBuffer.isEmpty())
            return 0;
        return ParseMemory(m_keptBuffer);
    }
    if (m_keptPath.isEmpty())
        return 0;
    return ParseFile(m_keptPath);
}

// --- start of an element ---

void xfQuovane400ResponseEx::StartElementCallback()
{
    if (m_done)
        return;
    const ZXMLReaderNode* node = GetCurrentNode();
    if (!node)
        return;
    const QByteArrayView name = node->GetNameBytes();
    // An unknown element directly under QVDOC does not change the state, so its children are
    // tested as if they stood under QVDOC themselves.
    switch (m_state) {
    case OutsideDocument:
        if (name == "QVDOC")
            m_state = InDocument;
        break;
    case InDocument:
        if (name == "QVHEAD") {
            m_state = InHeader;
            m_subState = Between;
            // A second pass over a kept answer runs without Reset, so the date and time of the
            // first pass are dropped here.
            m_dspfDate.clear();
            m_dspfTime.clear();
            m_haveDspfDate = m_haveDspfTime = false;
        } else if (name == "QVFMTS") {
            // Stopping here also means that QVMSG elements placed after the format data are read
            // only in a pass that has a model.
            if (m_model) {
                m_state = InFormatData;
                m_subState = Between;
            } else {
                // The caller decodes the data later, into a model: the rest
                // of the answer is not even read in this pass.
                StopParser();
            }
        } else if (name == "QVMSG") {
            m_state = InMessage;
            m_subState = Between;
        }
        break;
    case InHeader:
        // QVFMTS has two meanings: inside QVHEAD it lists format names, while directly under QVDOC
        // it carries the format data.
        if (m_subState == Between) {
            if (name == "QVFMTS")
                m_subState = InHeaderFormats;
            else if (name == "STACK")
                m_subState = InStack;
            else
                m_subState = InHeaderValue;
        }
        break;
    case InFormatData:
        if (m_subState == Between)
            startFormatElement();
        else if (m_subState == InFormatElement) {
            // In a format that is open and has no open row, QVROW starts a row; any other child is
            // a field. m_inRow then decides whether that field is a cell or belongs to the format
            // itself.
            if (name == "QVROW" && !m_inRow) {
                startRow();
            } else {
                m_subState = InFieldElement;
                if (m_inRow)
                    startFieldInRow();
            }
        } else if (m_subState == InFieldElement) {
            // An element inside a field: the field's end is worked out then.
            m_rowElement = RowElementUnknown;
        }
        break;
    default:
        break;
    }
}

void xfQuovane400ResponseEx::startFormatElement()
{
    const ZXMLReaderNode& node = *GetCurrentNode();
    m_subState = InFormatElement;
    xfTrace(QStringLiteral("xfQuovane400ResponseEx::StartElementCallback() XFQUOVANE400_RESPONSE_PARSE_FORMATS"));
    const QString& elementName = node.GetName();
    bool present = false;
    QString formatName = attribute(node, "O", &present);
    if (!present)
        formatName = elementName;
    // The element's own name is kept here, not its O attribute, because the row's own elements are
    // named after it: for an element FMT1 they are FMT1RRN, FMT1IND99 and FMT1READC.
    m_formatElementName = node.GetNameBytes().toByteArray();
    // The remembered names and cells belong to the previous format element. Kept any longer, they
    // could match the wrong element or lead to cells of another format.
    m_knownRrn = m_knownInd99 = m_knownReadc = nullptr;
    if (m_cells)
        m_cells->Forget();
    m_rowFinder.reset();
    m_rowInd99Name = elementName + QLatin1String("IND99");
    m_rowInd99Spare = elementName + QLatin1String("IND99");
    m_rowRrnName = elementName + QLatin1String("RRN");
    m_rowReadcName = elementName + QLatin1String("READC");

    m_currentFormat = m_model ? m_model->FindFormatByName(formatName) : nullptr;
    // The cast gives null both for a format that was not found and for one that holds no rows, so
    // later code tests only this pointer before it touches rows.
    m_currentSubfile = dynamic_cast<xfSubfileModelEx*>(m_currentFormat);
    if (m_currentFormat) {
        if (m_currentFormat->m_Type == 2) {
            if (xfSubfileModelEx* subfile = m_currentSubfile) {
                // A load mode other than 0 keeps the existing rows and removes only the folders;
                // mode 0 empties the subfile so that the rows of this answer replace the old ones.
                if (subfile->m_pageLoadMode != 0) {
                    subfile->GetRows().RemoveFolders();
                } else {
                    xfTrace(QStringLiteral("xfQuovane400ResponseEx::StartElementCallback() CLEARALL"));
                    subfile->DeleteAllRows();
                    xfTrace(QStringLiteral("xfQuovane400ResponseEx::StartElementCallback() CLEARALL END"));
                }
            }
        }
        ResetSubfileValues(*m_currentFormat, true);
    } else {
        // With no such format, the position returns to Between: the element's children are then
        // looked up as format names in turn, and its end changes nothing.
        m_subState = Between;
    }
    xfTrace(QStringLiteral("xfQuovane400ResponseEx::StartElementCallback() XFQUOVANE400_RESPONSE_PARSE_FORMATS END"));
}

void xfQuovane400ResponseEx::startRow()
{
    m_rowRecordNumber = 0;
    m_spareText1.clear();
    m_spareText2.clear();
    // Set even when the format holds no rows, so that the cells are still handled as row fields
    // and do not reach endFormatLevelField.
    m_inRow = 1;
    m_rowRecordNumberSeen = m_rowIndicatorsSeen = m_rowChangeMarkSeen = 0;
    xfSubfileModelEx* subfile = m_currentSubfile;
    if (!subfile) {
        m_currentRow = nullptr; // a format that holds no rows: the cells go nowhere
        return;
    }
    // The row is created before its record number has been read, so that cells can load as they
    // arrive; endRow writes the real number.
    m_currentRow = subfile->AddRow(99999);
    if (subfile->m_pageLoadMode == 2)
        subfile->DetachRow(m_currentRow); // back by record number when it ends
}

// --- end of an element ---

void xfQuovane400ResponseEx::EndElementCallback()
{
    if (m_done)
        return;
    const ZXMLReaderNode* node = GetCurrentNode();
    if (!node)
        return;
    switch (m_state) {
    case InDocument:
        if (node->GetNameBytes() == "QVDOC") {
            m_state = OutsideDocument;
            m_subState = Between;
        } else if (node->GetNameBytes() == "QVDCT") {
            // Read at the element's end, since its text is not complete at the start.
            m_hostTime = xfResponseDouble(node->GetText());
        }
        break;
    case InHeader:
        endHeaderElement();
        break;
    case InFormatData:
        endFormatDataElement();
        break;
    case InMessage:
        endMessage();
        // The state goes back here and not in endMessage, which returns early for a message
        // without a type.
        m_state = InDocument;
        break;
    default:
        break;
    }
}

void xfQuovane400ResponseEx::endHeaderElement()
{
    const ZXMLReaderNode& node = *GetCurrentNode();
    const QString& name = node.GetName();
    switch (m_subState) {
    case InHeaderValue: {
        // The named array keeps the bytes alive while StoreHeaderText uses the pointer to them.
        const QByteArray latin = name.toLatin1();
        StoreHeaderText(latin.constData(), node.GetText(), m_dspfDate, m_dspfTime, m_haveDspfDate,
                        m_haveDspfTime);
        if (name == QLatin1String("ERRORCODE"))
            m_errorCode = xfResponseDecimal(m_errorCodeText);
        m_subState = Between;
        break;
    }
    case InHeaderFormats:
        // The end of QVFMTS closes the list; the end of any other element here adds one format
        // name, its O if present and else its element name.
        if (name == QLatin1String("QVFMTS")) {
            m_subState = Between;
        } else {
            bool present = false;
            const QString o = attribute(node, "O", &present);
            m_formatNames.append(present ? o : name);
        }
        break;
    case InStack:
        if (name == QLatin1String("STACK"))
            m_subState = Between;
        else if (name == QLatin1String("ENTRY"))
            m_stack.append(node.GetText());
        break;
    case Between:
        if (name == "QVHEAD") {
            m_state = InDocument;
            // The time stamp needs both halves, so a header with only a date or only a time leaves
            // it as it was.
            if (m_haveDspfDate && m_haveDspfTime)
                m_displayFileTimeStamp = xfDisplayFileTimeStamp(m_dspfDate, m_dspfTime);
            // The code is worked out at the end of the header, so it is ready even when the parse
            // stops at the format data. An empty action leaves it unchanged.
            if (!m_action.isEmpty())
                m_actionCode = xfActionCodeOf(m_action);
        }
        break;
    default:
        break;
    }
}

void xfQuovane400ResponseEx::endFormatDataElement()
{
    switch (m_subState) {
    // For a row with one cell, the cell's end arrives in InFieldElement and goes back to
    // InFormatElement with m_inRow still 1. The end of QVROW then runs endRow, which clears
    // m_inRow, and the next end at this level closes the format.
    case InFieldElement:
        if (m_inRow)
            endFieldInRow();
        else
            endFormatLevelField();
        m_subState = InFormatElement;
        break;
    case InFormatElement:
        if (m_inRow)
            endRow();
        else
            endFormatElement();
        break;
    case Between:
        // Ends of elements that matched no format also arrive here and are passed over; only
        // QVFMTS leaves the format data.
        if (GetCurrentNode()->GetNameBytes() == "QVFMTS")
            m_state = InDocument;
        break;
    default:
        break;
    }
}

bool xfQuovane400ResponseEx::isRowElement(const ZXMLReaderNode& node, const char*& known, QByteArrayView suffix) const
{
    // The parser's dictionary holds each name once: a name it holds is
    // that element exactly when it is the same bytes found before.
    const QByteArrayView name = node.GetNameBytes();
    const bool shared = node.HasSharedName(name.data());
    // With both sides in the dictionary, comparing addresses settles the question without looking
    // at the characters.
    if (known && shared)
        return name.data() == known;
    // The exact length rules out anything between the two parts: for FMT1 and RRN it must be 4 + 3
    // = 7, so FMT1XRRN with 8 fails although its start and end match.
    const bool is = name.size() == m_formatElementName.size() + suffix.size() && name.startsWith(m_formatElementName)
        && name.endsWith(suffix);
    // Only a dictionary name is remembered, because the address of any other name says nothing
    // about later elements.
    if (is && shared)
        known = name.data();
    return is;
}

// Which of the row's own elements, not seen yet in this row, the node is;
// RowElementUnknown for any other.
int xfQuovane400ResponseEx::rowOwnElement(const ZXMLReaderNode& node)
{
    // Each own element counts once in a row. A second one of the same name gets past these tests
    // and is looked up as an ordinary cell.
    if (!m_rowRecordNumberSeen && isRowElement(node, m_knownRrn, "RRN"))
        return RowRecordNumber;
    if (!m_rowIndicatorsSeen && isRowElement(node, m_knownInd99, "IND99"))
        return RowIndicators;
    if (!m_rowChangeMarkSeen && isRowElement(node, m_knownReadc, "READC"))
        return RowChangeMark;
    return RowElementUnknown;
}

inline xfFieldModel* xfQuovane400ResponseEx::findRowCell(QByteArrayView name)
{
    // The index is created at the first cell and then reused for later formats, after
    // startFormatElement has made it forget the old ones. Callers must have checked m_currentRow,
    // which is dereferenced below.
    if (!m_cells)
        m_cells = std::make_unique<CellIndex>();
    return m_cells->Find(*m_currentRow, name);
}

// The row's own elements (record number, indicators, change mark) are known
// by name; a cell whose element carries no attribute but O, as nearly every
// cell of a long answer, is found at once, so that the parser's attributes
// need no copy. Anything else is worked out at the element's end.
void xfQuovane400ResponseEx::startFieldInRow()
{
    ZXMLReaderNode& node = *GetCurrentNode();
    m_rowElement = rowOwnElement(node);
    m_rowElementCell = nullptr;
    // Of these elements only the text is used, so their attributes can go at once.
    if (m_rowElement != RowElementUnknown) {
        node.DropAttributes();
        return;
    }
    if (!m_currentRow || !m_currentFormat)
        return;
    const CellAttributes attributes = cellAttributes(node);
    // The kind stays RowElementUnknown and the attributes stay on the node, so that endFieldInRow
    // can read them along with the text.
    if (attributes.hasE || attributes.hasM || attributes.hasB || attributes.hasA || attributes.hasName)
        return;
    // The lookup has to come before DropAttributes, since the O view points into the attributes.
    m_rowElementCell = findRowCell(attributes.hasO ? attributes.o : node.GetNameBytes());
    // Set even when the cell is null, which tells endFieldInRow that the search was made and need
    // not be repeated.
    m_rowElement = RowCellFound;
    node.DropAttributes();
}

void xfQuovane400ResponseEx::endFieldInRow()
{
    ZXMLReaderNode& node = *GetCurrentNode();
    const QByteArrayView name = node.GetNameBytes();
    int kind = m_rowElement;
    // Cleared before anything returns, so that this kind cannot be taken for that of the next
    // element.
    m_rowElement = RowElementUnknown;
    if (kind == RowElementUnknown)
        kind = rowOwnElement(node);
    switch (kind) {
    case RowRecordNumber:
        m_rowRecordNumberSeen = 1;
        m_rowRecordNumber = xfResponseDecimal(node.GetCharacterBytes());
        return;
    case RowIndicators:
        m_rowIndicatorsSeen = 1;
        if (m_currentRow)
            m_currentRow->m_indicators.LoadIndicators(latin1Text(node), true);
        return;
    case RowChangeMark: {
        m_rowChangeMarkSeen = 1;
        const QByteArrayView bytes = node.GetCharacterBytes();
        // Only the first character counts, and an empty element leaves the status alone. A first
        // byte below 0x80 is a whole character; otherwise the text is decoded to get it.
        if (m_currentRow && !bytes.isEmpty())
            m_currentRow->m_status = uchar(bytes[0]) < 0x80 ? QChar(QLatin1Char(bytes[0])) : node.GetText().at(0);
        return;
    }
    default:
        break;
    }
    if (!m_currentRow || !m_currentFormat)
        return;
    // For a cell found at the start these stay at their defaults. That is correct, as such an
    // element had no attribute but O, and O is used only together with E.
    CellAttributes attributes;
    QByteArrayView o;
    xfFieldModel* cell = m_rowElementCell;
    if (kind != RowCellFound) {
        attributes = cellAttributes(node);
        o = attributes.hasO ? attributes.o : name;
        cell = findRowCell(o);
    }
    if (!cell)
        return;
    // m_cells cannot be null here, because a cell comes only from findRowCell, which creates the
    // index.
    m_cells->Activate(*cell);
    if (attributes.hasA && m_currentSubfile)
        m_currentSubfile->m_rowCellAttributes = 1;
    LoadCell(*m_currentFormat, *cell, readCellElement(node, attributes, o, cell->GetControlType() == LargeObject),
             true);
}

void xfQuovane400ResponseEx::endFormatLevelField()
{
    if (!m_currentFormat)
        return;
    xfFormatModel& format = *m_currentFormat;
    const ZXMLReaderNode& node = *GetCurrentNode();
    const FieldElement element = readFieldElement(node);

    // The order decides which use wins: a field, then a secondary field, then the format's
    // indicators, and last a special value. A found model that is not an xfFieldModel goes on to
    // the later tests.
    xfBaseModel* found = format.FindField(element.o, false);
    if (!found)
        found = format.FindSecondaryField(element.o);
    if (auto* field = dynamic_cast<xfFieldModel*>(found)) {
        LoadField(format, *field, element, true, m_messages);
        return;
    }
    if (IsIndicatorField(format, element.o)) {
        LoadFormatIndicators(format, node.GetText().toLatin1());
        return;
    }
    // The host-text mode keeps the rows the host did not send again.
    const bool removeRows = xfGetEnvironment()->m_hostTextMode == 0;
    ApplySpecialValue(format, element.o, element.text, true, removeRows);
}

void xfQuovane400ResponseEx::endRow()
{
    const int recordNumber = m_rowRecordNumber;
    if (m_currentFormat) {
        // Keeps the highest number seen: with 12 stored, row 11 changes nothing and row 13 raises
        // it to 13.
        if (recordNumber > m_currentFormat->GetPagingValue(xfFormatModel::SflLastRecordSent))
            m_currentFormat->SetPagingValue(xfFormatModel::SflLastRecordSent, recordNumber);
    }
    xfSubfileModelEx* subfile = m_currentSubfile;
    if (subfile && m_currentRow) {
        if (subfile->m_pageLoadMode == 2) {
            // Built at the first row that needs it and reused until the next format element. The
            // current row was detached in startRow, so it is not among the subfile's rows when the
            // finder is built.
            if (!m_rowFinder)
                m_rowFinder = std::make_unique<RowFinder>(*subfile);
            int index = -1;
            // A row already holding this record number is deleted, and the new one goes in at the
            // index Find reports, or at -1 if Find leaves it untouched.
            if (xfSubfileRow* old = m_rowFinder->Find(recordNumber, &index))
                subfile->DeleteRow(old);
            m_currentRow->m_recordNumber = recordNumber;
            subfile->InsertRowAt(index, m_currentRow);
        } else {
            m_currentRow->m_recordNumber = recordNumber;
        }
    }
    // Only the pointer is dropped; the row itself stays with the subfile.
    m_currentRow = nullptr;
    m_inRow = 0;
    m_rowRecordNumberSeen = m_rowIndicatorsSeen = m_rowChangeMarkSeen = 0;
}

void xfQuovane400ResponseEx::endFormatElement()
{
    if (xfFormatModel* format = m_currentFormat) {
        // Going back to mode 0 makes the next answer for this format clear its rows in
        // startFormatElement. A load still pending keeps the mode, and with it the rows.
        if (format->m_Type == 2) {
            const xfFormatMessageState* state = format->GetMessageState();
            if (!state || !state->m_subfileLoadPending)
                format->m_pageLoadMode = 0;
        }
        format->LoadFunctionKeyTitles();
        // The key is the model's own name, not the O of the element. A format that comes twice
        // keeps one entry, the later insert replacing the earlier.
        m_parsedFormats.insert(format->m_Name, format);
    }
    m_currentFormat = nullptr;
    m_currentSubfile = nullptr;
    m_currentRow = nullptr;
    m_subState = Between;
}

void xfQuovane400ResponseEx::endMessage()
{
    const ZXMLReaderNode& node = *GetCurrentNode();
    const QString type = attribute(node, "msgtype");
    if (type.isEmpty())
        return; // a message without a type is no message here
    const int severity = xfResponseDecimal(attribute(node, "msgsev"));
    // Ownership of the new message moves into the call, which also receives both message lists.
    xfSortHostMessage(std::make_unique<xfQuovane400Message>(xfResponseDecimal(type), severity, node.GetText()),
                      m_messages, m_actionMessages);
}
