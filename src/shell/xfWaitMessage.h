#pragma once

#include "shell/xfWaitBox.h"

class QLabel;

// The please-wait box: an icon and a text, centred on its owner.
class xfWaitMessage : public xfWaitBox
{
    Q_OBJECT
public:
    enum { IdText = 7039 };
    explicit xfWaitMessage(QWidget* owner = nullptr);

    QLabel* textLabel() const { return m_label; }

protected:
    void ExchangeText() override;
    void Place() override;

private:
    QLabel* m_icon = nullptr;
    QLabel* m_label = nullptr;
};
