#include "queries/core/xfQQueryFile.h"

#include "foundation/ZXMLReader.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfQueryFormats.h"
#include "model/xfSubfileCell.h"
#include "model/xfSubfileModelEx.h"
#include "queries/core/xfDynamicSQLModel.h"

#include <clocale>
#include <memory>
#include <vector>

namespace {

// Attributes the reader gives result columns.
constexpr int kHeadingAttribute = 2176;
constexpr int kEditCodeAttribute = 2046;
constexpr int kClickActionAttribute = 2202;
constexpr int kImageAttribute = 2203;
constexpr int kImageControl = 35;

// An attribute's value: null when the element has none, empty (not null)
// when it is given empty.
QString attributeOf(const ZXMLReaderNode& node, const char* name)
{
    QByteArrayView value;
    if (!node.GetAttributeBytes(name, &value))
        return {};
    return value.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(value);
}

int intAttribute(const ZXMLReaderNode& node, const char* name)
{
    return int(xfWideToInt(attributeOf(node, name)));
}

// An element's whole text (its descendants' included); empty, not null,
// when it has none.
QString textOf(ZXMLReaderNode& node)
{
    QString text = node.TakeText();
    return text.isNull() ? QString(QLatin1String("")) : text;
}

std::unique_ptr<xfAttribute> ruleAttribute(int id, const QString& rule)
{
    auto attribute = std::make_unique<xfAttribute>(id, rule);
    attribute->ParseRule();
    return attribute;
}

// The index of the first name of `names` the field answers to, -1 when none.
int nameIndex(const xfFieldModel& field, const QStringList& names)
{
    for (int i = 0; i < names.size(); ++i)
        if (field.IsName(names.at(i)))
            return i;
    return -1;
}

// The numeric columns take the edit code "N" once the first record comes:
// the format's field and the grid column of the same name, before any row
// copies them, so that every row shares the definition.
void giveNumericColumnsEditCode(xfSubfileModelEx& subfile)
{
    for (int i = 0; i < subfile.GetFormatFieldCount(); ++i) {
        xfFieldModel* field = subfile.GetFormatField(i);
        if (!field || field->Def().m_DataType != QLatin1Char('N') || field->Edit().m_editCode == QLatin1String("N"))
            continue;
        field->AddAttribute(std::make_unique<xfAttribute>(kEditCodeAttribute, QStringLiteral("N")));
        xfSubfileRow* columns = subfile.GetTemplateRow();
        for (int c = 0; columns && c < columns->GetCellCount(); ++c) {
            xfSubfileCell* cell = columns->GetCell(c);
            if (cell->m_Name == field->m_Name)
                cell->AddAttribute(std::make_unique<xfAttribute>(kEditCodeAttribute, QStringLiteral("N")));
        }
    }
}

// A column off the grid that received a value acts on it.
void activate(xfFieldModel& column)
{
    column.SetChanged(1);
    column.ApplyCommandActivation();
}

// A numeric value takes the decimal point of the C runtime: the other
// separator becomes the point, unless it occurs more than once (a number
// with thousands separators is kept as it came).
void normaliseDecimalPoint(QString& value, QChar point, QChar other)
{
    const qsizetype first = value.indexOf(other);
    if (first < 0 || value.indexOf(other, first + 1) >= 0)
        return;
    value[first] = point;
}

// The reader of one answer: the document's elements are told apart by their
// level and their parent, and the rows go into a subfile model of the
// reader's own while the document streams by. The caller's format is not
// touched until the whole document came: Apply then builds its formats and
// hands the columns and rows over.
class QueryAnswerReader final : public ZXMLReader
{
public:
    QueryAnswerReader(xfQQueryFile& answer, xfFormatModel* target) : m_answer(answer), m_target(target)
    {
        m_characterEvents = false;
        m_endTagEvents = false;
        m_levels.reserve(16);
        // The C runtime's decimal point and the other separator.
        const char* point = std::localeconv()->decimal_point;
        m_decimalPoint = QLatin1Char(point && *point ? *point : '.');
        m_otherSeparator = m_decimalPoint == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    }

