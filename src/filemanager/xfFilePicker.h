#pragma once

#include <QString>

class QWidget;

// The desktop's folder and file pickers of the browsers, behind one
// interface so that tests answer them.
class xfFilePicker
{
public:
    virtual ~xfFilePicker() = default;
    // A folder chosen by the user (directories only); empty when none.
    virtual QString ChooseFolder(QWidget* parent, const QString& title) = 0;
    // An existing file chosen by the user; empty when none.
    virtual QString ChooseFile(QWidget* parent, const QString& title, const QString& filter) = 0;
};

// The picker in use: the desktop's QFileDialog unless a test installed its own.
xfFilePicker& xfGetFilePicker();
// Installs `picker` (not owned); null puts the desktop's back.
void xfSetFilePicker(xfFilePicker* picker);
