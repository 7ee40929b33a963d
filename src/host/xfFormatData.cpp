// The tree decoder's loading of the format data of an answer: one format
// element of QVFMTS into a format model, its fields and its subfile rows.

#include "host/xfFormatDataRules.h"
#include "host/xfQuovane400Response.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"

#include <cstring>
#include <memory>

using namespace xfFormatDataRules;

namespace {

QString elementName(const xmlNode* element)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(element->name));
}

// Compares only the end of the name, because the row's special elements carry the format's name in
// front: "ABCRRN" matches "RRN". A name shorter than the suffix does not match.
bool endsWith(const xmlNode* element, const char* suffix)
{
    const char* name = reinterpret_cast<const char*>(element->name);
    if (!name)
        return false;
    const size_t n = std::strlen(name);
    const size_t s = std::strlen(suffix);
    return n >= s && std::strcmp(name + n - s, suffix) == 0;
}

// The element's content as 8-bit characters (indicator texts).
QByteArray latin1Content(const xmlNode* element)
{
    return xfResponseElementText(element).toLatin1();
}

// The element's content as bytes (Base64 of a large object).
QByteArray rawContent(const xmlNode* element)
{
    xmlChar* content = xmlNodeGetContent(element);
    if (!content)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return bytes.trimmed();
}

// The field element's attributes and text; its raw content only when asked
// (a cell's raw content matters only for a large object).
FieldElement readFieldElement(const xmlNode* element, bool withRaw = true)
{
    FieldElement f;
    // Both names start as the element name, and GetFieldAttributes overwrites them only where the
    // attribute exists, so an element without "O" is looked up by its own name.
    f.o = f.e = elementName(element);
    QString encoding;
    xfQuovane400Response::GetFieldAttributes(element, f.o, f.e, f.m, f.b, f.name, encoding);
    f.text = xfResponseElementText(element);
    if (withRaw)
        f.raw = rawContent(element);
    return f;
}

// The name a field element gives its cell as the parser's bytes: a plain "O"
// attribute, else the element name; an "O" with entity parts falls back to
// the decoded text.
QByteArray cellName(const xmlNode* element, const QString& o)
{
    for (const xmlAttr* a = element->properties; a; a = a->next) {
        if (!a->name || std::strcmp(reinterpret_cast<const char*>(a->name), "O") != 0)
            continue;
        const xmlNode* value = a->children;
        // fromRawData does not copy: the array points into the XML tree and is good only while the
        // tree stays unchanged. This saves a conversion for each cell, and DecodeFormatData uses
        // the name directly for the lookup.
        if (value && value->type == XML_TEXT_NODE && !value->next && value->content)
            return QByteArray::fromRawData(reinterpret_cast<const char*>(value->content),
                                           qsizetype(std::strlen(reinterpret_cast<const char*>(value->content))));
        return o.toUtf8();
    }
    return QByteArray::fromRawData(reinterpret_cast<const char*>(element->name),
                                   qsizetype(std::strlen(reinterpret_cast<const char*>(element->name))));
}

} // namespace

void xfQuovane400Response::GetFieldAttributes(const xmlNode* element, QString& o, QString& e, QString& m, int& b,
                                              QString& name, QString& encoding)
{
    if (!element)
        return;
    struct Slot { const char* attribute; QString* value; };
    const Slot attributes[] = {{"O", &o}, {"E", &e}, {"M", &m}, {"name", &name}, {"encoding", &encoding}};
    // Absent attributes leave the caller's values alone, so callers must set their defaults first.
    // An attribute that is present but empty does overwrite the default.
    for (const Slot& slot : attributes)
        if (xmlHasProp(element, reinterpret_cast<const xmlChar*>(slot.attribute)))
            *slot.value = xfXmlGetPropW(element, slot.attribute);
    if (xmlHasProp(element, reinterpret_cast<const xmlChar*>("B")))
        b = xfResponseDecimal(xfXmlGetPropW(element, "B"));
}

