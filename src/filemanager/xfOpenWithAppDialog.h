#pragma once

#include "bars/xfBaseDialog.h"

#include <QString>
#include <QStringList>

class QListWidget;

// "Apri con...": the desktop's applications for a file's type in a list;
// OK opens the file with the chosen one. The applications are those GIO
// knows for the type (all that show in menus when none is registered).
class xfOpenWithAppDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    explicit xfOpenWithAppDialog(const QString& file, QWidget* parent = nullptr);
    ~xfOpenWithAppDialog() override;

    int OnInitDialog() override;
    // The desktop ids ("x.desktop") of the listed applications, in order.
    const QStringList& ApplicationIds() const { return m_ids; }
    QListWidget* ApplicationList() const { return m_list; }
    // Opens the file with the selected application: the started process's
    // identifier, -1 when started without one, 0 when nothing was started.
    qint64 LaunchSelected();

    // The dialog shown modally for `file`; what LaunchSelected answered,
    // 0 when the user cancelled.
    static qint64 Run(const QString& file);

private:
    QString m_file;
    QStringList m_ids;
    QListWidget* m_list = nullptr;
};

// Makes the "openas" verb of the desktop opening ask through this dialog.
void xfInstallOpenWithChooser();
