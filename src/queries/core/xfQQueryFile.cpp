#include "queries/core/xfQQueryFile.h"

#include "host/xfXmlHelpers.h"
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

bool named(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xfXmlStrCmp(node->name, name) == 0;
}

const xmlNode* firstElement(const xmlNode* parent)
{
    for (const xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return n;
    return nullptr;
}

const xmlNode* nextElement(const xmlNode* node)
{
    for (const xmlNode* n = node ? node->next : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return n;
    return nullptr;
}

QString textOf(const xmlNode* node)
{
    return xfXmlNodeGetContentW(node);
}

int intAttribute(const xmlNode* node, const char* name)
{
    return int(xfWideToInt(xfXmlGetPropW(node, name)));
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

} // namespace

xfQQueryFile::xfQQueryFile() = default;

xfQQueryFile::~xfQQueryFile() = default;

int xfQQueryFile::Load(const QString& path, xfFormatModel* target, int buildFlag, const QString& subfileName)
{
    const std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlParseFile(path));
    if (!doc)
        return 0;
    m_buildFlag = buildFlag;
    m_subfileName = subfileName;
    const xmlNode* document = nullptr;
    for (const xmlNode* n = doc->children; n && !document; n = n->next)
        if (named(n, "DOCUMENT"))
            document = n;
    const xmlNode* form = firstElement(document);
    if (named(form, "FILE"))
        readFile(form, target);
    else if (named(form, "QUERY"))
        readQuery(form, target);
    return 1;
}

void xfQQueryFile::readFile(const xmlNode* file, xfFormatModel* target)
{
    if (m_buildFlag && target) {
        xfBaseModel* unused = nullptr;
        BuildQueryFormats(target, true, m_subfileName, unused);
        target->SetName(QStringLiteral("RQUERYFM"));
        if (xfFormatModel* rows = target->FindFormat(m_subfileName))
            rows->SetHeight(25);
    }
    m_library = xfXmlGetPropW(file, "library");
    m_file = xfXmlGetPropW(file, "file");
    m_member = xfXmlGetPropW(file, "member");
    m_format = xfXmlGetPropW(file, "format");
    const xmlNode* dds = firstElement(file);
    if (named(dds, "DDS"))
        readDds(dds, target);
    const xmlNode* records = nextElement(dds);
    if (named(records, "RECORDS"))
        readRecords(records, target);
}

void xfQQueryFile::readQuery(const xmlNode* query, xfFormatModel* target)
{
    xfBaseModel* textField = nullptr;
    if (target)
        BuildQueryFormats(target, m_buildFlag != 0, m_subfileName, textField);
    if (!m_buildFlag)
        m_queryTextField = textField;
    for (const xmlNode* child = firstElement(query); child; child = nextElement(child)) {
        if (named(child, "TEXT")) {
            m_queryText = textOf(child);
            if (auto* field = dynamic_cast<xfFieldModel*>(m_queryTextField))
                field->SetValue(m_queryText, true);
        } else if (named(child, "DIAGNOSTICS")) {
            readDiagnostics(child);
        } else if (named(child, "DDS")) {
            readDds(child, target);
        } else if (named(child, "RECORDS")) {
            readRecords(child, target);
        } else if (named(child, "DRILLDOWN")) {
            readDrillDown(child);
        }
    }
}

void xfQQueryFile::readDiagnostics(const xmlNode* diagnostics)
{
    for (const xmlNode* d = firstElement(diagnostics); d; d = nextElement(d)) {
        if (named(d, "SQLCODE"))
            m_sqlCode = textOf(d);
        else if (named(d, "SQLSTATE"))
            m_sqlState = textOf(d);
        else if (named(d, "SQLERRMC"))
            m_sqlErrorTokens = textOf(d);
        else if (named(d, "SQLMSG"))
            m_sqlMessage = textOf(d);
        else if (named(d, "SQLWARN"))
            m_sqlWarning = textOf(d);
        else if (named(d, "SQLCPD"))
            m_sqlCpd = textOf(d);
        else if (named(d, "SQLCPF"))
            m_sqlCpf = textOf(d);
        else if (named(d, "SQLRECCNT"))
            m_recordCount = int(xfWideToInt(textOf(d)));
    }
}

int xfQQueryFile::readDrillDown(const xmlNode* drillDown)
{
    int count = 0;
    for (const xmlNode* d = firstElement(drillDown); d; d = nextElement(d)) {
        ++count;
        if (named(d, "SUM"))
            m_sum = xfWideToDouble(textOf(d));
        else if (named(d, "AVG"))
            m_average = xfWideToDouble(textOf(d));
        else if (named(d, "MIN"))
            m_minimum = xfWideToDouble(textOf(d));
        else if (named(d, "MAX"))
            m_maximum = xfWideToDouble(textOf(d));
        else if (named(d, "COUNT"))
            m_count = int(xfWideToInt(textOf(d)));
        else if (named(d, "STRING"))
            m_string = textOf(d);
    }
    return count;
}

xfSubfileModelEx* xfQQueryFile::subfileOf(xfFormatModel* target) const
{
    return target ? dynamic_cast<xfSubfileModelEx*>(target->FindFormat(m_subfileName)) : nullptr;
}

int xfQQueryFile::readDds(const xmlNode* dds, xfFormatModel* target)
{
    xfSubfileModelEx* subfile = subfileOf(target);
    if (!subfile)
        return 0;
    const xmlNode* record = firstElement(dds);
    if (!named(record, "RECORD") && !named(record, "FORMAT"))
        return 0;
    QStringList imageNames, imageRules, linkNames, linkRules, hiddenNames;
    if (auto* dynamic = dynamic_cast<xfDynamicSQLModel*>(subfile)) {
        imageNames = dynamic->m_imageColumnNames;
        imageRules = dynamic->m_imageColumnRules;
        linkNames = dynamic->m_linkColumnNames;
        linkRules = dynamic->m_linkColumnRules;
        hiddenNames = dynamic->m_hiddenColumnNames;
    }
    const bool images = !imageNames.isEmpty() && imageNames.size() == imageRules.size();
    const bool links = !linkNames.isEmpty() && linkNames.size() == linkRules.size();

    subfile->DeleteAllRows();
    subfile->DeleteAllMembers();
    int column = subfile->GetX();
    int count = 0;
    const xmlNode* first = firstElement(record);
    if (!named(first, "FIELD"))
        return 0;
    for (const xmlNode* f = first; f; f = nextElement(f)) {
        const QString type = xfXmlGetPropW(f, "t");
        const bool numeric = type == QLatin1String("d") || type == QLatin1String("i");
        const QChar letter = numeric ? QLatin1Char('N') : QLatin1Char('A');
        auto field = std::make_unique<xfFieldModel>(xfXmlGetPropW(f, "n"), letter);
        const int length = intAttribute(f, "db");
        const QString heading = xfXmlGetPropW(f, "h");
        if (!heading.isNull())
            field->AddAttribute(ruleAttribute(kHeadingAttribute, heading));
        field->SetTagText(xfXmlGetPropW(f, "tag"));
        xfFieldDefinition& def = field->DefW();
        def.m_ControlType = 2;
        def.m_Width = length + 1;
        if (images) {
            const int at = nameIndex(*field, imageNames);
            if (at >= 0) {
                def.m_ControlType = kImageControl;
                def.m_Width = 1;
                field->AddAttribute(ruleAttribute(kImageAttribute, imageRules.at(at)));
            }
        }
        if (links) {
            const int at = nameIndex(*field, linkNames);
            if (at >= 0)
                field->AddAttribute(ruleAttribute(kClickActionAttribute, linkRules.at(at)));
        }
        xfFieldDefinition& placed = field->DefW();
        if (nameIndex(*field, hiddenNames) >= 0)
            placed.m_Hidden = 1;
        placed.m_DataType = letter;
        placed.m_Length = length;
        placed.m_Decimals = intAttribute(f, "dp");
        placed.m_Height = 1;
        placed.m_XPos = column;
        column += placed.m_Width;
        subfile->AddField(field.release());
        ++count;
    }
    return count;
}

int xfQQueryFile::readRecords(const xmlNode* records, xfFormatModel* target)
{
    xfSubfileModelEx* subfile = subfileOf(target);
    if (!subfile)
        return 0;
    // The C runtime's decimal point and the other separator.
    const char* point = std::localeconv()->decimal_point;
    const QChar decimalPoint = QLatin1Char(point && *point ? *point : '.');
    const QChar other = decimalPoint == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');

    // What each column asks of its values, worked out once.
    struct Column
    {
        bool numeric = false;
        bool image = false;
        xfFieldModel* definition = nullptr;
    };
    std::vector<Column> columns;
    auto* dynamic = dynamic_cast<xfDynamicSQLModel*>(subfile);
    for (int i = 0; i < subfile->GetFormatFieldCount(); ++i) {
        Column c;
        c.definition = subfile->GetFormatField(i);
        if (c.definition) {
            c.numeric = c.definition->Def().m_DataType == QLatin1Char('N');
            c.image = dynamic && nameIndex(*c.definition, dynamic->m_imageColumnNames) >= 0;
        }
        columns.push_back(c);
    }

    int count = 0;
    int recordNumber = 0;
    for (const xmlNode* r = firstElement(records); r; r = nextElement(r)) {
        ++count;
        if (!named(r, "RECORD"))
            continue;
        if (recordNumber == 0)
            giveNumericColumnsEditCode(*subfile);
        xfSubfileRow* row = subfile->AddRow(++recordNumber);
        if (!row)
            continue;
        const int cells = row->GetFieldCount();
        int i = 0;
        for (const xmlNode* v = firstElement(r); v && i < cells; v = nextElement(v), ++i) {
            xfFieldModel* cell = row->GetField(i);
            if (!cell)
                continue;
            QString value = textOf(v);
            const Column& c = size_t(i) < columns.size() ? columns[size_t(i)] : Column();
            if (c.numeric)
                normaliseDecimalPoint(value, decimalPoint, other);
            if (c.image)
                value.replace(QLatin1Char('%'), QLatin1Char('#'));
            cell->SetValue(value, true);
            cell->SetChanged(1);
            if (c.definition && c.definition->GetXPos() < 0) {
                c.definition->SetChanged(1);
                c.definition->ApplyCommandActivation();
            }
        }
    }
    subfile->m_allRowsLoaded = 1;
    return count;
}
