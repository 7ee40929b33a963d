#include "shell/xfClientFieldControlServices.h"

#include "shell/core/xfSpokenPrompts.h"
#include "shell/xfQtTextToSpeechVoice.h"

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
