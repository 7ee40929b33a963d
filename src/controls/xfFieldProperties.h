#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

class xfFieldModel;

// The "Campo" page of the properties dialog: what the display file says
// about a field (name, description, types, style, sizes, position and its
// format), each in a read-only edit. The values are read from the field
// before the page is shown; nothing goes back to the model.
class xfFieldProperties : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IdName = 7081, IdDescription = 7082, IdFieldType = 7083, IdStyle = 7084, IdLength = 7085,
        IdHeight = 7086, IdX = 7087, IdDecimals = 7088, IdY = 7089, IdControlType = 7091,
        IdCharacters = 7098, IdFormat = 7192,
    };

    explicit xfFieldProperties(QWidget* parent = nullptr);
    ~xfFieldProperties() override;

    // Takes the values of `field` (nothing without one).
    void ReadValues(xfFieldModel* field);
    int OnInitDialog() override;

    QString m_name;
    QString m_description;
    QString m_fieldType;
    QString m_controlType;
    QString m_style;
    QString m_characters;
    QString m_decimals;
    QString m_length;
    QString m_height;
    QString m_x;
    QString m_y;
    // The field's format as the properties dialog gives it (without "QV").
    QString m_format;
};

