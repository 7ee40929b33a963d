/*
 * Turns a help-link attribute into a help document, through the installed factory or else as a
 * plain record.
 */
#include "model/xfHelpLink.h"

namespace {
xfHelpLinkFactory& factory()
{
    // Being local, the static is constructed on first use, so a factory can be installed even
    // during static initialisation.
    static xfHelpLinkFactory f;
    return f;
}
} // namespace

xfHelpLinkRecord::xfHelpLinkRecord(const xfAttribute& link)
{
    m_link.Copy(link);
    link.SplitRule(m_condition, m_value, m_event);
    xfSplitHelpValue(m_value, m_key, m_title, m_path);
}

void xfSplitHelpValue(const QString& value, QString& key, QString& title, QString& path)
{
    // Only the matching form's outputs are written; the others keep the caller's text.
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        key = value.left(colon);
        title = value.mid(colon + 2);
    } else {
        path = value;
    }
}

void xfSetHelpLinkFactory(xfHelpLinkFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<xfHelpLink> xfCreateHelpLink(const xfAttribute& link)
{
    // A factory that returns null also ends in the plain record.
    if (factory())
        if (auto made = factory()(link))
            return made;
    return std::make_unique<xfHelpLinkRecord>(link);
}
