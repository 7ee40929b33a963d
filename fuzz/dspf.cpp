// Display-file definitions as the gateway sends them (stored in a resource
// container and read back, as the client reads its cached definitions):
// any document reads without fault, and the formats it defines can be
// found by their names, laid out and walked.
#include "FuzzSupport.h"
#include "FuzzModels.h"

#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto root = qv::fuzz::loadDefinition(qv::fuzz::bytes(data, size));
    if (!root)
        return 0;
    int budget = 2000;
    for (xfBaseModel* member : root->GetMembers()) {
        auto* format = dynamic_cast<xfFormatModel*>(member);
        if (!format || --budget < 0)
            continue;
        qv::fuzz::check(root->FindFormatByName(format->m_Name) != nullptr, "a defined format is found by its name",
                        format->m_Name);
        (void)format->GetIndicators()->PackValues(true);
        for (xfBaseModel* child : format->GetMembers())
            if (auto* field = dynamic_cast<xfFieldModel*>(child); field && --budget >= 0) {
                (void)format->FindField(field->m_Name, false);
                (void)field->GetValue();
            }
    }
    return 0;
}