    // The answer's statement came (for the caller's query text field).
    bool m_textSeen = false;

    // Gives the caller's format what the answer brought.
    void Apply();

protected:
    void OnStartElement() override;
    void OnEndElement() override;
    void OnCData() override;

private:
    // What an element is to the reader.
    enum Part : quint8 {
        Skipped, Document, File, Query, Text, Diagnostics, DiagnosticValue, DrillDown, DrillDownValue, Dds,
        ColumnRecord, Records, Record, Value,
        Inside // an element inside a text the reader takes whole
    };
    struct Level
    {
        ZXMLReaderNode* node = nullptr;
        Part part = Skipped;
        int children = 0;     // element children so far
        int index = 0;        // among its parent's element children
        qsizetype cdata = 0;  // CDATA bytes already taken into the text
    };
    static bool takesText(Part part)
    {
        return part == Text || part == DiagnosticValue || part == DrillDownValue || part == Value || part == Inside;
    }

    Part childOf(Level& parent, int index, ZXMLReaderNode& node);
    xfSubfileModelEx* subfile();
    xfSubfileModelEx* subfileIn(xfFormatModel* format) const;
    void startFile(const ZXMLReaderNode& node);
    void startQuery();
    Part startColumns();
    void addColumn(const ZXMLReaderNode& node);
    Part startRecords();
    void startRow();
    void endValue(const Level& level);
    void endDiagnostic(ZXMLReaderNode& node);
    void endDrillDown(ZXMLReaderNode& node);

    xfQQueryFile& m_answer;
    xfFormatModel* m_target;
    // The query formats the answer asks for (as the form it has), built
    // into the caller's format once the answer is whole; until then a
    // format of the reader's own shows what they will be.
    enum Build : quint8 { NoBuild, BuildQuery, BuildFile };
    Build m_build = NoBuild;
    std::unique_ptr<xfFormatModel> m_built;
    // The columns and rows read, and whether the columns replace the
    // subfile's (else the rows follow its rows, under its columns).
    std::unique_ptr<xfSubfileModelEx> m_read;
    bool m_readColumns = false;
    std::vector<Level> m_levels;
    QChar m_decimalPoint;
    QChar m_otherSeparator;

    // The columns being read.
    xfSubfileModelEx* m_columnsOf = nullptr;
    bool m_columnsAreFields = false;
    int m_columnX = 0;
    QStringList m_imageNames, m_imageRules, m_linkNames, m_linkRules, m_hiddenNames;
    bool m_images = false;
    bool m_links = false;

