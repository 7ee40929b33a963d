// What follows the list's current record a moment after it changed: the
// statements of the screen's tab pages that name the list re-run, and the
// job's recorded synchronisations carry the record's values to the other
// open session views.
#include "subfile/xfSubfileControl.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/ui/xfSyncGroups.h"
#include "environment/xfSyncInfo.h"
#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "views/xf3DTabControl.h"
#include "views/xfFormatViewport.h"

// Restarting the timer on each call lets a run of quick record changes end in one delayed action.
// That action first applies the list's name to the tab components and then fills the
// synchronisation group whose key equals the job key in the top format's header. The values come
// from the current row or from single fields of other formats, and the filled group is handed over
// as a whole.
int xfSubfileControl::s_delayedActionMs = 1000;

void xfSubfileControl::StartDelayedActionTimer()
{
    // startTimer returns a new id; without this call the former timer would run on with its id
    // overwritten and nothing left to stop it by.
    KillDelayedActionTimer();
    m_delayedActionTimer = startTimer(s_delayedActionMs);
}

void xfSubfileControl::KillDelayedActionTimer()
{
    if (m_delayedActionTimer)
        killTimer(m_delayedActionTimer);
    m_delayedActionTimer = 0;
}

void xfSubfileControl::OnDelayedAction()
{
    // The timer is stopped by the routing that called this.
    xfSubfileModel* model = GetSubfileModel();
    if (width() <= 0 || !m_formatViewport || !model || !model->GetParentFormat())
        return;
    ++m_delayedActions;
    QString name = model->m_Name;
    // A list named "ORDERS" is passed on as "QVORDERS"; a name already starting with "QV" goes
    // unchanged.
    if (!name.startsWith(QLatin1String("QV")))
        name = QStringLiteral("QV") + name;
    xfApplyToTabComponents(*m_formatViewport, name);
    StartSynchronization();
}

void xfSubfileControl::StartSynchronization()
{
    xfTrace(QStringLiteral("xfSubfileControl::StartSynchronization"));
    xfSubfileModel* model = GetSubfileModel();
    xfFormatModel* parent = model ? model->GetParentFormat() : nullptr;
    xfFormatModel* screen = parent ? parent->GetTopFormat() : nullptr;
    xfSyncInfoList* group = nullptr;
    if (screen) {
        const QString key = screen->m_header[xfFormatModel::JobKey];
        for (const auto& candidate : xfGetEnvironment()->m_syncGroups)
            if (candidate && candidate->m_key == key) {
                group = candidate.get();
                break;
            }
    }
    if (!group) {
        xfTrace(QStringLiteral("xfSubfileControl::StartSynchronization END"));
        return;
    }
    // A group is found only by way of the screen, which is reached through the model, so neither
    // needs another null check from here on.
    const int current = model->m_currentRow;
    for (const auto& record : group->m_records) {
        if (!record)
            continue;
        // Value parts are appended below, so those of the previous run have to go first.
        ClearSyncEntryValues(record->m_dataFields);
        for (xfSyncDataField& entry : record->m_dataFields) {
            if (entry.m_sourceFields.isEmpty())
                continue;
            xfFormatModel* format = screen->FindFormat(entry.m_dataRecordName);
            if (!format)
                continue;
            if (format->m_Type == 2) {
                // Only this list's own entries take the record's cells.
                if (entry.m_dataRecordName != model->m_Name || current < 0 || current >= model->GetRowCount())
                    continue;
                xfSubfileRow* row = model->GetRow(current);
                if (!row)
                    continue;
                // Fields A and B holding 1 and 2 give the parts "<A;1>" and "<B;2>"; a name the
                // row lacks adds no part.
                for (const QString& fieldName : entry.m_sourceFields)
                    if (xfFieldModel* cell = row->FindField(fieldName))
                        entry.m_valueParts << QStringLiteral("<%1;%2>").arg(fieldName, cell->GetValue());
                continue;
            }
            // Outside a list only the first source field counts.
            auto* field = dynamic_cast<xfFieldModel*>(format->FindField(entry.m_sourceFields.first(), false));
            if (!field)
                continue;
            QString descriptor;
            field->BuildVariableDescriptor(descriptor, 0, nullptr);
            entry.m_valueParts << descriptor;
        }
    }
    xfApplySyncInfo(group);
    xfTrace(QStringLiteral("xfSubfileControl::StartSynchronization END"));
}
