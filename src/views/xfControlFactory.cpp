/*
 * Keeps one table, shared by the whole program, of functions that build the viewport components of
 * a form, and lets other code look up or replace each entry. The table is built with its defaults
 * at the first call that touches it, whether that call registers or looks up. A lookup builds
 * nothing: it hands back a reference to the stored function, which the caller tests and then
 * calls. A registration overwrites the entry in place, so it affects later calls and leaves
 * components already built as they are.
 */
#include "views/xfControlFactory.h"

#include "controls/xfButtonControl.h"
#include "controls/xfButtonXP.h"
#include "controls/xfCheckBoxControl.h"
#include "controls/xfComboBoxControl.h"
#include "controls/xfCsEditCtrl.h"
#include "controls/xfDateMaskControl.h"
#include "controls/xfEditControl.h"
#include "controls/xfEditMaskControl.h"
#include "controls/xfExtendedComboEdit.h"
#include "controls/xfGroupboxControl.h"
#include "controls/xfMultilineEditControl.h"
#include "controls/xfStaticBrowserControl.h"
#include "controls/xfStaticCallControl.h"
#include "controls/xfStaticFileBrowserControl.h"
#include "controls/xfStaticFrameControl.h"
#include "controls/xfStaticHyperlink.h"
#include "controls/xfStaticImageControl.h"
#include "controls/xfStaticLobControl.h"
#include "controls/xfStaticSWFGraphControl.h"
#include "controls/xfStaticScroll.h"
#include "controls/xfStaticTextControl.h"
#include "subfile/xfSplitterControl.h"
#include "views/xf3DTabControl.h"

#include <array>

namespace {
// The table itself. After construction each control class has a maker and so do the subfile and
// tab entries; the dynamic SQL entry alone starts out empty.
struct Registry
{
    // Indexed by the numeric value of the class: Edit is slot 0, ComboBox slot 1, and Count is 25,
    // the size. Count must therefore stay the last enumerator, and a newly added class has an
    // empty slot until a maker is set for it.
    std::array<xfFieldControlMaker, size_t(xfControlClass::Count)> controls;
    xfSubformatComponentMaker subfile;
    xfSubformatComponentMaker tab;
    // Not set by the constructor, so it stays empty until xfRegisterDynamicSqlControl is called.
    // Calling an empty std::function throws, so a user has to test it first.
    xfDynamicSqlMaker dynamicSql;

    // Runs inside the initialisation of the static in registry(). It must write the members
    // directly: the xfRegister functions call registry() again, and re-entering a static that is
    // still being initialised is undefined behaviour.
    Registry()
    {
        // A subfile format shows as its splitter pane.
        subfile = xfCreateSplitterPane;
        // A tab folder shows its dynamic SQL fields as pages; a browser
        // field shows its page.
        tab = xfCreateTabFolder;
        // As with the other makers below, the field argument is unused: the class alone picks the
        // type, and each call yields a new control that belongs to the caller.
        controls[size_t(xfControlClass::StaticBrowser)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfStaticBrowserControl>();
        };
        // A large object edits the file its value names.
        controls[size_t(xfControlClass::LargeObject)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfStaticLobControl>();
        };
        // A call field drives the telephone; a file field lays a file
        // chooser or browser over the form.
        controls[size_t(xfControlClass::Call)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfStaticCallControl>();
        };
        controls[size_t(xfControlClass::FileBrowser)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfStaticFileBrowserControl>();
        };
        // Output fields and constants are shown by the static text.
        controls[size_t(xfControlClass::StaticText)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfStaticTextControl>();
        };
        // The input fields.
        controls[size_t(xfControlClass::Edit)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfEditControl>();
        };
        controls[size_t(xfControlClass::MultilineEdit)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfMultilineEditControl>();
        };
        controls[size_t(xfControlClass::DateMask)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfDateMaskControl>();
        };
        controls[size_t(xfControlClass::CsEdit)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfCsEditCtrl>();
        };
        controls[size_t(xfControlClass::EditMask)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfEditMaskControl>();
        };
        controls[size_t(xfControlClass::ExtendedComboEdit)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfExtendedComboEdit>();
        };
        controls[size_t(xfControlClass::ComboBox)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfComboBoxControl>();
        };
        // Button fields: the themed button.
        controls[size_t(xfControlClass::ButtonXP)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfButtonXP>();
        };
        // Fields that offer choices: the push button and the check box,
        // the titled frame and the three selection groups, which make their
        // own buttons.
        controls[size_t(xfControlClass::Button)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfButtonControl>();
        };
        controls[size_t(xfControlClass::CheckBox)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfCheckBoxControl>();
        };
        // Pictures, frames, links and the news ticker.
        controls[size_t(xfControlClass::StaticImage)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfStaticImageControl>();
        };
        controls[size_t(xfControlClass::ButtonImage)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfStaticBtnImageControl>();
        };
        controls[size_t(xfControlClass::Frame)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfStaticFrameControl>();
        };
        controls[size_t(xfControlClass::Hyperlink)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfStaticHyperlink>();
        };
        controls[size_t(xfControlClass::Scroll)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfStaticScroll>();
        };
        controls[size_t(xfControlClass::SWFGraph)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
            return std::make_unique<xfStaticSWFGraphControl>();
        };
        // Four classes share one control type. The maker does not capture cls, so the new control
        // is not told here which of the four it was made for.
        for (xfControlClass cls : {xfControlClass::GroupBox, xfControlClass::PushButtonGroup,
                                   xfControlClass::RadioButtonGroup, xfControlClass::CheckButtonGroup})
            controls[size_t(cls)] = [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
                return std::make_unique<xfGroupboxControl>();
            };
    }
};

Registry& registry()
{
    // A local static is built on first use, so a registration made while another file's globals
    // are being initialised still finds the defaults in place and is not overwritten by them
    // later.
    static Registry r;
    return r;
}
} // namespace

// Replaces the default maker of the class. An empty maker clears the slot, after which lookups for
// that class give an empty function.
void xfRegisterFieldControl(xfControlClass cls, xfFieldControlMaker maker)
{
    // Count is a size and has no slot, so a registration under it is dropped silently.
    if (cls < xfControlClass::Count)
        registry().controls[size_t(cls)] = std::move(maker);
}

// The reference points into the table, so a later registration for the same class changes what it
// reads. Copy the function to keep the present one.
const xfFieldControlMaker& xfFindFieldControl(xfControlClass cls)
{
    // Static because a reference to it is returned; an ordinary local would be gone by the time
    // the caller tests it.
    static const xfFieldControlMaker none;
    return cls < xfControlClass::Count ? registry().controls[size_t(cls)] : none;
}

// Takes the place of the splitter pane set by the constructor.
void xfRegisterSubfileComponent(xfSubformatComponentMaker maker)
{
    registry().subfile = std::move(maker);
}

void xfRegisterTabComponent(xfSubformatComponentMaker maker)
{
    registry().tab = std::move(maker);
}

// Fills the entry that has no default; a second call replaces the first.
void xfRegisterDynamicSqlControl(xfDynamicSqlMaker maker)
{
    registry().dynamicSql = std::move(maker);
}

const xfSubformatComponentMaker& xfFindSubfileComponent()
{
    return registry().subfile;
}

const xfSubformatComponentMaker& xfFindTabComponent()
{
    return registry().tab;
}

// Gives an empty function as long as nothing has been registered.
const xfDynamicSqlMaker& xfFindDynamicSqlControl()
{
    return registry().dynamicSql;
}
