#pragma once

#include <QString>

// The customisation key under which a user setting is saved on the host:
// what it belongs to (display file, format, field, function key, option,
// menu function), whether it is the standard definition, and for whom
// (information system, language, group, user).
class xfCustomKeys
{
public:
    xfCustomKeys() = default;
    ~xfCustomKeys() = default;

    // Copies the flags and every text except the library (which stays the
    // owner's); the reserved value becomes 0.
    void CopyFrom(const xfCustomKeys& other);

    int m_reserved = 0;
    int m_standard = 0;
    int m_displayFileSelected = 0;
    int m_fieldSelected = 0;
    int m_recordFormatSelected = 0;
    int m_functionKeySelected = 0;
    int m_menuFunctionSelected = 0;
    int m_optionSelected = 0;
    int m_informationSystemSelected = 0;
    int m_languageSelected = 0;
    int m_groupSelected = 0;
    int m_userSelected = 0;
    QString m_displayFileLibrary;
    QString m_library;
    QString m_displayFile;
    QString m_field;
    QString m_recordFormat;
    QString m_informationSystem;
    QString m_language;
    QString m_group;
    QString m_user;
    QString m_option;
    QString m_functionKey;
    QString m_menuFunction;
    int m_changed = 0;
};
