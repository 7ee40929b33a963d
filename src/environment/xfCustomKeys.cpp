/*
 * Copies one customisation key's state into another, member by member, so a member added to the
 * class is carried over only if a line for it is added here.
 */
#include "environment/xfCustomKeys.h"

// m_displayFileLibrary is copied although m_library is not. m_changed is copied too, so the target
// loses its own change mark and takes the source's.
void xfCustomKeys::CopyFrom(const xfCustomKeys& other)
{
    m_reserved = 0;
    m_standard = other.m_standard;
    m_displayFileSelected = other.m_displayFileSelected;
    m_fieldSelected = other.m_fieldSelected;
    m_recordFormatSelected = other.m_recordFormatSelected;
    m_functionKeySelected = other.m_functionKeySelected;
    m_menuFunctionSelected = other.m_menuFunctionSelected;
    m_optionSelected = other.m_optionSelected;
    m_informationSystemSelected = other.m_informationSystemSelected;
    m_languageSelected = other.m_languageSelected;
    m_groupSelected = other.m_groupSelected;
    m_userSelected = other.m_userSelected;
    m_displayFileLibrary = other.m_displayFileLibrary;
    m_displayFile = other.m_displayFile;
    m_field = other.m_field;
    m_recordFormat = other.m_recordFormat;
    m_informationSystem = other.m_informationSystem;
    m_language = other.m_language;
    m_group = other.m_group;
    m_user = other.m_user;
    m_option = other.m_option;
    m_functionKey = other.m_functionKey;
    m_menuFunction = other.m_menuFunction;
    m_changed = other.m_changed;
}
