// Screen synchronisation: a recorded action replayed on a screen that shows
// the same display file as the one it was recorded on.
#include "environment/xfSyncInfo.h"
#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatController.h"
#include "views/xfFormatViewport.h"

namespace {

constexpr int kEnterCommand = 9000;

// A key number of the record as its command id: a function-key number n
// stands for 9000 + n. A number that is already a command id stays, so a
// record applied a second time presses the same keys.
void toCommandId(int& key)
{
    if (key >= 0 && key < kEnterCommand)
        key += kEnterCommand;
}

// Presses a command id on the screen: Enter sends it with the default
// submission, a function key through its key definition. Nothing without a
// controller.
void press(xfFormatController* controller, int command)
{
    if (!controller)
        return;
    if (command == kEnterCommand) {
        controller->SubmitDefault();
    } else if (command > kEnterCommand) {
        int handled = 0;
        controller->OnFunctionKeyCommand(command, handled);
    }
}

} // namespace

void xfFormatViewport::OnSynchronize(xfSyncInfo* record)
{
    xfTrace(QStringLiteral("xfFormatViewport::OnSynchronize"));
    xfFormatModel* format = GetFormatModel();
    if (!record || !format) {
        xfTrace(QStringLiteral("xfFormatViewport::OnSynchronize END"));
        return;
    }
    auto* controller = dynamic_cast<xfFormatController*>(GetController());
    if (record->m_apply && record->m_beforeKey >= 0) {
        toCommandId(record->m_beforeKey);
        press(controller, record->m_beforeKey);
    }
    for (const xfSyncDataField& data : record->m_dataFields) {
        if (data.m_fieldName.isEmpty())
            continue;
        // Each submission may bring a new screen: the record and the field
        // are looked up on the models as they stand now.
        format = GetFormatModel();
        xfFormatModel* root = format ? format->GetTopFormat() : nullptr;
        if (!root)
            break;
        xfFormatModel* target = root->FindFormat(data.m_recordName);
        if (!target || target->m_Type == 2)
            continue;
        auto* field = dynamic_cast<xfFieldModel*>(target->FindFieldInFormat(data.m_recordName, data.m_fieldName));
        if (!field)
            continue;
        const QString value = field->m_literal ? data.Value() : root->SubstituteFieldRefs(data.Value());
        field->SetValue(value, true);
        field->SetChanged(1);
        if (record->m_afterKey >= 0) {
            toCommandId(record->m_afterKey);
            press(controller, record->m_afterKey);
        }
    }
    xfTrace(QStringLiteral("xfFormatViewport::OnSynchronize END"));
}
