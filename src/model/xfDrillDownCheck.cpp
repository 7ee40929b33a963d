/*
 * Finds out whether a drill-down command applies to the current screen and collects its key
 * values. The tests on display file and job come first, and any of them can end the check with
 * null. A command without keys then takes a format from the job, while one with keys has its
 * parameters turned into search criteria that the format model matches against its fields.
 */
#include "model/xfDrillDownCheck.h"

#include "environment/xfQvCmdMap.h"
#include "model/xfFieldServices.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"

xfFormatModel* xfCheckDrillDown(xfFormatModel& format, const xfQvCmd& entry, QStringList& values)
{
    values.clear();
    // Filled before the first test, so that the null returns leave the full number of entries too.
    for (int i = 0; i < xfQvCmd::kMaxParameters; ++i)
        values << QString();
    // The library and file name are compared on the parent where there is one; the key search
    // further down still starts from the format passed in.
    xfFormatModel* top = format.GetParentFormat() ? format.GetParentFormat() : &format;
    if (!entry.m_displayFileLibrary.isEmpty()
        && entry.m_displayFileLibrary != top->m_header[xfFormatModel::DisplayFileLibrary])
        return nullptr;
    if (!entry.m_displayFileList.isEmpty()
        && !entry.m_displayFileList.contains(top->m_header[xfFormatModel::DisplayFileName]))
        return nullptr;
    const xfJobModelLink* job = format.GetJobModel();
    if (!job)
        return nullptr;
    if (entry.ParameterCount() == 0) {
        if (xfFormatModel* window = job->GetWindowFormat())
            return window;
        if (xfFormatModel* active = job->GetMasterFormat())
            return active;
        return top;
    }
    // The keys as the command lists describe them: lengths, decimals, type
    // and value conditions.
    std::vector<xfCommandParameter> list;
    for (int i = 0; i < entry.ParameterCount(); ++i) {
        const xfQvCmdParameter& p = entry.m_parameters[size_t(i)];
        xfCommandParameter parameter;
        // Limits of zero or less become -1, and decimals count for type N alone. LF 0, LT 7 and an
        // empty type give -1, 7, -1 and type A.
        parameter.minLength = p.LF > 0 ? p.LF : -1;
        parameter.maxLength = p.LT > 0 ? p.LT : -1;
        parameter.decimals = p.T == QLatin1String("N") ? p.D : -1;
        parameter.type = p.T.isEmpty() ? QLatin1Char('A') : p.T.at(0);
        parameter.conditions = p.conditions;
        parameter.connectors = p.connectors;
        parameter.patterns = p.namesText;
        list.push_back(parameter);
    }
    xfFormatModel* found = format.FindDrillDownFormat(list, 0);
    if (!found)
        return nullptr;
    std::vector<int> filled;
    QStringList keys;
    found->HasAllFieldValues(list, 0, filled, keys);
    // Stops at the shorter list: two keys fill entries 0 and 1 and leave the others empty.
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i)
        values[i] = keys[i];
    return found;
}
