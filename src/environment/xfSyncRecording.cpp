// Recording a synchronisation between two host displays, and its document:
// QVDOC / QVHEAD / SYNC with the displays, the keys, the format lists and
// one FLD element per synchronised field.
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfSyncRecording.h"

#include "host/xfXmlHelpers.h"

#include <QSaveFile>

#include <libxml/tree.h>

#include <memory>

namespace {

// Ends every item with ";" instead of putting it between items: "A" and "B" give "A;B;", and an
// empty list gives empty text. splitAtSemicolons relies on that closing ";".
QString joinedWithSemicolons(const QStringList& list)
{
    QString text;
    for (const QString& item : list)
        text += item + QLatin1Char(';');
    return text;
}

QStringList splitAtSemicolons(const QString& text)
{
    // "A;B;" splits into "A", "B" and an empty rest, which is dropped. Empty text splits into one
    // empty item, so the list is never empty before removeLast and an empty list comes back as an
    // empty list.
    QStringList items = text.split(QLatin1Char(';'));
    // The text after the last ";" is no entry.
    items.removeLast();
    return items;
}

bool isElement(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xfXmlStrCmp(node->name, name) == 0;
}

// The search starts at the given node itself and goes on through its siblings, so callers pass a
// parent's first child. Text nodes, such as the layout's line breaks, are skipped.
const xmlNode* firstElement(const xmlNode* node)
{
    for (; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE)
            return node;
    return nullptr;
}

const xmlNode* childNamed(const xmlNode* parent, const char* name)
{
    for (const xmlNode* child = parent ? parent->children : nullptr; child; child = child->next)
        if (isElement(child, name))
            return child;
    return nullptr;
}

// The element's own text: its text children, not its descendants'.
QString ownText(const xmlNode* node)
{
    QString text;
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next)
        if (xfXmlIsTextNode(child))
            text += xfXmlGetTextW(child);
    return text;
}

// Tells a missing attribute from one that is present but empty, which the attribute's text alone
// might not show.
bool hasProp(const xmlNode* node, const char* name)
{
    return xmlHasProp(const_cast<xmlNode*>(node), reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

} // namespace

// Stores the name, displays, keys, formats and fields only. The group key, job key, last step and
// value parts are not written, so a record read back has them at their defaults. Empty bytes mean
// failure.
QByteArray xfWriteSyncDocument(const xfSyncInfo& record)
{
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlNewDocument());
    if (!doc)
        return {};
    xmlNodePtr root = xfXmlNewDocNode(doc.get(), nullptr, "QVDOC", nullptr);
    xmlDocSetRootElement(doc.get(), root);
    xmlNodePtr head = xfXmlNewChild(root, nullptr, "QVHEAD", QString());
    xmlNodePtr sync = xfXmlNewTextChild(head, nullptr, "SYNC", record.m_name);
    xfXmlNewTextChild(sync, nullptr, "DATAVIDEO", record.m_dataDisplay);
    xfXmlNewTextChild(sync, nullptr, "SYNCVIDEO", record.m_screen);
    xfXmlNewTextChild(sync, nullptr, "PRE", QString::number(record.m_beforeKey));
    xfXmlNewTextChild(sync, nullptr, "POST", QString::number(record.m_afterKey));
    xfXmlNewTextChild(sync, nullptr, "DATAFMTS", joinedWithSemicolons(record.m_dataFormats));
    xfXmlNewTextChild(sync, nullptr, "SYNCFMTS", joinedWithSemicolons(record.m_syncFormats));
    xmlNodePtr fields = xfXmlNewChild(sync, nullptr, "SYNCFILEDS", QString());
    // The elements are numbered from 0 as FLD0, FLD1 and so on, and their source fields as FLDS0,
    // FLDS1, starting again for each field. The reader ignores the numbers and goes by document
    // order and the "O" attribute.
    int n = 0;
    for (const xfSyncDataField& field : record.m_dataFields) {
        xmlNodePtr element = xfXmlNewChild(fields, nullptr, QStringLiteral("FLD%1").arg(n++).toLatin1().constData(),
                                           QString());
        xfXmlSetPropW(element, "O", field.m_fieldName);
        xfXmlSetPropW(element, "FD", field.m_dataRecordName);
        xfXmlSetPropW(element, "FS", field.m_recordName);
        int m = 0;
        for (const QString& value : field.m_sourceFields) {
            xmlNodePtr sub = xfXmlNewChild(element, nullptr,
                                           QStringLiteral("FLDS%1").arg(m++).toLatin1().constData(), QString());
            xfXmlSetPropW(sub, "O", value);
        }
    }
    QByteArray bytes;
    if (xfXmlDocumentToBuffer(doc.get(), bytes) <= 0)
        return {};
    return bytes;
}

