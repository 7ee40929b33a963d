#include "model/xfHelpLink.h"

namespace {
xfHelpLinkFactory& factory()
{
    static xfHelpLinkFactory f;
    return f;
}
} // namespace

xfHelpLinkRecord::xfHelpLinkRecord(const xfAttribute& link)
{
    m_link.Copy(link);
    link.SplitRule(m_condition, m_value, m_event);
    const qsizetype colon = m_value.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        m_key = m_value.left(colon);
        m_title = m_value.mid(colon + 2);
    } else {
        m_path = m_value;
    }
}

void xfSetHelpLinkFactory(xfHelpLinkFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<xfHelpLink> xfCreateHelpLink(const xfAttribute& link)
{
    if (factory())
        if (auto made = factory()(link))
            return made;
    return std::make_unique<xfHelpLinkRecord>(link);
}