xmlNodePtr xfQuovane400Response::DecodeSpecialFields(const xmlNode* row, int& recordNumber, QByteArray& indicators,
                                                     QChar& changeMark)
{
    if (!row)
        return nullptr;
    // Reads the elements in front of a row's fields and returns the first field. Values that do
    // not occur keep what the caller put in. In a row with ABCRRN, ABCIND99, ABCREADC and then
    // FLD1, the first two are stored, the third gives the change mark and FLD1 is returned.
    for (xmlNodePtr child = row->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (endsWith(child, "RRN")) {
            recordNumber = xfResponseDecimal(xfResponseElementText(child));
        } else if (endsWith(child, "D99")) {
            indicators = latin1Content(child);
        } else if (endsWith(child, "ADC")) {
            const QString text = xfResponseElementText(child);
            if (!text.isEmpty())
                changeMark = text.at(0);
            // The change mark closes the header, so the next element is a field whatever its name
            // ends in. Text nodes between the elements are skipped, and null means that the row
            // has no fields.
            child = child->next;
            while (child && child->type != XML_ELEMENT_NODE)
                child = child->next;
            return child;
        } else {
            // The header ends at the first field, even without a change mark.
            return child;
        }
    }
    return nullptr;
}

int xfQuovane400Response::DecodeFormatData(xmlNodePtr formatElement, xfFormatModel* model)
{
    if (!formatElement || !model)
        return 0;
    xfFormatModel& format = *model;
    ResetSubfileValues(format, false);
    auto* subfile = dynamic_cast<xfSubfileModel*>(model);
    std::unique_ptr<RowFinder> rows;
    CellIndex cells;
    if (subfile)
        rows = std::make_unique<RowFinder>(*subfile);

    int handled = 0;
    for (xmlNodePtr child = formatElement->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        const char* name = reinterpret_cast<const char*>(child->name);

        // A. A subfile row.
        if (name && std::strcmp(name, "QVROW") == 0) {
            // Rows for a format that is not a subfile are passed over and not counted.
            if (!subfile)
                continue;
            ++handled;
            int recordNumber = 1;
            QByteArray indicators;
            QChar changeMark = QLatin1Char(' ');
            xmlNodePtr field = DecodeSpecialFields(child, recordNumber, indicators, changeMark);
            // Record 1 starts the subfile afresh: all existing rows go, and the finder must forget
            // them at once so that no lookup relies on deleted rows. Rows with other numbers are
            // updated or added. A row without a record number keeps the default 1 and so clears
            // the subfile too.
            if (recordNumber == 1) {
                subfile->DeleteAllRows();
                rows->Forget();
            }
            xfSubfileRow* row = rows->Find(recordNumber);
            // The loop ends only with a row found, so the code below uses it without a test.
            while (!row) {
                subfile->AddRow(recordNumber);
                row = rows->Find(recordNumber);
            }
            row->m_indicators.LoadIndicators(indicators, true);
            row->m_status = changeMark;
            row->m_recordNumber = recordNumber;
            // Ends as the number of the last row in document order, not the highest one. The
            // display request sends this paging value back as SFLLASTRSNT when rolling.
            format.SetPagingValue(xfFormatModel::SflLastRecordSent, recordNumber);
            for (; field; field = field->next) {
                if (field->type != XML_ELEMENT_NODE)
                    continue;
                FieldElement element = readFieldElement(field, false);
                xfFieldModel* cell = cells.Find(*row, cellName(field, element.o));
                if (!cell)
                    continue;
                cells.Activate(*cell);
                // The raw content was left out when the element was read and is fetched only here,
                // which spares the second read for ordinary cells. It must be in place before
                // LoadCell takes the element over.
                if (cell->GetControlType() == LargeObject)
                    element.raw = rawContent(field);
                LoadCell(format, *cell, std::move(element), false);
            }
            continue;
        }

        FieldElement element = readFieldElement(child);
        // B. A field of the format.
        xfBaseModel* found = format.FindField(element.o, false);
        // The order of the lookups decides when names coincide: the format's own field, then a
        // secondary field, then the indicators, and the special values last. A field named like a
        // special value therefore receives the text itself.
        if (!found)
            found = format.FindSecondaryField(element.o);
        if (auto* field = dynamic_cast<xfFieldModel*>(found)) {
            ++handled;
            LoadField(format, *field, element, false, m_messages);
            continue;
        }
        // C. The indicators.
        if (IsIndicatorField(format, element.o)) {
            ++handled;
            LoadFormatIndicators(format, latin1Content(child));
            continue;
        }
        // D to G. Special values.
        if (ApplySpecialValue(format, element.o, element.text, false, true))
            ++handled;
    }
    return handled;
}
