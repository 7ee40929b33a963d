/*
 * Looks up a text by number and falls back to the caller's default when the lookup comes back
 * empty.
 */
#include "shell/xfResourceString.h"

#include "foundation/xfResourceStrings.h"

int xfResourceString::LoadWithDefault(int id, const QString& def)
{
    const QString text = xfLoadResourceString(id);
    m_text = text.isEmpty() ? def : text;
    return 1;
}
