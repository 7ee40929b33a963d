#pragma once

#include <QString>

class xfFieldModel;

// The value after "*BLANK" in apostrophes of the field's attribute 2199: the
// value that stands for a blank date. False when the field names none.
bool xfBlankDateValue(xfFieldModel* field, QString& value);
