#pragma once

#include <functional>
#include <memory>

class QEvent;
class xfBaseModel;
class xfBaseViewport;

// The controller of a viewport: it receives the keys, commands and control
// messages of the viewport's window. The format controller and the field
// controller are built by their own work and reach the viewports through
// the two factories below; without a factory a viewport has no controller
// and its messages go nowhere.
class xfViewportController
{
public:
    virtual ~xfViewportController() = default;

    virtual void SetViewport(xfBaseViewport* viewport) { m_viewport = viewport; }
    virtual void SetModel(xfBaseModel* model) { m_model = model; }
    xfBaseViewport* GetViewport() const { return m_viewport; }
    xfBaseModel* GetModel() const { return m_model; }

    // A key or mouse event of a field control of this controller's format;
    // true when it was handled (the control then does not see it).
    virtual bool RouteControlMessage(QEvent* event, xfBaseViewport* field)
    {
        (void)event;
        (void)field;
        return false;
    }
    // The viewport timer of `target` fired.
    virtual void OnViewportTimer(xfBaseViewport* target) { (void)target; }

protected:
    xfBaseViewport* m_viewport = nullptr;
    xfBaseModel* m_model = nullptr;
};

using xfControllerFactory = std::function<std::unique_ptr<xfViewportController>(xfBaseViewport& viewport)>;

// The factory of format controllers and of field controllers
// (`xfFieldController`); an empty function removes it. Without a format
// factory every format viewport gets an `xfFormatController`; an installed
// factory may answer null (no controller).
void xfSetFormatControllerFactory(xfControllerFactory factory);
void xfSetFieldControllerFactory(xfControllerFactory factory);
// A new controller for `viewport`; null when no factory is installed.
std::unique_ptr<xfViewportController> xfMakeFormatController(xfBaseViewport& viewport);
std::unique_ptr<xfViewportController> xfMakeFieldController(xfBaseViewport& viewport);