std::unique_ptr<xfSyncInfo> xfParseSyncDocument(const QByteArray& text)
{
    if (text.isNull() || text.isEmpty())
        return nullptr;
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlParseMemory(text.constData(), text.size()));
    if (!doc)
        return nullptr;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!isElement(root, "QVDOC"))
        return nullptr;
    const xmlNode* head = childNamed(root, "QVHEAD");
    // Only the first element under QVHEAD is considered. If there is none the answer is null; if
    // it has another name than SYNC, the answer is a record with default values, so a caller
    // cannot take a non-null result as proof of a SYNC element.
    const xmlNode* sync = head ? firstElement(head->children) : nullptr;
    if (!sync)
        return nullptr;
    auto record = std::make_unique<xfSyncInfo>();
    if (!isElement(sync, "SYNC"))
        return record;
    // The name is the element's own text. A document written without one
    // holds only the layout's blank lines between the child elements there,
    // which are no name.
    record->m_name = ownText(sync);
    if (record->m_name.trimmed().isEmpty())
        record->m_name.clear();
    // Children may come in any order and unknown ones are ignored. A repeated display or key
    // element overwrites the earlier one, while repeated format lists and field groups add up.
    for (const xmlNode* child = sync->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        const QString value = ownText(child);
        if (isElement(child, "DATAVIDEO")) {
            record->m_dataDisplay = value;
        } else if (isElement(child, "SYNCVIDEO")) {
            record->m_screen = value;
        } else if (isElement(child, "PRE")) {
            // A missing element leaves the key at -1, the value for none, whereas toInt turns text
            // that is no number into 0.
            record->m_beforeKey = value.trimmed().toInt();
        } else if (isElement(child, "POST")) {
            record->m_afterKey = value.trimmed().toInt();
        } else if (isElement(child, "DATAFMTS")) {
            record->m_dataFormats += splitAtSemicolons(value);
        } else if (isElement(child, "SYNCFMTS")) {
            record->m_syncFormats += splitAtSemicolons(value);
        } else if (isElement(child, "SYNCFILEDS")) {
            for (const xmlNode* f = child->children; f; f = f->next) {
                if (f->type != XML_ELEMENT_NODE || !hasProp(f, "O"))
                    continue;
                xfSyncDataField field;
                field.m_fieldName = xfXmlGetPropW(f, "O");
                field.m_dataRecordName = xfXmlGetPropW(f, "FD");
                field.m_recordName = xfXmlGetPropW(f, "FS");
                for (const xmlNode* v = f->children; v; v = v->next)
                    if (v->type == XML_ELEMENT_NODE && hasProp(v, "O"))
                        field.m_sourceFields << xfXmlGetPropW(v, "O");
                record->m_dataFields.push_back(std::move(field));
            }
        }
    }
    return record;
}

void xfStartSyncRecording(xf400EnvironmentControl& env)
{
    xfResetSyncRecording(env);
    env.m_syncRecording = 1;
}

// Puts a new record in place instead of clearing the old one, so anyone still sharing the old
// record keeps it unchanged.
void xfResetSyncRecording(xf400EnvironmentControl& env)
{
    env.m_syncRecording = 0;
    env.m_currentSync = std::make_shared<xfSyncInfo>();
}

void xfRecordSyncStep(xf400EnvironmentControl& env, const QStringList& dataFormats, const QStringList& syncFormats,
                      const QString& dataDisplay, const QString& fieldFD, const QString& fieldO,
                      const QString& fieldFS, const QStringList& values, const QString& syncDisplay,
                      const QString& text, int number)
{
    // A step outside a recording also throws away the current record, including one kept after
    // xfSaveSyncDocument.
    if (!env.m_syncRecording) {
        xfResetSyncRecording(env);
        return;
    }
    // Register sync may have left no record yet: the first step makes it.
    if (!env.m_currentSync)
        env.m_currentSync = std::make_shared<xfSyncInfo>();
    xfSyncInfo& record = *env.m_currentSync;
    // One recording covers one pair of displays, fixed by its first step. After a step from A to
    // B, a step from A to C ends the recording and drops both, and later steps are ignored until
    // xfStartSyncRecording runs again.
    if ((!record.m_dataDisplay.isEmpty() && record.m_dataDisplay != dataDisplay)
        || (!record.m_screen.isEmpty() && record.m_screen != syncDisplay)) {
        // This may free the object that `record` refers to, so nothing may use it after this call.
        xfResetSyncRecording(env);
        return;
    }
    // Has to be read before the display is assigned below. Only the first step adds its format
    // lists; later steps add their field alone.
    const bool first = record.m_dataDisplay.isEmpty();
    record.m_dataDisplay = dataDisplay;
    record.m_screen = syncDisplay;
    record.m_stepText = text;
    record.m_stepNumber = number;
    xfSyncDataField field;
    field.m_fieldName = fieldO;
    field.m_recordName = fieldFS;
    field.m_dataRecordName = fieldFD;
    field.m_sourceFields = values;
    record.m_dataFields.push_back(std::move(field));
    if (first) {
        record.m_dataFormats += dataFormats;
        record.m_syncFormats += syncFormats;
    }
}

// Recording stops even when saving fails, but the current record stays in the environment. A
// record without both displays has no completed step and is not saved.
bool xfSaveSyncDocument(xf400EnvironmentControl& env, const QString& path)
{
    env.m_syncRecording = 0;
    if (!env.m_currentSync || env.m_currentSync->m_dataDisplay.isEmpty() || env.m_currentSync->m_screen.isEmpty())
        return false;
    const QByteArray document = xfWriteSyncDocument(*env.m_currentSync);
    if (document.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Writes up to the first NUL byte, or all bytes if there is none. The result of the write is
    // not needed here, since QSaveFile remembers a write error and commit then returns false;
    // until commit succeeds, a file already at the path keeps its old content.
    file.write(document.constData(), qstrnlen(document.constData(), document.size()));
    return file.commit();
}
