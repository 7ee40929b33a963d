#pragma once

#include "views/xfController.h"

class xfFieldViewport;

// The controller of a field control: the commands of the field's context
// menu, of its command menus and of the command-service bar reach the
// field viewport through it. Installed as the field-controller factory.
class xfFieldController : public xfViewportController
{
public:
    xfFieldViewport* GetFieldViewport() const;

    // Runs command `id` on the field viewport; true when the id is one of
    // the field's commands (it is then handled, built or not).
    virtual bool OnCommand(int id);
    // Whether the operation behind `id` does something for this field:
    // an entry whose work is not built stays greyed.
    bool IsCommandAvailable(int id) const;
    // The viewport timer: each polling event (kind 1) of the field goes to
    // the control, and one the control carried out leaves the list.
    void OnViewportTimer(xfBaseViewport* target) override;
};

// Makes every new field viewport get an `xfFieldController`.
void xfInstallFieldController();
