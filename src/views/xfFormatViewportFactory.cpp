// The component factory: one component per child of a format, one field
// control per field chosen by its control-type code.
#include "views/xfFormatViewport.h"

#include "controls/xfFieldViewport.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/xfHostInputLimits.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"

#include <QScopeGuard>
#include <QWidget>

#include <utility>

namespace {

// A field takes a drop through its form, which runs the commands the two
// fields share or types the dragged value; the toolkit's own text drop of
// an edit would type the drag document's path instead.
void refuseOwnDrops(QWidget* window)
{
    // A control can come here without a window; then there is nothing to switch off.
    if (!window)
        return;
    window->setAcceptDrops(false);
    // findChildren searches the whole subtree, so the line edit inside a combo box is covered too.
    // Child widgets made after this call are not.
    for (QWidget* part : window->findChildren<QWidget*>())
        part->setAcceptDrops(false);
}

xfFormatModel* asFormat(xfBaseModel* model)
{
    return model && model->GetKind() == xfBaseModel::FormatModel ? dynamic_cast<xfFormatModel*>(model) : nullptr;
}
// The field controls `format` puts on its surface: its shown fields and
// those of the shown subformats the answer writes (subfiles are grids, not
// controls).
int countSurfaceFields(const xfFormatModel& format)
{
    // Counts recursively: 3 shown fields plus an answered subformat of type 1 with 5 shown fields
    // give 8, while a subfile (type 2) or a hidden subformat adds 0.
    int count = 0;
    for (xfBaseModel* member : format.GetMembers()) {
        if (const xfFormatModel* sub = asFormat(member)) {
            // Type 7 counts without being in the answer, the same exception that CreateComponent
            // makes when it builds.
            if (!sub->IsHidden() && sub->m_Type != 2 && (sub->m_Type == 7 || sub->IsFormatInAnswer(sub->m_Name)))
                count += countSurfaceFields(*sub);
        } else if (const auto* field = dynamic_cast<const xfFieldModel*>(member); field && !field->IsHidden()) {
            ++count;
        }
    }
    return count;
}

// A surface with more controls than the limit is refused: Qt paints
// overlapping sibling widgets with one nested call each, and far past the
// limit that overflows the stack. The refusal is told once per format.
bool refusedForFieldCount(const xfFormatModel& format)
{
    static const xfFormatModel* told = nullptr;
    const int limit = xfMaxWindowFields();
    const int count = countSurfaceFields(format);
    // The limit itself is still allowed: with a limit of 500, 500 fields pass and 501 are refused.
    if (count <= limit) {
        // Once the format fits again it is forgotten, so a later refusal is told anew.
        if (told == &format)
            told = nullptr;
        return false;
    }
    xfTrace(QStringLiteral("xfFormatViewport::CreateComponents(%1) refused: more than %2 fields").arg(format.m_Name).arg(limit));
    if (told != &format) {
        // Marked before the box opens, so a further refusal of the same format while the box is up
        // stays silent.
        told = &format;
        xfMessageBox(xfFormatMessageText(xfLoadResourceString(64130),
                                         {format.m_Name, QString::number(count), QString::number(limit)}),
                     xfMbOk | xfMbIconError);
    }
    return true;
}
} // namespace

int xfFormatViewport::CreateComponents()
{
    xfTrace(QStringLiteral("xfFormatViewport::CreateComponents() "));
    xfFormatModel* format = GetFormatModel();
    if (!format) {
        xfTrace(QStringLiteral("xfFormatViewport::CreateComponents() END"));
        return 0;
    }
    xfTrace(QStringLiteral("xfFormatViewport::CreateComponents(%1)").arg(format->m_Name));
    ComputeCellSize();
    // A window shown on its own gets its components in its popup form.
    if (!format->GetParentFormat() && format->m_isWindow)
        return 0;
    // Embedded viewports skip the check because the count for the outer surface already went down
    // into its subformats.
    if (!m_embedded && refusedForFieldCount(*format))
        return 0;
    int count = 0;
    const int type = format->m_Type;
    // Other types, subfiles (2) among them, have no members built here and return 0.
    if (type == 1 || type == 4 || type == 6 || type == 7 || type == 11) {
        // The walk may add members (dynamic SQL grids): take the list first.
        std::vector<xfBaseModel*> members;
        for (xfBaseModel* m : format->GetMembers())
            members.push_back(m);
        // Nothing made here changes the font settings: the font is read once
        // for all the controls.
        std::optional<QFont> outerFont = std::exchange(m_buildFont, std::nullopt);
        m_buildFont = GetViewportFont();
        // The guard puts the earlier font back however the block is left, so a nested call on this
        // viewport does not disturb the walk around it, and after the outermost walk no font stays
        // cached.
        const auto restoreFont = qScopeGuard([&] { m_buildFont = std::move(outerFont); });
        for (xfBaseModel* child : members) {
            // Members built by an earlier call are passed over and not counted, so calling again
            // adds only what is still open.
            if (child->IsComponentCreated())
                continue;
            if (xfFormatModel* sub = asFormat(child)) {
                xfTrace(QStringLiteral("xfFormatViewport::CreateComponents FORMAT(%1)").arg(sub->m_Name));
                // The result of CreateComponent becomes the created flag: a subformat that was
                // hidden or could not be made stays open and is tried again by the next call.
                if (!sub->IsHidden())
                    sub->SetComponentCreated(CreateComponent(sub));
            } else if (auto* field = dynamic_cast<xfFieldModel*>(child)) {
                if (!field->IsHidden())
                    CreateField(field);
                // Unlike a subformat, a field is marked even when it is hidden or got no control,
                // so a later walk does not come back to it unless the flag is reset.
                field->SetComponentCreated(1);
            }
            // Counts members visited, not controls made: a hidden field or a refused subformat
            // adds one as well.
            ++count;
        }
    }
    xfTrace(QStringLiteral("xfFormatViewport::CreateComponents() END"));
    return count;
}

