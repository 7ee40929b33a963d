#pragma once

#include "model/xfFieldModel.h"

// A cell of a subfile's filter rows: a copy of a subfile field whose value
// is the condition the user typed, with the flag the filter dialog sets
// when the condition was built in its advanced mode (then it is sent to the
// host exactly as typed).
class xfFiltersGridField : public xfFieldModel
{
public:
    xfFiltersGridField(const QString& name, QChar dataType) : xfFieldModel(name, dataType) {}
    explicit xfFiltersGridField(const xfFieldModel& source) : xfFieldModel(source) {}

    bool IsFiltersGridField() const override { return true; }

    int m_advanced = 0;
};