    // The rows being read, and what each column asks of its values,
    // worked out once.
    struct Column
    {
        bool numeric = false;
        bool image = false;
        xfFieldModel* definition = nullptr;
    };
    std::vector<Column> m_columns;
    xfSubfileModelEx* m_rowsOf = nullptr;
    // The record being read: its row once it is added, and its values,
    // gathered until the record ends where the rows hold their values only.
    xfSubfileRow* m_row = nullptr;
    bool m_rowsOfValues = false;
    std::vector<QString> m_values;
    int m_cells = 0;
    int m_recordNumber = 0;
};

xfSubfileModelEx* QueryAnswerReader::subfileIn(xfFormatModel* format) const
{
    return format ? dynamic_cast<xfSubfileModelEx*>(format->FindFormat(m_answer.m_subfileName)) : nullptr;
}

// The subfile the answer's columns and rows will go to, as it is now: the
// caller's, else the one the query formats will bring.
xfSubfileModelEx* QueryAnswerReader::subfile()
{
    if (xfSubfileModelEx* found = subfileIn(m_target))
        return found;
    if (m_build == NoBuild || !m_target)
        return nullptr;
    if (!m_built) {
        m_built = std::make_unique<xfFormatModel>();
        xfBaseModel* unused = nullptr;
        BuildQueryFormats(m_built.get(), true, m_answer.m_subfileName, unused);
    }
    return subfileIn(m_built.get());
}

void QueryAnswerReader::Apply()
{
    if (!m_target)
        return;
    if (m_build != NoBuild) {
        xfBaseModel* unused = nullptr;
        BuildQueryFormats(m_target, true, m_answer.m_subfileName, unused);
    }
    if (m_build == BuildFile) {
        m_target->SetName(QStringLiteral("RQUERYFM"));
        if (xfFormatModel* rows = m_target->FindFormat(m_answer.m_subfileName))
            rows->SetHeight(25);
    }
    xfSubfileModelEx* rows = subfileIn(m_target);
    if (!rows || !m_read)
        return;
    if (!m_readColumns && m_read->GetAllRows().GetSize() > 0) {
        // The rows came under the subfile's own columns: those take what
        // the reader gave their copies.
        giveNumericColumnsEditCode(*rows);
        for (int i = 0; i < rows->GetFormatFieldCount(); ++i) {
            xfFieldModel* column = rows->GetFormatField(i);
            const xfFieldModel* copy = m_read->GetFormatField(i);
            if (column && copy && copy->IsChanged() && column->GetXPos() < 0)
                activate(*column);
        }
    }
    rows->TakeAnswer(*m_read, m_readColumns);
}

void QueryAnswerReader::OnStartElement()
{
    ZXMLReaderNode& node = *GetCurrentNode();
    Part part = Skipped;
    int index = 0;
    if (m_levels.empty()) {
        if (node.GetNameBytes() == "DOCUMENT")
            part = Document;
    } else {
        Level& parent = m_levels.back();
        index = parent.children++;
        part = childOf(parent, index, node);
    }
    m_levels.push_back({&node, part, 0, index, 0});
    // Everything wanted of the attributes was read: none is copied.
    node.DropAttributes();
}

QueryAnswerReader::Part QueryAnswerReader::childOf(Level& parent, int index, ZXMLReaderNode& node)
{
    const QByteArrayView name = node.GetNameBytes();
    switch (parent.part) {
    case Record:
        return index < m_cells ? Value : Skipped;
    case Records:
        if (name != "RECORD")
            return Skipped;
        startRow();
        return Record;
    case Document:
        // Only the document's first element says what it holds.
        if (index != 0)
            return Skipped;
        if (name == "FILE") {
            startFile(node);
            return File;
        }
        if (name == "QUERY") {
            startQuery();
            return Query;
        }
        return Skipped;
    case File:
        if (index == 0 && name == "DDS")
            return Dds;
        if (index == 1 && name == "RECORDS")
            return startRecords();
        return Skipped;
    case Query:
        if (name == "TEXT")
            return Text;
        if (name == "DIAGNOSTICS")
            return Diagnostics;
        if (name == "DDS")
            return Dds;
        if (name == "RECORDS")
            return startRecords();
        if (name == "DRILLDOWN")
            return DrillDown;
        return Skipped;
    case Diagnostics:
        return DiagnosticValue;
    case DrillDown:
        return DrillDownValue;
    case Dds:
        // The first record of the columns only.
        return index == 0 && (name == "RECORD" || name == "FORMAT") ? startColumns() : Skipped;
    case ColumnRecord:
        // Every element of a record whose first is a FIELD is a column.
        if (index == 0)
            m_columnsAreFields = name == "FIELD";
        if (m_columnsAreFields)
            addColumn(node);
        return Skipped;
    case Text:
    case DiagnosticValue:
    case DrillDownValue:
    case Value:
    case Inside:
        return Inside;
    default:
        return Skipped;
    }
}

void QueryAnswerReader::OnEndElement()
{
    if (m_levels.empty())
        return;
    const Level level = m_levels.back();
    m_levels.pop_back();
    ZXMLReaderNode& node = *level.node;
    switch (level.part) {
    case Value:
        endValue(level);
        break;
    case Record:
        if (m_rowsOfValues && m_rowsOf)
            m_rowsOf->AddValueRow(m_recordNumber, m_values.data(), int(m_values.size()));
        m_row = nullptr;
        break;
    case Inside:
        // Its text belongs to the text of the element around it, in place.
        if (!m_levels.empty()) {
            const QByteArrayView bytes = node.GetCharacterBytes();
            m_levels.back().node->AppendCharacters(bytes.data(), int(bytes.size()));
        }
        break;
    case Text:
        m_answer.m_queryText = textOf(node);
        m_textSeen = true;
        break;
    case DiagnosticValue:
        endDiagnostic(node);
        break;
    case DrillDownValue:
        endDrillDown(node);
        break;
    case Records:
        if (m_rowsOf) {
            m_rowsOf->m_allRowsLoaded = 1;
            m_rowsOf->EndValueRows();
        }
        m_rowsOf = nullptr;
        m_rowsOfValues = false;
        m_columns.clear();
        break;
    case ColumnRecord:
        m_columnsOf = nullptr;
        break;
    default:
        break;
    }
}

void QueryAnswerReader::OnCData()
{
    // A CDATA section is text like any other to the elements whose text
    // is taken.
    if (m_levels.empty())
        return;
    Level& level = m_levels.back();
    if (!takesText(level.part))
        return;
    const QByteArray& cdata = level.node->GetCData();
    if (cdata.size() > level.cdata)
        level.node->AppendCharacters(cdata.constData() + level.cdata, int(cdata.size() - level.cdata));
    level.cdata = cdata.size();
}

void QueryAnswerReader::startFile(const ZXMLReaderNode& node)
{
    if (m_answer.m_buildFlag && m_target)
        m_build = BuildFile;
    m_answer.m_library = attributeOf(node, "library");
    m_answer.m_file = attributeOf(node, "file");
    m_answer.m_member = attributeOf(node, "member");
    m_answer.m_format = attributeOf(node, "format");
}

void QueryAnswerReader::startQuery()
{
    if (m_answer.m_buildFlag) {
        if (m_target)
            m_build = BuildQuery;
        return;
    }
    xfBaseModel* textField = nullptr;
    if (m_target)
        BuildQueryFormats(m_target, false, m_answer.m_subfileName, textField);
    m_answer.m_queryTextField = textField;
}

QueryAnswerReader::Part QueryAnswerReader::startColumns()
{
    xfSubfileModelEx* rows = subfile();
    if (!rows)
        return Skipped;
    m_imageNames.clear();
    m_imageRules.clear();
    m_linkNames.clear();
    m_linkRules.clear();
    m_hiddenNames.clear();
    if (auto* dynamic = dynamic_cast<xfDynamicSQLModel*>(rows)) {
        m_imageNames = dynamic->m_imageColumnNames;
        m_imageRules = dynamic->m_imageColumnRules;
        m_linkNames = dynamic->m_linkColumnNames;
        m_linkRules = dynamic->m_linkColumnRules;
        m_hiddenNames = dynamic->m_hiddenColumnNames;
    }
    m_images = !m_imageNames.isEmpty() && m_imageNames.size() == m_imageRules.size();
    m_links = !m_linkNames.isEmpty() && m_linkNames.size() == m_linkRules.size();

    m_read = std::make_unique<xfSubfileModelEx>();
    m_readColumns = true;
    m_columnsOf = m_read.get();
    m_columnsAreFields = false;
    m_columnX = rows->GetX();
    return ColumnRecord;
}

void QueryAnswerReader::addColumn(const ZXMLReaderNode& node)
{
    if (!m_columnsOf)
        return;
    const QString type = attributeOf(node, "t");
    const bool numeric = type == QLatin1String("d") || type == QLatin1String("i");
    const QChar letter = numeric ? QLatin1Char('N') : QLatin1Char('A');
    auto field = std::make_unique<xfFieldModel>(attributeOf(node, "n"), letter);
    const int length = intAttribute(node, "db");
    const QString heading = attributeOf(node, "h");
    if (!heading.isNull())
        field->AddAttribute(ruleAttribute(kHeadingAttribute, heading));
    field->SetTagText(attributeOf(node, "tag"));
    xfFieldDefinition& def = field->DefW();
    def.m_ControlType = 2;
    def.m_Width = length + 1;
    if (m_images) {
        const int at = nameIndex(*field, m_imageNames);
        if (at >= 0) {
            def.m_ControlType = kImageControl;
            def.m_Width = 1;
            field->AddAttribute(ruleAttribute(kImageAttribute, m_imageRules.at(at)));
        }
    }
    if (m_links) {
        const int at = nameIndex(*field, m_linkNames);
        if (at >= 0)
            field->AddAttribute(ruleAttribute(kClickActionAttribute, m_linkRules.at(at)));
    }
    xfFieldDefinition& placed = field->DefW();
    if (nameIndex(*field, m_hiddenNames) >= 0)
        placed.m_Hidden = 1;
    placed.m_DataType = letter;
    placed.m_Length = length;
    placed.m_Decimals = intAttribute(node, "dp");
    placed.m_Height = 1;
    placed.m_XPos = m_columnX;
    m_columnX += placed.m_Width;
    m_columnsOf->AddField(field.release());
}

QueryAnswerReader::Part QueryAnswerReader::startRecords()
{
    xfSubfileModelEx* target = subfile();
    if (!target)
        return Skipped;
    if (!m_read) {
        // Rows without columns of their own take the subfile's: copies,
        // so that the subfile's stay as they are until the answer is whole.
        m_read = std::make_unique<xfSubfileModelEx>();
        for (int i = 0; i < target->GetFormatFieldCount(); ++i)
            if (const xfFieldModel* column = target->GetFormatField(i))
                m_read->AddField(new xfFieldModel(*column));
    }
    xfSubfileModelEx* rows = m_read.get();
    m_rowsOf = rows;
    m_recordNumber = 0;
    m_row = nullptr;
    m_rowsOfValues = false;
    m_cells = 0;
    m_columns.clear();
    auto* dynamic = dynamic_cast<xfDynamicSQLModel*>(target);
    for (int i = 0; i < rows->GetFormatFieldCount(); ++i) {
        Column c;
        c.definition = rows->GetFormatField(i);
        if (c.definition) {
            c.numeric = c.definition->Def().m_DataType == QLatin1Char('N');
            c.image = dynamic && nameIndex(*c.definition, dynamic->m_imageColumnNames) >= 0;
        }
        m_columns.push_back(c);
    }
    return Records;
}

void QueryAnswerReader::startRow()
{
    if (m_recordNumber == 0) {
        giveNumericColumnsEditCode(*m_rowsOf);
        // Rows under columns of the answer's own hold their values only
        // until they are shown; rows under copies of the subfile's columns,
        // which go with this reader, are made at once.
        if (m_readColumns) {
            m_rowsOf->StartValueRows();
            m_rowsOfValues = true;
        }
    }
    ++m_recordNumber;
    if (m_rowsOfValues) {
        m_cells = m_rowsOf->GetTemplateRow()->GetFieldCount();
        m_values.assign(size_t(m_cells), QString());
        return;
    }
    m_row = m_rowsOf->AddRow(m_recordNumber);
    m_cells = m_row ? m_row->GetFieldCount() : 0;
}

void QueryAnswerReader::endValue(const Level& level)
{
    xfFieldModel* cell = m_row ? m_row->GetField(level.index) : nullptr;
    const bool gathered = m_rowsOfValues && level.index >= 0 && size_t(level.index) < m_values.size();
    if (!cell && !gathered)
        return;
    QString value = textOf(*level.node);
    const Column& c = size_t(level.index) < m_columns.size() ? m_columns[size_t(level.index)] : Column();
    if (c.numeric)
        normaliseDecimalPoint(value, m_decimalPoint, m_otherSeparator);
    if (c.image)
        value.replace(QLatin1Char('%'), QLatin1Char('#'));
    if (cell) {
        cell->SetValue(value, true);
        cell->SetChanged(1);
    } else {
        m_values[size_t(level.index)] = value;
    }
    if (c.definition && c.definition->GetXPos() < 0)
        activate(*c.definition);
}

void QueryAnswerReader::endDiagnostic(ZXMLReaderNode& node)
{
    const QByteArrayView name = node.GetNameBytes();
    xfQQueryFile& a = m_answer;
    if (name == "SQLCODE")
        a.m_sqlCode = textOf(node);
    else if (name == "SQLSTATE")
        a.m_sqlState = textOf(node);
    else if (name == "SQLERRMC")
        a.m_sqlErrorTokens = textOf(node);
    else if (name == "SQLMSG")
        a.m_sqlMessage = textOf(node);
    else if (name == "SQLWARN")
        a.m_sqlWarning = textOf(node);
    else if (name == "SQLCPD")
        a.m_sqlCpd = textOf(node);
    else if (name == "SQLCPF")
        a.m_sqlCpf = textOf(node);
    else if (name == "SQLRECCNT")
        a.m_recordCount = int(xfWideToInt(textOf(node)));
}

void QueryAnswerReader::endDrillDown(ZXMLReaderNode& node)
{
    const QByteArrayView name = node.GetNameBytes();
    xfQQueryFile& a = m_answer;
    if (name == "SUM")
        a.m_sum = xfWideToDouble(textOf(node));
    else if (name == "AVG")
        a.m_average = xfWideToDouble(textOf(node));
    else if (name == "MIN")
        a.m_minimum = xfWideToDouble(textOf(node));
    else if (name == "MAX")
        a.m_maximum = xfWideToDouble(textOf(node));
    else if (name == "COUNT")
        a.m_count = int(xfWideToInt(textOf(node)));
    else if (name == "STRING")
        a.m_string = textOf(node);
}

} // namespace

