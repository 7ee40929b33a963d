#pragma once

#include "controls/xfFieldControlServices.h"

// The client's field-control services, installed at start-up: spoken
// output of the focused field and of typed characters.
class xfClientFieldControlServices : public xfFieldControlServices
{
public:
    // --- spoken output
    void SpeakCharacter(QChar character, xfFieldModel* field) override;
    void SpeakFieldContents(const QString& text, xfFieldModel* field) override;
    // --- end of spoken output
};

xfClientFieldControlServices& xfGetClientFieldControlServices();
// Installs them, with the speaker's voice of the desktop.
void xfInstallClientFieldControlServices();
