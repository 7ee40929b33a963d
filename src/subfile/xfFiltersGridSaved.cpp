// Saved filters of the filter pane: applied from the grid menu (8000 + n),
// deleted (8200 + n), saved (9231) and, where the list reads its own pages,
// the default one bound at load.
#include "subfile/xfFiltersGrid.h"

#include "bars/xfDialogRunner.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfFileHelpers.h"
#include "model/xfFormatModel.h"
#include "model/xfSflSetting.h"
#include "model/xfSflSettingsManager.h"
#include "model/xfSubfileModel.h"
#include "shell/xfSflSettingsSaveDlg.h"
#include "subfile/core/xfSflFilterDocument.h"

#include <QFile>

namespace {

// Applies, deletes and saves named filters for the filter pane. m_boundFilter ties these steps
// together: it points to the setting the pane currently works with, is set when one is applied,
// defaulted or saved, and is dropped when that setting is deleted. Saving writes the filter rows
// to a temporary file, asks for description and keys, and hands the file to the settings manager.
// Replacing a filter of the same name and keys goes through the deletion first. The pane stores
// the pointer, not a copy, so the setting must outlive its binding.
bool pivoraMode()
{
    return xfGetEnvironment() && xfGetEnvironment()->IsPivoraMode();
}

// Two settings are the same filter only if the name and all four keys are equal, case included; an
// empty key matches only an empty key.
bool sameKeys(const xfSflSetting& s, const QString& description, const QString& company, const QString& language,
              const QString& group, const QString& user)
{
    const xfAttribute& a = s.m_attribute;
    return s.m_name == description && a.m_company == company && a.m_language == language && a.m_group == group
           && a.m_user == user;
}

} // namespace

void xfFiltersGrid::ApplyFilterSetting(xfSflSetting* setting, bool apply)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!setting || !model)
        return;
    // The setting is copied into existing rows, so they must be there first.
    if (model->m_filterRows.GetSize() == 0)
        model->BuildFilterRows();
    // Bound even when `apply` is false, so a later save or ApplyDefaultFilter starts from this
    // setting.
    m_boundFilter = setting;
    if (!apply)
        return;
    // The saved rows into the cells, each field by name; rows past the
    // pane's are dropped.
    model->ApplySflFilterSetting(setting);
    if (model->m_viewMode != -1)
        RecalcRows(true, false);
    Redraw();
}

void xfFiltersGrid::DeleteFilterSetting(xfSflSetting* setting)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!setting || !model)
        return;
    // The bound entry goes with the list's entry of the same name and keys.
    const bool bound = setting == m_boundFilter
                       || (m_boundFilter && sameKeys(*m_boundFilter, setting->m_name, setting->m_attribute.m_company,
                                                     setting->m_attribute.m_language, setting->m_attribute.m_group,
                                                     setting->m_attribute.m_user));
    {
        // The block ends the manager, which was given `setting`, before the list entry is removed.
        xfSflSettingsManager manager(model, setting);
        manager.DeleteSettings();
    }
    // `setting` may be the format's own copy of the entry.
    const xfSflSetting like = [&] {
        xfSflSetting copy;
        copy.CopyFrom(*setting);
        return copy;
    }();
    model->RemoveSflSetting(&like, 0);
    model->m_filteredFieldNames.clear();
    model->ClearSflFilter();
    if (bound)
        m_boundFilter = nullptr;
    // In Pivora mode the cells keep their text, although the subfile's filter is reset.
    if (!pivoraMode())
        ClearFilterCells();
    Redraw();
}

void xfFiltersGrid::ApplyDefaultFilter()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || !pivoraMode())
        return;
    // Works in two steps: the first call only binds the default filter, and a later call applies
    // the bound one. While no default is found, each call looks again.
    if (!m_boundFilter) {
        m_boundFilter = model->GetDefaultSflSetting(true);
        return;
    }
    ApplyFilterSetting(m_boundFilter, true);
}

void xfFiltersGrid::OnSaveFilterCommand()
{
    if (pivoraMode())
        SaveFilter(true);
}

// A setting without a name counts as none. Fills m_filterKeys and m_filterSystemLevel, which
// SaveFilter reads afterwards.
void xfFiltersGrid::PrepareSaveKeys(const xfSflSetting* setting)
{
    m_filterSystemLevel = xfSflSettingSaveKeys(setting && !setting->m_name.isEmpty() ? setting : nullptr, m_filterKeys);
}

void xfFiltersGrid::SaveFilter(bool ask)
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || !ask)
        return;
    if (IsEditing())
        CommitCurrentEditor();
    QString file;
    xfGetTempFileName(file, QStringLiteral("FLT"));
    if (file.isEmpty())
        return;
    // Written before the dialog opens, so with no result to save the user is not asked. From here
    // on each way out removes the file.
    if (WriteFilterDocument(model->m_filterRows, file) <= 0) {
        QFile::remove(file);
        return;
    }
    xfSflSetting* current = model->GetSflSetting();
    const bool hasCurrent = current && !current->m_name.isEmpty();
    // The bound filter's keys come before those of the model's current setting, while the dialog's
    // description below comes from the current one.
    PrepareSaveKeys(m_boundFilter ? m_boundFilter : (hasCurrent ? current : nullptr));
    xfSflSettingsSaveDlg dialog(this);
    dialog.m_level = QLatin1Char(' ');
    dialog.m_keys.CopyFrom(m_filterKeys);
    if (hasCurrent) {
        dialog.m_description = current->m_name;
        dialog.m_default = current->m_extended;
    }
    if (xfRunModalDialog(dialog) != QDialog::Accepted) {
        QFile::remove(file);
        return;
    }
    const xfCustomKeys& keys = dialog.m_keys;
    // A key not selected in m_filterKeys is saved empty, whatever the dialog holds: with only the
    // user selected, company, language and group are all blank.
    const QString company = m_filterKeys.m_informationSystemSelected ? keys.m_informationSystem : QString();
    const QString language = m_filterKeys.m_languageSelected ? keys.m_language : QString();
    const QString group = m_filterKeys.m_groupSelected ? keys.m_group : QString();
    const QString user = m_filterKeys.m_userSelected ? keys.m_user : QString();
    const QString description = dialog.m_description;
    // The same description and keys: the saved filter is replaced.
    if (hasCurrent && sameKeys(*current, description, company, language, group, user)) {
        // A copy, because the deletion removes the entry `current` may point to.
        xfSflSetting old;
        old.CopyFrom(*current);
        DeleteFilterSetting(&old);
    }
    xfSflSettingsManager manager(model, nullptr);
    const int stored = manager.SaveSettingsOnHost(2, !m_filterSystemLevel, company, language, group, user,
                                                  description, file, dialog.m_default != 0);
    QFile::remove(file);
    if (!stored)
        return;
    // What was saved is the filter the list now has.
    const xfSflSettingList& list = model->GetSettingsB();
    // The new entry is looked up in the model's list, so that the binding points to the list's own
    // object and not to a local one.
    for (qsizetype i = 0; i < list.GetSize(); ++i)
        if (sameKeys(*list.GetAt(i), description, company, language, group, user)) {
            model->SetSflSetting(*list.GetAt(i));
            m_boundFilter = list.GetAt(i);
            break;
        }
}