xfQQueryFile::xfQQueryFile() = default;

xfQQueryFile::~xfQQueryFile() = default;

int xfQQueryFile::Load(const QString& path, xfFormatModel* target, int buildFlag, const QString& subfileName)
{
    // The answer's texts go to a copy first: a document that turns out
    // broken leaves every member as it was.
    xfQQueryFile read;
    read.takeTexts(*this);
    read.m_buildFlag = buildFlag;
    read.m_subfileName = subfileName;
    QueryAnswerReader reader(read, target);
    // A handler that failed (out of memory) ends the reading as a broken
    // document does. Either way the target has not been touched.
    if (reader.ParseFile(path) != 0 || reader.IsDone())
        return 0;
    reader.Apply();
    takeTexts(read);
    m_buildFlag = buildFlag;
    m_subfileName = subfileName;
    if (reader.m_textSeen)
        if (auto* field = dynamic_cast<xfFieldModel*>(m_queryTextField))
            field->SetValue(m_queryText, true);
    return 1;
}

void xfQQueryFile::takeTexts(const xfQQueryFile& source)
{
    m_queryTextField = source.m_queryTextField;
    m_library = source.m_library;
    m_file = source.m_file;
    m_member = source.m_member;
    m_format = source.m_format;
    m_queryText = source.m_queryText;
    m_spareText = source.m_spareText;
    m_sqlCode = source.m_sqlCode;
    m_sqlMessage = source.m_sqlMessage;
    m_sqlWarning = source.m_sqlWarning;
    m_sqlErrorTokens = source.m_sqlErrorTokens;
    m_spareText2 = source.m_spareText2;
    m_sqlCpf = source.m_sqlCpf;
    m_sqlCpd = source.m_sqlCpd;
    m_sqlState = source.m_sqlState;
    m_recordCount = source.m_recordCount;
    m_sum = source.m_sum;
    m_average = source.m_average;
    m_minimum = source.m_minimum;
    m_maximum = source.m_maximum;
    m_count = source.m_count;
    m_string = source.m_string;
}
