// The help classes come back from the SQL program as a query answer
// (DOCUMENT holding QUERY or FILE with DDS and RECORDS); the query-answer
// reader turns it into the rows of a scratch subfile named "RECORDS".
#include "host/xfQVHCLList.h"

#include "model/xfAnswerRows.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModelEx.h"
#include "queries/core/xfQQueryFile.h"

namespace {
const QString kRecords = QStringLiteral("RECORDS");
} // namespace

int xfQVHCLList::LoadFromFile(const QString& path)
{
    xfFormatModel scratch;
    xfQQueryFile answer;
    if (!answer.Load(path, &scratch, 1, kRecords))
        return GetCount();
    return LoadFromFormat(scratch);
}

int xfQVHCLList::LoadFromFormat(xfFormatModel& answer)
{
    auto* rows = dynamic_cast<xfSubfileModelEx*>(answer.FindFormat(kRecords));
    // Without rows and columns the answer is no class list (an SQL error
    // answer, say): the classes already loaded stay.
    if (!rows || rows->GetFormatFieldCount() == 0)
        return GetCount();
    m_classes.clear();
    xfForEachAnswerRow(*rows, [this](const xfAnswerRowCells& cells) {
        auto entry = std::make_unique<xfQVHCL>();
        for (const auto& [name, value] : cells) {
            if (name == QLatin1String("XHLPCL"))
                entry->m_helpClass = xfHelpClassNumber(value);
            else if (name == QLatin1String("XHLPCD"))
                entry->m_code = value;
            else if (name == QLatin1String("XPATHA"))
                entry->m_path = value;
            else if (name == QLatin1String("XHLPLN"))
                entry->m_language = value;
        }
        m_classes.push_back(std::move(entry));
    });
    return GetCount();
}

xfQVHCL* xfQVHCLList::FindClass(int helpClass) const
{
    for (const auto& c : m_classes)
        if (c->m_helpClass == helpClass)
            return c.get();
    return nullptr;
}
