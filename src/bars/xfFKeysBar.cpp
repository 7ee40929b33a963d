/*
 * Builds the function-key buttons from the key texts on the current screen and sends a pressed key
 * back to that screen. OnUpdate first sets m_job, on which the collecting methods depend, and then
 * has RebuildButtons call CollectKeyButtons. That picks the formats to read and passes their texts
 * to AddKeyButton, where CheckKey decides whether the key is active and which icon it gets. The
 * buttons are laid out again just when labels or icons differ from those shown. A press travels
 * from OnButtonCommand to SendKeyCommand as a window message.
 */
#include "bars/xfFKeysBar.h"

#include "bars/xfBarButton.h"
#include "bars/xfCommandBarTexts.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfKeyAttributes.h"
#include "model/xfModelMessage.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatController.h"
#include "views/xfViewportEvents.h"

#include <algorithm>

namespace {

constexpr int kKeyFieldControlType = 803;

xfFormatModel* asFormat(xfBaseModel* member)
{
    return dynamic_cast<xfFormatModel*>(member);
}

// The member formats of `format` that the screen shows.
template <typename F>
void forEachShownChild(xfFormatModel* format, F&& f)
{
    // The callback returns true to stop the walk, false to go on. A null format has no children to
    // visit.
    if (!format)
        return;
    for (xfBaseModel* member : format->GetMembers()) {
        xfFormatModel* child = asFormat(member);
        if (child && !child->IsHidden() && format->IsFormatInAnswer(child->m_Name))
            if (f(child))
                return;
    }
}

// The key-text fields of a format: its fields of control type 803 that are
// not hidden, members and command fields alike.
std::vector<xfFieldModel*> keyFields(const xfFormatModel* format)
{
    // Members come before command fields; this is the order in which the texts reach the button
    // list.
    std::vector<xfFieldModel*> fields;
    for (const xfBaseModelList* list : {&format->GetMembers(), &format->GetCommandFields()})
        for (xfBaseModel* member : *list)
            if (auto* field = dynamic_cast<xfFieldModel*>(member);
                field && field->GetControlType() == kKeyFieldControlType && !field->Def().m_Hidden)
                fields.push_back(field);
    return fields;
}

// Key n's attribute: 5112-5123, shifted from F13 on.
int keyAttributeId(int key)
{
    // F1 gives 5112 and F12 gives 5123; F13 gives 5099 + 13 = 5112 again and F24 gives 5123. The
    // id alone is thus ambiguous, and keyModifiers supplies the Shift that tells the two halves
    // apart.
    return key <= 12 ? 5111 + key : 5099 + key;
}

quint8 keyModifiers(int key)
{
    return key >= 13 ? quint8(xfKeyAttributes::Shift) : quint8(0);
}

// The text flag travels with the icon: when it is 0, AddKeyButton leaves the label empty and the
// text appears just in the tooltip.
void copyIcon(const xfKeyAttributes& from, xfButtonInfo& to)
{
    to.m_iconPath = from.m_iconPath;
    to.m_iconSize = from.m_iconSize;
    to.m_showText = from.m_textFlag != 0;
}

bool isEnterLabel(const QString& label)
{
    // Compares the whole label, so "Enter=OK" does not count as a bare Enter and makes
    // RebuildButtons treat the bar as one with text.
    const QString lower = label.toLower();
    return lower == QLatin1String("enter") || lower == QLatin1String("invio");
}

} // namespace

xfFKeysBar::xfFKeysBar(QWidget* parent) : xfCmdSrvBar(FunctionKeysBar, parent)
{
    m_rowGap = false;
    m_buttonHeight = 20;
    if (IsIntegratedLook())
        m_minWidth = m_maxWidth = 200;
}

QColor xfFKeysBar::GetBarColor() const
{
    return ColourOf(xfGetEnvironment()->GetDrawingStyle()->m_fkeyBar);
}

// The root's header names the master format. The root itself stands in when no format of that name
// is found, so the answer is null just when there is no job or no root.
xfFormatModel* xfFKeysBar::MainFormat() const
{
    xfFormatModel* root = m_job ? m_job->GetRootFormat() : nullptr;
    if (!root)
        return nullptr;
    xfFormatModel* record = root->FindFormatByName(root->m_header[xfFormatModel::MasterFormatName]);
    return record ? record : root;
}

