/*
 * Turns the answer about one document link into records that can be read by field name.
 * ParseAnswer decodes the file and passes its data element to ReadLinks, which picks a record or
 * scalar member by the name of each child. The text records share one table-driven loader in
 * CLinkRecord, while the stored paths have a loader of their own because they also keep presence
 * and existence bits. All loaders walk their input with forEachChild, so its idea of a child
 * decides what a result of 1 means. Apart from the two path masks nothing is cleared before
 * reading, so a second answer read into the same object mixes with the first.
 */
#include "attachments/core/CLinksResponse.h"

#include "host/xfQuovane400Response.h"
#include "host/xfXmlHelpers.h"

#include <cstring>

namespace {

const char* const kLinksNames[] = {"XPALNK", "XKEYUN", "XLIVME", "XCLSDO", "XDSLNK", "XDATEI", "XDATEU",
                                   "XTIMEI", "XTIMEU", "XUSERI", "XUSERU", "XFIRAU", "XDRTAU", "XSTADI",
                                   "XDSMDI", "XCODDC", "XKWDL1", "XKWDL2", "XKWDL3", "XDSDLK", "XLKPVT",
                                   "XLKUPD", "XLKORR", "XLKRPD", "XCLSMO"};
const char* const kDocClassNames[] = {"XCLSDO", "XCLSDS", "XP1LNK", "XP2LNK", "XM1LNK", "XBLPDF", "XRVPDF",
                                      "XBLZIP", "XUTEN1", "XUTEN2", "XUTEN3", "XUTEN4", "XUTEN5", "XLICD1",
                                      "XLICD2", "XLICD3", "XLICD4", "XLICD5", "XLICD6", "XLICD7", "XLICD8",
                                      "XP3LNK", "XMVFS1", "XMVFS2", "XMVFS3", "XSSFP7", "XSSFPO"};
const char* const kAuthNames[] = {"XLKDCR", "XLKDUP", "XLKDNR", "XLKDDE", "XLKDDS",
                                  "XLKDAU", "XLKDRA", "XLKMFA", "XLKAFI", "XLKAFO"};
const char* const kParamsNames[] = {"XKEYUN", "XSSSTP", "XSSSST", "XLKSCS", "XSSSEF", "XSSIFD", "ASSMAN",
                                    "BSSMAN", "CSSMAN", "XSSCNM", "XSSCL1", "XSSCL2", "XSSCL3", "XSSCL4",
                                    "XUSERI", "XDATEI", "XTIMEI", "XUSERU", "XDATEU", "XTIMEU"};
// The position in this table is the bit number in both masks, so the order is part of the
// contract: PUBLIC_PDF_PATH at index 2 owns bit 4. The table is sized by kKinds, and a name too
// few would leave a null entry that Load passes to the comparison.
const char* const kPathNames[CLinkPaths::kKinds] = {
    "ORIGINAL_PATH",
    "ORIGINAL_LASTREV_PATH",
    "PUBLIC_PDF_PATH",
    "PUBLIC_PDF_LASTREV_PATH",
    "PUBLIC_SIGNED_PDF_PATH",
    "PUBLIC_SIGNED_PDF_LASTREV_PATH",
    "PUBLIC_SIGNED_PDF_DETACH_PATH",
    "PUBLIC_SIGNED_PDF_TIMESTAMP_PATH",
    "PUBLIC_SIGNED_PATH",
    "PUBLIC_SIGNED_LASTREV_PATH",
    "PUBLIC_SIGNED_DETACH_PATH",
    "PUBLIC_SIGNED_TIMESTAMP_PATH",
    "ORIGINAL_SIGNED_PATH",
    "ORIGINAL_SIGNED_DETACH_PATH",
    "ORIGINAL_SIGNED_TIMESTAMP_PATH",
    "ORIGINAL_SIGNED_FROM_PDF_PATH",
    "ORIGINAL_SIGNED_FROM_PDF_DETACH_PATH",
    "ORIGINAL_SIGNED_FROM_PDF_TIMESTAMP_PATH",
    "PUBLIC_SIGNED_FOR_ARCHIVE_PATH",
};

// The parameter is a reference to the array, so sizeof sees the whole table; passed as a pointer,
// it would give the size of the pointer instead.
constexpr int countOf(const auto& names)
{
    return int(sizeof(names) / sizeof(names[0]));
}

// Text nodes of blanks, tabs and line ends only are layout, not children.
bool isLayout(const xmlNode* node)
{
    if (node->type != XML_TEXT_NODE)
        return false;
    // A text node with null or empty content runs through no character and so counts as layout.
    for (const xmlChar* c = node->content; c && *c; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
            return false;
    return true;
}

// The children that count, in document order.
template <typename Visit>
int forEachChild(const xmlNode* element, Visit visit)
{
    int count = 0;
    // A null element has no children and gives 0. The next pointer is read after the visit, so a
    // visitor must not unlink or free the node it is given.
    for (const xmlNode* child = element ? element->children : nullptr; child; child = child->next) {
        if (isLayout(child))
            continue;
        ++count;
        visit(child);
    }
    return count;
}

bool isElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xfXmlStrCmp(node->name, name) == 0;
}

} // namespace