int xfFormatViewport::CreateNamedComponents(const QStringList& names)
{
    xfFormatModel* format = GetFormatModel();
    if (!format)
        return 0;
    int count = 0;
    for (const QString& name : names) {
        xfFormatModel* child = format->FindFormat(name);
        if (!child)
            continue;
        // Counts names that were found, whether or not anything is built. For A, A and an unknown
        // X the result is 2, and A is not built twice once its flag is set.
        ++count;
        if (!child->IsHidden() && !child->IsComponentCreated())
            child->SetComponentCreated(CreateComponent(child));
    }
    return count;
}

int xfFormatViewport::CreateComponent(xfFormatModel* child)
{
    xfFormatModel* format = GetFormatModel();
    if (!format || !child)
        return 0;
    // Below a master the parent format is asked what the answer holds, otherwise the viewport's
    // own format. Without a reference the answer check is dropped and the child is built.
    xfFormatModel* reference = m_master ? format->GetParentFormat() : format;
    if (reference && child->m_Type != 7 && !reference->IsFormatInAnswer(child->m_Name))
        return 0;
    return CreateComponentOfKind(child, true);
}

int xfFormatViewport::CreateComponentOfKind(xfFormatModel* child, bool keepBelowPanes)
{
    xfFormatModel* format = GetFormatModel();
    xfBaseViewport* made = nullptr;
    switch (child->m_Type) {
    case 1:
    case 4:
        if (keepBelowPanes)
            KeepBelowSubfilePanes(child);
        made = CreateSubformatViewport(child);
        break;
    case 2:
        made = CreateSubfileComponent(child);
        break;
    case 6:
        // A type 6 child is built only inside a type 6 format. The parent then takes over the
        // child's rectangle, read after the child's viewport has been made. Under another parent
        // nothing is made and the result is 0.
        if (format->m_Type == 6) {
            made = CreateSubformatViewport(child);
            format->SetPixelRect(child->GetPixelRect());
        }
        break;
    case 7:
        made = CreateTabComponent(child);
        break;
    default:
        break;
    }
    // Callers store this 1 or 0 as the child's created flag, so a type without a case above stays
    // marked as not created.
    return made ? 1 : 0;
}

xfFormatViewport* xfFormatViewport::CreateSubformatViewport(xfFormatModel* child)
{
    auto viewport = std::make_unique<xfFormatViewport>();
    // The embedded flag and the model are set before Create(), and the child gets this viewport's
    // window because an embedded format draws into its owner's.
    viewport->SetEmbedded(true);
    viewport->SetModel(child);
    viewport->Create(m_window, nullptr);
    xfFormatViewport* raw = viewport.get();
    // Ownership passes to the component list here, so only the raw pointer can be used below.
    // OnInitialUpdate() runs when the child is already in the list.
    AddComponent(viewport.release());
    raw->OnInitialUpdate();
    return raw;
}

xfBaseViewport* xfFormatViewport::CreateSubfileComponent(xfFormatModel* child)
{
    return CreateSplitterSubfile(child);
}

xfBaseViewport* xfFormatViewport::CreateTabComponent(xfFormatModel* child)
{
    const xfSubformatComponentMaker& maker = xfFindTabComponent();
    // With no maker registered the result is null, and CreateComponentOfKind reports the child as
    // not created.
    return maker ? maker(*this, *child) : nullptr;
}

