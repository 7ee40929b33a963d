/*
 * Copies a command definition into a value object, replacing the earlier command's values and
 * lengths before the parameter loop sets the new ones.
 */
#include "environment/xfCommandValues.h"

#include "environment/xfQvCmdMap.h"

void xfCommandValues::FillFromCommand(const xfQvCmd& command)
{
    m_values.clear();
    for (int i = 0; i < kMaxParameters; ++i)
        m_values.append(QString());
    m_command = command.m_command;
    m_commandId = command.m_id;
    m_text = command.m_text;
    m_parameterCount = command.m_parameterCount;
    m_EXSYS = command.m_EXSYS;
    m_EXMOD = command.m_EXMOD;
    m_commandBefore = command.m_commandBefore;
    m_commandAfter = command.m_commandAfter;
    m_commandKey = command.m_commandKey;
    m_icon = command.m_icon;
    ResetIndexedValues();
    for (int i = 0; i < command.ParameterCount(); ++i) {
        const xfQvCmdParameter& p = command.m_parameters[size_t(i)];
        m_types[size_t(i)] = p.T;
        // LO 0 with LT 12 gives 12; LO 5 with LT 12 gives 5. Slots past the last parameter keep
        // -1.
        m_lengths[size_t(i)] = p.LO < 1 ? p.LT : p.LO;
    }
}

