#pragma once

#include <QString>
#include <QStringList>

#include <array>

struct xfQvCmd;

// One host command prepared for one field or subfile row: a copy of the
// command definition's texts and numbers with the values, types and lengths
// of its up to ten parameters.
class xfCommandValues
{
public:
    static constexpr int kMaxParameters = 10;

    xfCommandValues() { ResetIndexedValues(); }
    virtual ~xfCommandValues() = default;

    // The ten parameter lengths back to -1 ("no length"); types stay.
    void ResetIndexedValues() { m_lengths.fill(-1); }
    // Copies the command's texts and numbers, sets ten empty parameter
    // values, and the type and length of each parameter in use (LO, or LT
    // when LO is below 1). A command that counts more than ten parameters
    // fills the first ten.
    void FillFromCommand(const xfQvCmd& command);

    QStringList m_values; // the caller sets it to 10 entries before filling
    QString m_text;
    QString m_command;
    QString m_commandBefore;
    QString m_commandAfter;
    std::array<QString, kMaxParameters> m_types;
    QString m_commandKey;
    QString m_icon;
    std::array<int, kMaxParameters> m_lengths{};
    int m_parameterCount = 0;
    int m_EXSYS = 0;
    int m_EXMOD = 0;
    int m_commandId = 0;
    std::array<QString, 5> m_context; // display-file library, format, field, two more
    std::array<int, 6> m_numbers{};

    // Where a field's command came from and how it runs: the names of its
    // parameters, the display file (library and name), format and field
    // whose settings count its use, the kind of command (EXSYS: 0 host,
    // 1 PC) and, for a host command, its run mode (EXMOD: 0 in the job,
    // 1 in a new session document).
    std::array<QString, kMaxParameters> m_parameterNames;
    QString m_displayFileLibrary;
    QString m_displayFileName;
    QString m_formatName;
    QString m_fieldName;
    int CommandType() const { return m_EXSYS; }
    int RunMode() const { return m_EXMOD; }
};
