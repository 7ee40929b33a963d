/*
 * Offers the options of the subfile on the screen as buttons and sends the pressed one to the
 * host. A matching message makes OnUpdate collect descriptions, first from option-list fields and
 * otherwise from the subfile's own items, and then lay out the buttons. The change flag set during
 * collection tells the layout step whether to build anew or only refresh paging, so collecting
 * must come first. A press looks up the option value in the subfile by the button's id and sends
 * it, followed by Enter.
 */
#include "bars/xfOptionsBar.h"

#include "bars/xfBarButton.h"
#include "bars/xfCommandBarTexts.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "model/xfAttribute.h"
#include "model/xfAttributeList.h"
#include "model/xfFieldModel.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModel.h"
#include "queries/core/xfJobModel.h"
#include "views/xfViewportEvents.h"

namespace {

constexpr int kOptionListControlType = 804;
constexpr int kServedSubfileAttribute = 2196;

// The fields of a format a scan looks at: its members and command fields.
template <typename F>
void forEachField(const xfFormatModel& format, F&& f)
{
    // Members come before command fields, and entries that are not fields are passed over.
    for (const xfBaseModelList* list : {&format.GetMembers(), &format.GetCommandFields()})
        for (xfBaseModel* member : *list)
            if (auto* field = dynamic_cast<xfFieldModel*>(member))
                f(*field);
}

// Null when the subfile names no option field or the name finds no field; callers hand that null
// on to xfIsValidOption.
xfFieldModel* optionFieldOf(const xfSubfileModel& subfile)
{
    if (subfile.m_optionFieldName.isEmpty())
        return nullptr;
    return dynamic_cast<xfFieldModel*>(subfile.FindField(subfile.m_optionFieldName, false));
}

} // namespace

xfOptionsBar::xfOptionsBar(QWidget* parent) : xfCmdSrvBar(OptionsBar, parent)
{
    m_rowGap = false;
    m_buttonHeight = 20;
    // Equal limits fix the width at 200 in the integrated look.
    if (IsIntegratedLook())
        m_minWidth = m_maxWidth = 200;
}

QColor xfOptionsBar::GetBarColor() const
{
    return ColourOf(xfGetEnvironment()->GetDrawingStyle()->m_optsBar);
}

xfFormatModel* xfOptionsBar::ScreenSubfileFormat(xfJobModel* job)
{
    xfFormatModel* format = ActiveOrMainFormat(job);
    if (!format)
        return nullptr;
    // A format that is itself a subfile is taken as it is, without the hidden and answer checks
    // made for the children below.
    if (format->IsSubfile())
        return format;
    // The record the answer names is the list's control record: the list is
    // the subfile the screen shows.
    xfFormatModel* top = format->GetTopFormat();
    for (xfBaseModel* member : top->GetMembers()) {
        auto* child = dynamic_cast<xfFormatModel*>(member);
        if (child && child->IsSubfile() && !child->IsHidden() && top->IsFormatInAnswer(child->m_Name))
            return child;
    }
    return nullptr;
}

void xfOptionsBar::CollectOptions()
{
    m_job = ActiveJob();
    // Cleared for each collection; SetButtonInfos raises it again when the labels differ.
    m_optionsChanged = false;
    InfoList list;
    update();
    const bool found = CollectFieldOptions(list);
    // The subfile's own items serve only when no option-list field was found for it.
    if (!found && m_job) {
        if (auto* subfile = dynamic_cast<xfSubfileModel*>(ScreenSubfileFormat(m_job))) {
            m_subfileName = subfile->m_Name;
            const xfFieldModel* optionField = optionFieldOf(*subfile);
            for (int k = 0; k < subfile->m_optionItems.size(); ++k) {
                const QString& text = subfile->m_optionItems.at(k);
                if (text.isEmpty())
                    continue;
                // Only the part before the equals sign is checked: "4=Delete" is tested as "4",
                // while a text without one is tested whole.
                const qsizetype eq = text.indexOf(QLatin1Char('='));
                if (!xfIsValidOption(optionField, eq < 0 ? text : text.left(eq)))
                    continue;
                auto info = std::make_unique<xfButtonInfo>();
                info->m_label = info->m_toolTip = text;
                // The id is the place in m_optionItems, so skipped entries leave gaps: with entry
                // 1 empty, the ids run 0, 2, 3.
                info->m_id = k;
                list.push_back(std::move(info));
            }
        }
    }
    SetButtonInfos(list);
}

bool xfOptionsBar::CollectFieldOptions(InfoList& list)
{
    auto* subfile = dynamic_cast<xfSubfileModel*>(ScreenSubfileFormat(m_job));
    if (!subfile)
        return false;
    m_subfileName = subfile->m_Name;
    // Option-list fields are looked for in the formats beside the subfile; one without a parent is
    // searched through its own members.
    xfFormatModel* parent = subfile->GetParentFormat() ? subfile->GetParentFormat() : subfile;
    // Option-list fields name the subfile they serve without its "QV".
    QString name = subfile->m_Name;
    // A subfile named "QVLIST" is thus matched by fields that name "LIST".
    if (name.startsWith(QLatin1String("QV")))
        name.remove(0, 2);
    bool found = false;
    for (xfBaseModel* member : parent->GetMembers()) {
        auto* format = dynamic_cast<xfFormatModel*>(member);
        if (!format || format->IsHidden() || !parent->IsFormatInAnswer(format->m_Name))
            continue;
        forEachField(*format, [&](xfFieldModel& field) {
            if (field.GetControlType() != kOptionListControlType || field.Def().m_Hidden)
                return;
            xfAttributeRefList served;
            field.FindAttributes(kServedSubfileAttribute, served);
            for (xfAttribute* attribute : served) {
                QString value;
                attribute->GetValuePart(value);
                if (value.trimmed() != name)
                    continue;
                // The first list found replaces the subfile's options.
                if (!found)
                    subfile->m_optionCodes.clear();
                ParseOptionText(list, *subfile, field);
                // Set even if the text gave no options, so an empty list field still keeps
                // CollectOptions from using the subfile's own items.
                found = true;
                // One match is enough; going on could add the same field's options twice.
                break;
            }
        });
    }
    return found;
}

