#include "shell/xfClientFieldControlServices.h"

#include "controls/xfEditControl.h"
#include "controls/xfSubEditCBControl.h"

std::unique_ptr<xfValueListWindow> xfClientFieldControlServices::CreateValueList(xfEditControl& owner,
                                                                                const QStringList& entries)
{
    auto list = std::make_unique<xfSubEditCBControl>(owner.parentWidget());
    list->setObjectName(owner.objectName() + QStringLiteral("ValueList"));
    list->addItems(entries);
    // The edit gives its list room for the dropped lines too: the box
    // itself stays one line high.
    list->setMaximumHeight(qMax(owner.height(), list->sizeHint().height()));
    list->SetOwner(&owner);
    return list;
}

xfClientFieldControlServices& xfGetClientFieldControlServices()
{
    static xfClientFieldControlServices services;
    return services;
}

void xfInstallClientFieldControlServices()
{
    xfSetFieldControlServices(&xfGetClientFieldControlServices());
}
