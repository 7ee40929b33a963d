/*
 * Reads a print-box list document into entries, chooses the link an entry is fetched through, and
 * builds the host command that writes a list together with the IFS path it is read from. Command
 * and path both end in the job key followed by "prtr.xml", so they have to be built from the same
 * key. Reading appends to the caller's list and returns that list's whole size, not the number
 * just added.
 */
#include "attachments/core/xfPrintBox.h"

#include "environment/xfGatewayNames.h"
#include "host/xfXmlHelpers.h"

#include <libxml/parser.h>

namespace {

bool isBlankText(xmlNodePtr n)
{
    return n->type == XML_TEXT_NODE && xmlIsBlankNode(n);
}

xmlNodePtr skipBlank(xmlNodePtr n)
{
    while (n && isBlankText(n))
        n = n->next;
    return n;
}

// The text of the first child that is not blank; a text of blanks only
// counts as none.
QString firstText(xmlNodePtr element)
{
    for (xmlNodePtr c = element->children; c; c = c->next) {
        if (isBlankText(c))
            continue;
        xmlChar* content = xmlNodeGetContent(c);
        QString text = QString::fromUtf8(reinterpret_cast<const char*>(content ? content : BAD_CAST ""));
        xmlFree(content);
        return text.trimmed().isEmpty() ? QString() : text;
    }
    return {};
}

QString* fieldOf(xfPrintBox& e, const xmlChar* name)
{
    // Pairs a tag with a pointer to member, so a further column needs one more row here. The
    // comparison is case-sensitive, and a tag without a row gives null, which the reader passes
    // over.
    const struct
    {
        const char* tag;
        QString xfPrintBox::*field;
    } fields[] = {{"DSXPRTXT", &xfPrintBox::m_description}, {"DSXUSRDT", &xfPrintBox::m_name},
                  {"DSXPDATA", &xfPrintBox::m_date},        {"DSXPTIME", &xfPrintBox::m_time},
                  {"DSXSPLNB", &xfPrintBox::m_spoolNumber}, {"DSXJOBNA", &xfPrintBox::m_jobName},
                  {"DSXJOBNU", &xfPrintBox::m_jobNumber},   {"DSXPSTAT", &xfPrintBox::m_status},
                  {"DSXPIMG1", &xfPrintBox::m_image1},      {"DSXPIMG2", &xfPrintBox::m_image2}};
    for (const auto& f : fields)
        if (xmlStrcmp(name, BAD_CAST f.tag) == 0)
            return &(e.*f.field);
    return nullptr;
}

} // namespace

int xfReadPrintBoxList(const QByteArray& document, xfPrintBoxList& list)
{
    // NONET keeps the parser off the network; the other two flags silence its messages, so a
    // broken document shows up as a null `doc`.
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(
        xmlReadMemory(document.constData(), int(document.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc)
        return int(list.size());
    xmlNodePtr root = nullptr;
    for (xmlNodePtr n = doc->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "QVDOC") == 0) {
            root = n;
            break;
        }
    if (!root)
        return int(list.size());
    xmlNodePtr first = skipBlank(root->children);
    if (!first || first->type != XML_ELEMENT_NODE || xmlStrcmp(first->name, BAD_CAST "PRINT") != 0)
        return int(list.size());
    for (xmlNodePtr n = first; n; n = skipBlank(n->next)) {
        auto entry = std::make_unique<xfPrintBox>();
        for (xmlNodePtr c = n->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                if (QString* field = fieldOf(*entry, c->name))
                    *field = firstText(c);
        list.push_back(std::move(entry));
    }
    return int(list.size());
}

QString xfChoosePrintBoxLink(const xfPrintBox& entry)
{
    if (entry.m_image1.contains(QLatin1String("*PDF")))
        return entry.m_image1;
    if (entry.m_image2.contains(QLatin1String("*PDF")))
        return entry.m_image2;
    // With "/a/1.tif" first and an empty second link this gives "/a/1.tif"; with "/a/2.tif" as the
    // second it gives that one.
    return entry.m_image2.isEmpty() ? entry.m_image1 : entry.m_image2;
}

QString xfPrintBoxListCommand(const QString& user, const QString& jobKey)
{
    const QString name = user.trimmed().toUpper();
    if (!xfIsValidIbmiName(name))
        return {};
    QString key = jobKey;
    // A quote inside a CL literal is written twice; a single one would end the parameter early.
    key.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("CALL PGM(QVGPRTR) PARM('*LOCAL' '%1' '%2prtr.xml')").arg(name, key);
}

QString xfPrintBoxListPath(const QString& jobKey)
{
    return QStringLiteral("/quovane400/temp/%1prtr.xml").arg(jobKey);
}