// `collecting` is not the format read here but the one whose shown children CheckKey searches when
// the main format does not have the key active.
void xfFKeysBar::CollectFromFormat(InfoList& list, xfFormatModel* format, xfFormatModel* collecting)
{
    for (xfFieldModel* field : keyFields(format))
        AddKeyButton(list, field->GetValueText(), collecting);
}

xfFKeysBar::InfoList xfFKeysBar::CollectKeyButtons()
{
    InfoList list;
    xfFormatModel* root = m_job ? m_job->GetRootFormat() : nullptr;
    if (root) {
        // An open window takes over the bar: the key texts of the screen behind it are then not
        // collected.
        if (xfFormatModel* window = m_job->GetWindowFormat()) {
            // The window's master record, else its parent's.
            xfFormatModel* source = nullptr;
            const QString own = window->m_header[xfFormatModel::MasterFormatName];
            // A window that names a master record is searched for it, and the parent is tried just
            // when the name is empty. A named record that is not found leaves `source` null.
            if (!own.isEmpty())
                source = window->m_Name == own ? window : window->FindFormatByRecordName(own);
            else if (xfFormatModel* parent = window->GetParentFormat())
                source = parent->FindFormatByRecordName(parent->m_header[xfFormatModel::MasterFormatName]);
            if (source && !keyFields(source).empty()) {
                CollectFromFormat(list, source, window);
            } else {
                // Without key texts in the master record, the first visible child that has some
                // supplies them; the break keeps further children out.
                for (xfBaseModel* member : window->GetMembers()) {
                    xfFormatModel* child = asFormat(member);
                    if (child && !child->IsHidden() && !keyFields(child).empty()) {
                        CollectFromFormat(list, child, window);
                        break;
                    }
                }
            }
        } else {
            xfFormatModel* format = ActiveOrMainFormat(m_job);
            if (!format)
                format = root;
            // Going up to the parent lets the shown formats beside the active one contribute their
            // keys as well.
            if (xfFormatModel* parent = format->GetParentFormat())
                format = parent;
            forEachShownChild(format, [&](xfFormatModel* child) {
                CollectFromFormat(list, child, format);
                return false;
            });
        }
    }

    // Enter: the first key text that names it, else a button of its own
    // unless the session asks for none.
    auto enter = std::find_if(list.begin(), list.end(), [](const auto& info) {
        return info->m_label.startsWith(QLatin1String("enter"), Qt::CaseInsensitive)
               || info->m_label.startsWith(QLatin1String("invio"), Qt::CaseInsensitive);
    });
    if (enter != list.end()) {
        (*enter)->m_id = 0;
        // The rotation brings Enter to the front and leaves the other buttons in their order. Its
        // id 0 is what SendKeyCommand recognises.
        std::rotate(list.begin(), enter, enter + 1);
    } else if (!xfCurrentSessionConfig().QVELENT) {
        auto info = std::make_unique<xfButtonInfo>();
        info->m_label = info->m_toolTip = QStringLiteral("Enter");
        info->m_id = 0;
        list.insert(list.begin(), std::move(info));
    }
    // Sorting begins at the second place, so the front entry stays where it is.
    if (list.size() > 1)
        SortButtonInfos(list, 1, int(list.size()) - 1);
    return list;
}

// Turns one key text into a button and answers false when it yields none. "F3=Fine" with trailing
// blanks loses them, is read as key 3 and, if that key is active, gets the command 9003. A text
// without digits is read as key 0, which CheckKey refuses, so it is left to the Enter test.
bool xfFKeysBar::AddKeyButton(InfoList& list, const QString& keyText, xfFormatModel* collecting)
{
    // Blanks that pad the text in its field are not part of it.
    QString text = keyText;
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    qsizetype after = 0;
    const int key = xfParseKeyNumber(text, after);
    auto info = std::make_unique<xfButtonInfo>();
    if (CheckKey(key, collecting, *info)) {
        const bool integrated = IsIntegratedLook();
        const QString shown =
            xfDecorateKeyText(text, key, after, QLatin1Char(xfCurrentSessionConfig().QVELCMDChar), integrated);
        // m_showText may have been switched off by the icon CheckKey found; the tooltip below
        // still gets the text.
        if (info->m_showText)
            info->m_label = shown;
        info->m_toolTip = shown;
        info->m_id = xfFKeyCommandBase + key;
        // CheckKey sets just a path and a size, so the picture is loaded here. In the integrated
        // look a key without an icon path gets a common one.
        if (!info->HasIcon()) {
            if (info->m_iconPath.isEmpty() && integrated) {
                info->m_iconPath = QStringLiteral("/res/import1.zdf");
                info->m_iconSize = 16;
            }
            if (!info->m_iconPath.isEmpty())
                LoadButtonIcon(*info);
        }
        list.push_back(std::move(info));
        return true;
    }
    // Also reached by a text whose number names an inactive key: it still becomes a button if it
    // begins with Enter or Invio.
    if (xfIsEnterKeyText(text)) {
        QString label = text;
        while (label.startsWith(QLatin1Char(' ')))
            label.remove(0, 1);
        info->m_label = info->m_toolTip = label;
        info->m_id = 0;
        list.push_back(std::move(info));
        return true;
    }
    return false;
}

