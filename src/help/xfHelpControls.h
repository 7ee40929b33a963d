#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>

#include <initializer_list>

// What the help dialogs share in building their controls: controls named
// by their ids ("ctl<id>") and their texts set from the string table.

inline QString xfHelpControlName(int id)
{
    return QStringLiteral("ctl%1").arg(id);
}

// A new control of type T named after `id`.
template <typename T>
T* xfMakeHelpControl(int id, QWidget* parent)
{
    auto* w = new T(parent);
    w->setObjectName(xfHelpControlName(id));
    return w;
}

struct xfHelpControlText
{
    int control;
    int text;          // string table id
    const char* fallback;
};

// Sets each control's text from the string table (the fallback where it has
// none); group boxes take theirs as titles.
void xfSetHelpControlTexts(xfBaseDialog* dialog, std::initializer_list<xfHelpControlText> texts);
