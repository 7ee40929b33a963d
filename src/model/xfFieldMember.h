#pragma once

#include <QString>

// What a record-format model asks of the field models among its members
// beyond their definition (xfField) and model base: setting a value and the
// field's condition test. xfFieldModel answers the same two calls without
// deriving from it (its objects stay a pointer smaller); any other member
// implements it. A member that answers neither way keeps its value and
// counts as not meeting its condition.
class xfFieldMember
{
public:
    virtual ~xfFieldMember() = default;

    // Sets the field's value text; `markChanged` marks it as changed by the
    // client.
    virtual void SetMemberValue(const QString& text, bool markChanged) = 0;
    // True when the field's conditions hold for the current indicators.
    virtual bool IsConditionMet() const = 0;
};