int xfFormatViewport::CreateField(xfFieldModel* field)
{
    xfTrace(QStringLiteral("xfFormatViewport::CreateField(%1)").arg(field->m_Name));
    // The rectangle must be computed first, since makeFieldControl trims it further and only then
    // creates the window.
    ComputeFieldRect(field, true);
    if (xfFormatModel* format = GetFormatModel())
        field->SetDisplayed(format->IsVisible());
    switch (field->GetControlType()) {
    case 1: {
        // The special edit is for fields whose CS flag has no condition attached. value(1) gives
        // an empty default when there is no second entry, so a missing condition counts as none.
        const bool unconditionedCs = (field->GetDisplayFlags() & xfBaseModel::DspCS)
                                     && field->GetFlagConditions().value(1).isEmpty();
        // Attribute 2197 is tested first, so such a field gets the date mask even when the CS edit
        // would apply too; codes 2 and 52 give it the same precedence over static text.
        if (field->FindAttribute(2197))
            CreateDateMaskControl(field);
        else if (xfCurrentSessionConfig().QVENCS && unconditionedCs)
            CreateCsEditCtrl(field);
        else
            CreateEditControl(field);
        break;
    }
    case 2:
    case 52:
        if (field->FindAttribute(2197))
            CreateDateMaskControl(field);
        else
            CreateStaticTextControl(field);
        break;
    case 3: CreateButtonControl(field); break;
    case 5: CreateCheckBoxControl(field); break;
    case 6: CreateComboBoxControl(field); break;
    case 24: CreateEditMaskControl(field); break;
    case 35:
    case 57: CreateImageOrBrowserControl(field); break;
    case 36: CreateStaticHyperlink(field); break;
    case 38: CreateStaticFrameControl(field); break;
    case 39: CreateGroupboxControl(field); break;
    case 42: CreatePushButtonGroup(field); break;
    case 43: CreateRadioButtonGroup(field); break;
    case 44: CreateCheckButtonGroup(field); break;
    case 45:
    case 48: CreateMultilineEditControl(field); break;
    case 46: CreateStaticScroll(field); break;
    case 47: CreateDynamicSQLControl(field); break;
    case 49: CreateStaticBtnImageControl(field); break;
    case 50: CreateStaticSWFGraphControl(field); break;
    case 51: CreateStaticCallControl(field); break;
    case 53: CreateExtendedComboEdit(field); break;
    case 54: CreateStaticLobControl(field); break;
    case 58: CreateStaticFileBrowserControl(field); break;
    case 59: CreateButtonXP(field); break;
    default: break; // no control for this code
    }
    xfTrace(QStringLiteral("xfFormatViewport::CreateField(xfFieldModel *pField) END"));
    // The result is 0 whether or not a control was made; CreateComponents ignores it and sets the
    // created flag itself.
    return 0;
}

int xfFormatViewport::makeFieldControl(xfControlClass cls, xfFieldModel* field, Trims trims)
{
    const xfFieldControlMaker& maker = xfFindFieldControl(cls);
    // A control class without a maker is skipped quietly: the field keeps its model but gets no
    // component.
    if (!maker)
        return 0;
    std::unique_ptr<xfFieldViewport> control = maker(*field);
    if (!control)
        return 0;
    // Fields with a width below 1 keep their computed rectangle in the modes that test this;
    // Always and AddFirst trim regardless.
    const bool wide = field->GetWidth() >= 1;
    switch (trims) {
    case Trims::WhenWide:
        if (wide)
            ApplyFieldTrims(field);
        break;
    case Trims::None:
        break;
    case Trims::Always:
    case Trims::AddFirst:
        ApplyFieldTrims(field);
        break;
    case Trims::Frame:
        if (wide)
            ApplyFieldTrims(field);
        // A frame of one row is a rule across its format; one of several rows
        // surrounds a group of fields and keeps its rectangle.
        if (field->GetHeight() <= 1)
            field->SetHorizontalRule(1);
        break;
    case Trims::ExtendedCombo:
        if (wide) {
            xfPixelRect r = field->GetPixelRect();
            // Narrows the field to two cells before the trims are applied: left 100 with a cell
            // width of 8 gives right = 100 + 1 + 16 = 117.
            r.right = r.left + 1 + int(2 * m_cellWidth);
            field->SetPixelRect(r);
            ApplyFieldTrims(field);
        }
        break;
    }
    if (trims == Trims::AddFirst) {
        // In this mode the component list owns the control before its window exists, so the raw
        // pointer is kept for the calls that follow. It must not be used after
        // RemoveMovableComponent.
        xfFieldViewport* raw = control.get();
        AddComponent(control.release());
        if (!raw->CreateControl(field, this))
            RemoveMovableComponent(raw); // a control without a window is dropped
        else
            refuseOwnDrops(raw->GetWindow());
        return 0;
    }
    // On failure the unique_ptr still owns the control and destroys it, so nothing enters the
    // component list. The trims already applied to the field stay.
    if (!control->CreateControl(field, this))
        return 0;
    // The window is fetched before release() empties the pointer on the next line.
    refuseOwnDrops(control->GetWindow());
    AddComponent(control.release());
    return 0;
}