// Tells whether key n can be pressed now and, for a key of the main format, fills in its icon. The
// main format is asked first; if the key is missing or inactive there, one shown child of
// `collecting` with the key active is enough.
bool xfFKeysBar::CheckKey(int key, xfFormatModel* collecting, xfButtonInfo& info)
{
    xfFormatModel* main = MainFormat();
    if (!main || key < 1 || key > xfFormatModel::kFunctionKeys)
        return false;
    xfFormatModel* base = main->GetParentFormat() ? main->GetParentFormat() : main;
    const int id = keyAttributeId(key);
    const quint8 modifiers = keyModifiers(key);
    if (xfKeyAttributes* own = main->FindKeyAttribute(id, modifiers);
        own && xfFormatController::isKeyActive(*own, *main)) {
        if (!own->m_iconPath.isEmpty())
            copyIcon(*own, info);
        // The icon search goes from the particular to the general: the key's own attribute, then
        // the first one with this id in the base format, then LookUpKeyIcon. Finding none does not
        // make the key inactive.
        if (info.m_iconPath.isEmpty())
            for (const auto& k : base->GetKeyAttributes())
                if (k->m_id == id) {
                    if (!k->m_iconPath.isEmpty())
                        copyIcon(*k, info);
                    break;
                }
        if (info.m_iconPath.isEmpty())
            LookUpKeyIcon(info, key);
        return true;
    }
    bool active = false;
    // Returning `active` ends the walk at the first child where the key is active; otherwise a
    // later child would overwrite the result. `info` stays untouched on this path.
    forEachShownChild(collecting, [&](xfFormatModel* child) {
        xfKeyAttributes* k = child->FindKeyAttribute(id, modifiers);
        active = k && xfFormatController::isKeyActive(*k, *child);
        return active;
    });
    return active;
}

// Asks the main format, then the base format, then the environment with the base format's display
// file library; an empty name counts as not found. `info` changes just when a name turns up.
// RebuildButtons passes key 0 to look up the Enter button's icon.
bool xfFKeysBar::LookUpKeyIcon(xfButtonInfo& info, int key)
{
    xfFormatModel* main = MainFormat();
    if (!main)
        return false;
    xfFormatModel* base = main->GetParentFormat() ? main->GetParentFormat() : main;
    QString name;
    int size = 16, flag = 1;
    if (!main->GetKeyIcon(key, name, size, flag) || name.isEmpty())
        if (!base->GetKeyIcon(key, name, size, flag) || name.isEmpty()) {
            name.clear();
            xfGetEnvironment()->GetFKeyIcon(key, base->m_header[xfFormatModel::DisplayFileLibrary], name, size,
                                            flag);
        }
    if (!name.isEmpty()) {
        info.m_iconPath = name;
        info.m_iconSize = size;
        info.m_showText = flag != 0;
    }
    return !info.m_iconPath.isEmpty();
}

// Both ends are included, hence the + 1 below. Ids 9012, 9003, 9005 become 9003, 9005, 9012, and
// equal ids keep their order of collection because the sort is stable. A range outside the list,
// or of fewer than two entries, is left alone.
void xfFKeysBar::SortButtonInfos(InfoList& list, int first, int last)
{
    if (first < 0 || last >= int(list.size()) || first >= last)
        return;
    std::stable_sort(list.begin() + first, list.begin() + last + 1,
                     [](const auto& a, const auto& b) { return a->m_id < b->m_id; });
}

