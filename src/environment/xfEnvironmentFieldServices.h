#pragma once

#include "model/xfSubfileFieldServices.h"

#include <QHash>

#include <memory>
#include <vector>

// The environment's answers to the field models about host commands: the
// commands of the environment's command map, with each command's parameter
// records as the field rules a field must match.
// It derives from the subfile model's services so that one installed
// object answers the subfile questions as well.
class xfEnvironmentFieldServices : public xfSubfileFieldServices
{
public:
    bool HasCommandKey(const QString& key) const override;
    // Valid until the next call.
    std::vector<const xfHostCommand*> GetCommands(const QString& category) const override;
    // The colours of the environment's drawing style (xfEnvironmentStyles.cpp).
    xfFieldStyleColours GetStyleColours(const QString& styleName) const override;
    // The placeholder an image field shows for its link until the picture
    // is there: the link's kind decides it.
    bool GetURLBitmap(const QString& link, QString& bitmap) const override;

private:
    mutable std::vector<std::unique_ptr<xfHostCommand>> m_commands;
};

// The instance the environment installs when it becomes current.
xfEnvironmentFieldServices& xfGetEnvironmentFieldServices();

// The drawing-style answers to the format and subfile models; installed
// with the field services when an environment becomes current.
void xfInstallEnvironmentStyleServices();