// This and the following one-line creators only pick a control class and a trim mode;
// makeFieldControl does the work for them, so a change there reaches the whole group.
int xfFormatViewport::CreateEditControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::Edit, f, Trims::WhenWide); }
int xfFormatViewport::CreateComboBoxControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::ComboBox, f, Trims::WhenWide); }
int xfFormatViewport::CreateEditMaskControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::EditMask, f, Trims::WhenWide); }
int xfFormatViewport::CreateStaticTextControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::StaticText, f, Trims::WhenWide); }
int xfFormatViewport::CreateButtonControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::Button, f, Trims::None); }
int xfFormatViewport::CreateImageOrBrowserControl(xfFieldModel* f)
{
    // Codes 35 and 57 share this creator: 57 takes the browser class, 35 the image class.
    const auto cls = f->GetControlType() == 57 ? xfControlClass::StaticBrowser : xfControlClass::StaticImage;
    return makeFieldControl(cls, f, Trims::WhenWide);
}
int xfFormatViewport::CreateStaticBtnImageControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::ButtonImage, f, Trims::WhenWide); }
int xfFormatViewport::CreateStaticFrameControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::Frame, f, Trims::Frame); }
// A group box is control type 39, which ComponentFromPoint passes over so that the fields inside
// its frame can still be hit.
int xfFormatViewport::CreateGroupboxControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::GroupBox, f, Trims::AddFirst); }
int xfFormatViewport::CreateCheckBoxControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::CheckBox, f, Trims::Always); }
// The three choice groups enter the component list before their windows are created;
// ComponentFromPoint later reaches their buttons through GetChoiceButtons().
int xfFormatViewport::CreatePushButtonGroup(xfFieldModel* f) { return makeFieldControl(xfControlClass::PushButtonGroup, f, Trims::AddFirst); }
int xfFormatViewport::CreateRadioButtonGroup(xfFieldModel* f) { return makeFieldControl(xfControlClass::RadioButtonGroup, f, Trims::AddFirst); }
int xfFormatViewport::CreateCheckButtonGroup(xfFieldModel* f) { return makeFieldControl(xfControlClass::CheckButtonGroup, f, Trims::AddFirst); }
int xfFormatViewport::CreateMultilineEditControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::MultilineEdit, f, Trims::WhenWide); }
int xfFormatViewport::CreateStaticHyperlink(xfFieldModel* f) { return makeFieldControl(xfControlClass::Hyperlink, f, Trims::WhenWide); }
int xfFormatViewport::CreateStaticScroll(xfFieldModel* f) { return makeFieldControl(xfControlClass::Scroll, f, Trims::WhenWide); }
int xfFormatViewport::CreateStaticSWFGraphControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::SWFGraph, f, Trims::WhenWide); }
int xfFormatViewport::CreateStaticCallControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::Call, f, Trims::WhenWide); }
int xfFormatViewport::CreateDateMaskControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::DateMask, f, Trims::WhenWide); }
int xfFormatViewport::CreateCsEditCtrl(xfFieldModel* f) { return makeFieldControl(xfControlClass::CsEdit, f, Trims::WhenWide); }
int xfFormatViewport::CreateExtendedComboEdit(xfFieldModel* f) { return makeFieldControl(xfControlClass::ExtendedComboEdit, f, Trims::ExtendedCombo); }
int xfFormatViewport::CreateStaticLobControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::LargeObject, f, Trims::WhenWide); }
int xfFormatViewport::CreateStaticFileBrowserControl(xfFieldModel* f) { return makeFieldControl(xfControlClass::FileBrowser, f, Trims::WhenWide); }
int xfFormatViewport::CreateButtonXP(xfFieldModel* f) { return makeFieldControl(xfControlClass::ButtonXP, f, Trims::None); }

int xfFormatViewport::CreateDynamicSQLControl(xfFieldModel* f)
{
    const xfDynamicSqlMaker& maker = xfFindDynamicSqlControl();
    // Goes past makeFieldControl: no trims are applied and drops are not switched off here, so
    // whatever this control needs is left to its maker. Without a maker the result is 0.
    return maker ? maker(*this, *f) : 0;
}
