#pragma once

#include "shell/xfResourceString.h"

#include <QDialog>

class QLineEdit;

// "Prompt esecuzione comandi": one host command to run, typed in upper case.
// The caller presets and reads m_command.
class xfGenericCommandPromptDialog : public QDialog
{
    Q_OBJECT
public:
    enum { IdCommand = 7027, IdLabel = 58030 };
    explicit xfGenericCommandPromptDialog(QWidget* parent = nullptr);

    QString m_command;
    xfResourceString m_titleText;
    xfResourceString m_labelText;

    void setVisible(bool visible) override;
    void accept() override;

private:
    QLineEdit* m_edit = nullptr;
    bool m_initialised = false;
};