bool xfOptionsBar::ParseOptionText(InfoList& list, xfSubfileModel& subfile, const xfFieldModel& field)
{
    const xfFieldModel* optionField = optionFieldOf(subfile);
    const auto options =
        xfParseOptionList(xfOptionListText(field), QLatin1Char(xfCurrentSessionConfig().QVELOPZ), IsIntegratedLook(),
                          [optionField](const QString& value) { return xfIsValidOption(optionField, value); });
    for (const xfParsedOption& option : options) {
        auto info = std::make_unique<xfButtonInfo>();
        // Label and value part here: the button shows the label, while SendOption later sends the
        // value stored under the id.
        info->m_label = info->m_toolTip = option.label;
        // The id is the option's place among the subfile's option values.
        info->m_id = int(subfile.m_optionCodes.size());
        subfile.m_optionCodes.append(option.value);
        list.push_back(std::move(info));
    }
    return !options.empty();
}

void xfOptionsBar::SetButtonInfos(InfoList& list)
{
    // Only labels and their order are compared. An empty list never counts as the same, so a
    // screen without options clears the old buttons.
    const bool same = !list.empty() && list.size() == m_infos.size()
                      && std::equal(list.begin(), list.end(), m_infos.begin(),
                                    [](const auto& a, const auto& b) { return a->m_label == b->m_label; });
    if (!same) {
        m_optionsChanged = true;
        m_infos.clear();
        const bool integrated = IsIntegratedLook();
        for (auto& info : list) {
            if (integrated) {
                info->m_iconPath = QStringLiteral("/res/import2.zdf");
                info->m_iconSize = 16;
                LoadButtonIcon(*info);
            }
            // Ownership moves to m_infos, leaving null entries in the caller's list until it is
            // cleared below.
            m_infos.push_back(std::move(info));
        }
    }
    list.clear();
    RemoveDuplicateInfos();
}

void xfOptionsBar::RemoveDuplicateInfos()
{
    for (size_t i = 0; i < m_infos.size(); ++i)
        for (size_t j = m_infos.size(); j-- > i + 1;)
            if (m_infos[j]->m_label == m_infos[i]->m_label)
                m_infos.erase(m_infos.begin() + qsizetype(j));
}

void xfOptionsBar::RebuildButtons()
{
    // The count must be set before LayoutButtons. The flag stays up until the next collection, so
    // a repeated call lays out again.
    if (m_optionsChanged) {
        DestroyScrollButtons();
        m_count = int(m_infos.size());
        LayoutButtons(-1, -1);
        return;
    }
    RefreshPaging();
}

void xfOptionsBar::ResetBar()
{
    // Removes the buttons but not the descriptions in m_infos; OnUpdate drops those separately
    // when there is no job.
    ClearButtons();
    DestroyScrollButtons();
}

void xfOptionsBar::OnButtonCommand(int id)
{
    if (const xfButtonInfo* info = PressedButtonInfo(id))
        SendOption(*info);
}

void xfOptionsBar::SendOption(const xfButtonInfo& info)
{
    xfFormatModel* format = ScreenSubfileFormat(m_job ? m_job : ActiveJob());
    auto* subfile = dynamic_cast<xfSubfileModel*>(format);
    // The option values belong to the subfile now on the screen, which may hold fewer than when
    // the button was made: with three values, only ids 0 to 2 pass.
    if (!subfile || info.m_id < 0 || info.m_id >= subfile->m_optionCodes.size())
        return;
    // The grid that shows the subfile writes the option into its selected
    // rows; Enter then submits the screen.
    const QString value = subfile->m_optionCodes.at(info.m_id);
    // The message carries the address of the local string, which is valid only until this function
    // returns; an observer that needs the text later must copy it.
    xfSubfileMessage option(1, reinterpret_cast<std::uintptr_t>(&value));
    subfile->UpdateAllObservers(this, &option);
    xfWindowMessage enter(xfWM_KEYDOWN, xfVK_RETURN, 0);
    subfile->UpdateAllObservers(this, &enter);
}

void xfOptionsBar::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    m_job = ActiveJob();
    // Without a job nothing on the bar has a target, so both buttons and descriptions go, whatever
    // the message.
    if (!m_job) {
        ResetBar();
        RemoveAllButtonInfos();
        return;
    }
    if (message) {
        bool collect = false;
        if (auto* event = dynamic_cast<xfModelEventMessage*>(message))
            collect = event->m_code == 7 && event->m_data == 3;
        else if (auto* job = dynamic_cast<xfJobMessage*>(message))
            collect = job->m_code == 5;
        if (collect) {
            CollectOptions();
            RebuildButtons();
        }
        xfCmdSrvBar::OnUpdate(model, message);
        return;
    }
    // Reached only without a message: the bar is kept while the job has a cursor format or any
    // active or main format.
    if (m_job->GetCursorFormat())
        return;
    if (!ActiveOrMainFormat(m_job))
        ResetBar();
}
