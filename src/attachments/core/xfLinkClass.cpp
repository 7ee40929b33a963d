/*
 * Empties a link class's templates on request and at its end.
 */
#include "attachments/core/xfLinkClass.h"

xfLinkClass::~xfLinkClass()
{
    RemoveAllTemplates();
}

void xfLinkClass::RemoveAllTemplates()
{
    while (!m_templates.empty())
        m_templates.pop_front();
}
