#include "shell/xfClientFieldControlServices.h"

#include "controls/xfEditControl.h"
#include "controls/xfSubEditCBControl.h"
#include "shell/core/xfSpokenPrompts.h"
#include "shell/xfQtTextToSpeechVoice.h"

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

void xfClientFieldControlServices::SpeakCharacter(QChar character, xfFieldModel* field)
{
    xfSpeakTypedCharacter(character, field);
}

void xfClientFieldControlServices::SpeakFieldContents(const QString& text, xfFieldModel* field)
{
    // A new field replaces what still waits of the last one.
    xfSpeakFieldText(text, field, 0, 1);
}

xfClientFieldControlServices& xfGetClientFieldControlServices()
{
    static xfClientFieldControlServices services;
    return services;
}

void xfInstallClientFieldControlServices()
{
    xfInstallSystemVoice();
    xfSetFieldControlServices(&xfGetClientFieldControlServices());
}
