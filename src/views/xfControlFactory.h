#pragma once

#include <functional>
#include <memory>

class xfBaseViewport;
class xfFieldModel;
class xfFieldViewport;
class xfFormatModel;
class xfFormatViewport;

// The control classes of the component factory, one per factory entry.
enum class xfControlClass {
    Edit, ComboBox, EditMask, StaticText, Button, StaticImage, StaticBrowser, ButtonImage, Frame, GroupBox,
    CheckBox, PushButtonGroup, RadioButtonGroup, CheckButtonGroup, MultilineEdit, Hyperlink, Scroll,
    SWFGraph, Call, DateMask, CsEdit, ExtendedComboEdit, LargeObject, FileBrowser, ButtonXP,
    Count
};

// Constructs the (not yet created) control of a class; the factory entry
// then trims the field's rectangle, runs the control's CreateControl and
// adds it to the format. Each control's own work registers its class; a
// class without a registration makes no control, as a code without an
// entry does.
using xfFieldControlMaker = std::function<std::unique_ptr<xfFieldViewport>(xfFieldModel& field)>;
void xfRegisterFieldControl(xfControlClass cls, xfFieldControlMaker maker);
const xfFieldControlMaker& xfFindFieldControl(xfControlClass cls);

// The components that are not field controls: the subfile pane of a
// subfile format, the tab container of a tab folder and the dynamic SQL
// grid of a code-47 field. Each registration does the whole creation and
// answers the component (already added to `owner`), or null.
using xfSubformatComponentMaker = std::function<xfBaseViewport*(xfFormatViewport& owner, xfFormatModel& format)>;
using xfDynamicSqlMaker = std::function<int(xfFormatViewport& owner, xfFieldModel& field)>;
void xfRegisterSubfileComponent(xfSubformatComponentMaker maker);
void xfRegisterTabComponent(xfSubformatComponentMaker maker);
void xfRegisterDynamicSqlControl(xfDynamicSqlMaker maker);
const xfSubformatComponentMaker& xfFindSubfileComponent();
const xfSubformatComponentMaker& xfFindTabComponent();
const xfDynamicSqlMaker& xfFindDynamicSqlControl();