// The name table is kept by pointer and must outlive the record, which the static tables above do.
// Names and values are paired by index, so the value count is fixed here to the table's length.
CLinkRecord::CLinkRecord(const char* const* names, int count) : m_names(names), m_values(size_t(count)) {}

CLinkRecord::~CLinkRecord() = default;

int CLinkRecord::Load(const xmlNode* element)
{
    // A comment or stray text sets no field but is still counted, so an element holding only a
    // comment gives 1 with every field unchanged.
    const int count = forEachChild(element, [this](const xmlNode* child) {
        if (child->type != XML_ELEMENT_NODE)
            return;
        for (size_t i = 0; i < m_values.size(); ++i)
            if (xfXmlStrCmp(child->name, m_names[i]) == 0)
                m_values[i] = xfXmlNodeGetContentW(child);
    });
    return count > 0 ? 1 : 0;
}

// A field the answer left out and a name missing from the table both come back empty; the caller
// can't tell them apart.
QString CLinkRecord::Value(const char* name) const
{
    for (size_t i = 0; i < m_values.size(); ++i)
        if (std::strcmp(m_names[i], name) == 0)
            return m_values[i];
    return QString();
}

CLinks::CLinks() : CLinkRecord(kLinksNames, countOf(kLinksNames)) {}
CLinkDocClass::CLinkDocClass() : CLinkRecord(kDocClassNames, countOf(kDocClassNames)) {}
CLinkAuth::CLinkAuth() : CLinkRecord(kAuthNames, countOf(kAuthNames)) {}
CLinkParams::CLinkParams() : CLinkRecord(kParamsNames, countOf(kParamsNames)) {}

const char* CLinkPaths::KindName(int index)
{
    return index >= 0 && index < kKinds ? kPathNames[index] : nullptr;
}

int CLinkPaths::Load(const xmlNode* element)
{
    // Only the masks restart. A path from an earlier load keeps its text while its bit is gone, so
    // test the mask before using a path.
    m_presentMask = 0;
    m_existsMask = 0;
    const int count = forEachChild(element, [this](const xmlNode* child) {
        if (child->type != XML_ELEMENT_NODE)
            return;
        for (int i = 0; i < kKinds; ++i) {
            if (xfXmlStrCmp(child->name, kPathNames[i]) != 0)
                continue;
            m_paths[i] = xfXmlNodeGetContentW(child);
            m_presentMask |= 1u << i;
            if (xfXmlGetPropW(child, "file_exist") == QLatin1String("Y"))
                m_existsMask |= 1u << i;
        }
    });
    return count > 0 ? 1 : 0;
}

CLinksResponse::CLinksResponse() = default;

CLinksResponse::~CLinksResponse() = default;

int CLinksResponse::ParseAnswer(const QString& answerFile)
{
    xfQuovane400Response answer;
    const int action = answer.DecodeHostResponse(answerFile);
    if (action != xfActionProceed)
        return action;
    return answer.m_dataElement ? ReadLinks(answer.m_dataElement) : 0;
}

int CLinksResponse::ReadLinks(const xmlNode* data)
{
    // Unknown children are counted too, so 1 does not prove that any record was filled.
    const int count = forEachChild(data, [this](const xmlNode* child) {
        if (isElement(child, "LINKS")) {
            m_links.Load(child);
        } else if (isElement(child, "LINKDOCCLASS")) {
            m_docClass.Load(child);
        } else if (isElement(child, "LINKPATHS")) {
            m_paths.Load(child);
        } else if (isElement(child, "LINKPARAMS")) {
            // Every child that counts is one record, whatever its name.
            forEachChild(child, [this](const xmlNode* record) {
                // The record is appended even when none of its fields matched, which keeps
                // m_params at one entry for each counted child.
                auto params = std::make_unique<CLinkParams>();
                params->Load(record);
                m_params.push_back(std::move(params));
            });
        } else if (isElement(child, "LINKAUTH")) {
            m_auth.Load(child);
        } else if (isElement(child, "REQUESTEDPATH")) {
            m_requestedPath = xfXmlNodeGetContentW(child);
        } else if (isElement(child, "PUBLICPATH")) {
            m_publicPath = xfXmlNodeGetContentW(child);
        } else if (isElement(child, "PUBLICEXIST")) {
            m_publicExists = xfXmlNodeGetContentW(child) == QLatin1String("1") ? 1 : 0;
        } else if (isElement(child, "ISPUBLICPATH")) {
            m_isPublicPath = xfXmlNodeGetContentW(child) == QLatin1String("1") ? 1 : 0;
        }
    });
    return count > 0 ? 1 : 0;
}
