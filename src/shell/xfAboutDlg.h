#pragma once

#include "shell/xfResourceString.h"

#include <QDialog>

#include <array>

class QLabel;

// The about box: the running program's version record in four lines (name
// and product version, copyright, file version with the build date, the
// gateway program's version), or the string table's texts when the program
// carries no record.
class xfAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit xfAboutDlg(QWidget* parent = nullptr);

    // The four lines as shown (static texts 7283 to 7286).
    QString LineText(int index) const;

private:
    void OnInitDialog();

    std::array<xfResourceString, 4> m_lines;
    std::array<QLabel*, 4> m_labels{};
};