void xfFKeysBar::RebuildButtons()
{
    DestroyScrollButtons();
    update();
    InfoList list = CollectKeyButtons();
    // Labels and icon keys are compared in order. When they match, the existing infos and layout
    // stay and the freshly collected list is dropped.
    const bool same = list.size() == m_infos.size()
                      && std::equal(list.begin(), list.end(), m_infos.begin(), [](const auto& a, const auto& b) {
                             return a->m_label == b->m_label && a->m_iconKey == b->m_iconKey;
                         });
    if (!same) {
        m_infos = std::move(list);
        m_count = int(m_infos.size());
        m_buttonHeight = 20;
        m_minWidth = 75;
        const bool integrated = IsIntegratedLook();
        if (integrated)
            m_minWidth = m_maxWidth = 200;
        else
            m_maxWidth = 100;
        // The largest icon sets the measures. One of 32 pixels raises the button height from 20 to
        // 30, and in a bar without texts makes the buttons 32 + 7 = 39 wide.
        int largest = 16;
        bool hasIcon = false, hasText = false;
        for (const auto& info : m_infos) {
            if (info->HasIcon()) {
                hasIcon = true;
                largest = std::max(largest, info->m_iconSize);
                if (largest > 16)
                    m_buttonHeight = 30;
                // A bare Enter label does not count as text, since Enter can give up its label for
                // an icon further down.
                hasText = hasText || info->m_showText;
            } else if (!isEnterLabel(info->m_label)) {
                hasText = true;
            }
        }
        if (hasIcon) {
            // With QVELENT off, CollectKeyButtons has put Enter at the front, so the first info is
            // the right one. In a bar with icons it gets one too: that of key 0 if there is one,
            // else a stock icon at the largest size, losing its label when no other button shows
            // text.
            xfButtonInfo* enter = m_infos.empty() ? nullptr : m_infos.front().get();
            if (enter && !xfCurrentSessionConfig().QVELENT && enter->m_iconPath.isEmpty()) {
                if (!LookUpKeyIcon(*enter, 0)) {
                    enter->m_iconSize = largest;
                    enter->m_iconPath = QStringLiteral("/RES/redo.zdf");
                    if (!hasText)
                        enter->m_showText = false;
                }
            }
            // An icon-only bar: every button is as wide as its icon.
            if (!hasText)
                m_minWidth = m_maxWidth = largest + 7;
        } else {
            for (xfBarButton* button : m_buttons)
                if (button)
                    button->m_flatMark = true;
        }
        LayoutButtons(-1, -1);
    }
    m_count = int(m_infos.size());
    RefreshPaging();
}

void xfFKeysBar::OnButtonCommand(int id)
{
    if (const xfButtonInfo* info = PressedButtonInfo(id))
        SendKeyCommand(*info);
}

void xfFKeysBar::SendKeyCommand(const xfButtonInfo& info)
{
    xfJobModel* job = ActiveJob();
    xfFormatModel* screen = job ? job->GetRootFormat() : nullptr;
    if (!screen)
        return;
    // An open window receives the key in place of the screen behind it.
    xfFormatModel* target = job->GetWindowFormat() ? job->GetWindowFormat() : screen;
    // Id 9003 goes out as a command with that number; id 0 becomes a press of the Return key. The
    // message lives on the stack, so observers must not keep its address.
    xfWindowMessage message = info.m_id != 0 ? xfWindowMessage(xfWM_COMMAND, info.m_id, 0)
                                             : xfWindowMessage(xfWM_KEYDOWN, xfVK_RETURN, 0);
    target->UpdateAllObservers(this, &message);
}

void xfFKeysBar::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    // Fetched anew on each update, before the rebuild that reads it; without an active job the bar
    // is emptied.
    m_job = ActiveJob();
    if (!m_job) {
        ResetBar();
        return;
    }
    if (message) {
        // Among the messages just code 4 rebuilds the buttons; the base class receives the message
        // in either case. A null message skips this branch and rebuilds if the job has a format to
        // read.
        if (auto* coded = dynamic_cast<xfCodedMessage*>(message); coded && coded->m_code == 4)
            RebuildButtons();
        xfCmdSrvBar::OnUpdate(model, message);
        return;
    }
    if (m_job->GetCursorFormat() || ActiveOrMainFormat(m_job) || m_job->GetRootFormat())
        RebuildButtons();
}
