#pragma once

#include "controls/xfFieldControlServices.h"

// The one field-control services object of the client, made and installed
// at start-up: the work the input controls reach outside themselves (the
// list of a field's valid values, spoken output of the focused field and of
// typed characters).
class xfClientFieldControlServices : public xfFieldControlServices
{
public:
    // The drop-down of a field's valid values: a combo box in the edit's
    // place, filled with `entries`.
    std::unique_ptr<xfValueListWindow> CreateValueList(xfEditControl& owner, const QStringList& entries) override;
    // --- spoken output
    void SpeakCharacter(QChar character, xfFieldModel* field) override;
    void SpeakFieldContents(const QString& text, xfFieldModel* field) override;
};

xfClientFieldControlServices& xfGetClientFieldControlServices();
// Installs the client's field-control services, with the speaker's voice of
// the desktop.
void xfInstallClientFieldControlServices();
