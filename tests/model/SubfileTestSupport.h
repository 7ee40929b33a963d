#pragma once

#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"

#include <QStringList>

#include <memory>

// A field of a subfile record at a screen position.
inline xfFieldModel* subfileField(const QString& name, char type, int length, int x, int y, int decimals = 0)
{
    auto* f = new xfFieldModel(name, QLatin1Char(type));
    f->DefW().m_Length = length;
    f->DefW().m_Decimals = decimals;
    f->DefW().m_Width = length;
    f->DefW().m_XPos = x;
    f->DefW().m_YPos = y;
    return f;
}

inline std::unique_ptr<xfAttribute> subfileAttribute(int id, const QString& rule)
{
    auto a = std::make_unique<xfAttribute>(id, rule);
    a->ParseRule();
    return a;
}

// Adds a data row whose fields take `values` in field order.
inline xfSubfileRow* addRow(xfSubfileModelEx& model, int recordNumber, const QStringList& values)
{
    xfSubfileRow* row = model.AddRow(recordNumber);
    for (int i = 0; i < values.size() && i < row->GetFieldCount(); ++i)
        row->GetField(i)->SetValue(values.at(i), false);
    return row;
}
