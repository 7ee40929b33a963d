#pragma once

#include "model/xfFieldServices.h"

#include <QHash>

#include <memory>
#include <vector>

// The environment's answers to the field models about host commands: the
// commands of the environment's command map, with each command's parameter
// records as the field rules a field must match.
class xfEnvironmentFieldServices : public xfFieldServices
{
public:
    bool HasCommandKey(const QString& key) const override;
    // Valid until the next call.
    std::vector<const xfHostCommand*> GetCommands(const QString& category) const override;

private:
    mutable std::vector<std::unique_ptr<xfHostCommand>> m_commands;
};

// The instance the environment installs when it becomes current.
xfEnvironmentFieldServices& xfGetEnvironmentFieldServices();
