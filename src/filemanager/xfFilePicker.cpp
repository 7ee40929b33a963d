/*
 * Chooses between the desktop's dialogs and a replacement picker held in one process-wide pointer,
 * looked up afresh on each request.
 */
#include "filemanager/xfFilePicker.h"

#include <QFileDialog>

namespace {

class DesktopFilePicker : public xfFilePicker
{
public:
    QString ChooseFolder(QWidget* parent, const QString& title) override
    {
        return QFileDialog::getExistingDirectory(parent, title, QString(), QFileDialog::ShowDirsOnly);
    }
    QString ChooseFile(QWidget* parent, const QString& title, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, QString(), filter);
    }
};

// Returned by reference so that the setter can assign through it.
xfFilePicker*& installed()
{
    static xfFilePicker* picker = nullptr;
    return picker;
}

} // namespace

xfFilePicker& xfGetFilePicker()
{
    static DesktopFilePicker desktop;
    return installed() ? *installed() : desktop;
}

void xfSetFilePicker(xfFilePicker* picker)
{
    // The picker must outlive its installation, since only its address is kept.
    installed() = picker;
}
