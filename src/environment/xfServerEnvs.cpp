/*
 * Loads the list of information systems from a cached XML file and, when there is no choice to
 * make, selects the system itself. Load fetches and parses only while the list is empty; each ENV
 * element fills one entry, which decides for itself whether it is kept.
 */
#include "environment/xfServerEnvs.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfHostListXml.h"

using namespace xfHostListXml;

bool xfServerEnv::LoadFromNode(const _xmlNode* element)
{
    const xmlNode* first = FirstNonBlankChild(element);
    if (xfXmlIsTextNode(first)) {
        QString code = xfXmlGetTextW(first);
        // Blanks go before the cut, so they do not use up the ten places: "AB CD EFGHIJKL" becomes
        // "ABCDEFGHIJ".
        code.remove(QLatin1Char(' '));
        m_code = code.left(10);
    }
    const QString text = xfXmlGetPropW(element, "TEXT");
    if (!text.isNull())
        m_text = text;
    return m_code != QLatin1String("ERROR");
}

void xfServerEnvs::FormatLocalPathName(QString& path, const QString& library)
{
    path = xfFormatHostListPath(QStringLiteral("serverenv.xml"), library);
}

int xfServerEnvs::Load(const xfHostListFetch& fetch, const QString& library)
{
    if (!m_entries.empty())
        return 1;
    FormatLocalPathName(m_cachePath, library);
    if (m_cachePath.isEmpty())
        return 0;
    xfFetchHostList(m_cachePath, fetch);
    return LoadXmlFile(m_cachePath);
}

int xfServerEnvs::LoadXmlFile(const QString& path)
{
    DocPtr doc(xfXmlParseFile(path));
    if (!doc)
        return 0;
    const xmlNode* root = Root(doc);
    if (!IsElement(root, "XFENVDOC"))
        return 1;
    for (const xmlNode* c = root->children; c; c = c->next) {
        if (!IsElement(c, "ENV"))
            continue;
        auto entry = std::make_unique<xfServerEnv>();
        if (entry->LoadFromNode(c))
            m_entries.push_back(std::move(entry));
    }
    // Counted after the "ERROR" entries were dropped: one real system beside an error entry is
    // still saved as the current one.
    if (m_entries.size() == 1)
        xfGetEnvironment()->SaveInformationSystem(m_entries.front()->m_code, 1);
    return 1;
}
