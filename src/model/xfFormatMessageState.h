#pragma once

#include "host/xfQuovane400Message.h"

#include <QString>
#include <QStringList>

#include <vector>

class xfBaseModel;

// The messages a record format keeps from the last answer: the error message
// that field rules raised (one, or one per field in screen order when the
// display collects every message), the subfile message of a subfile control
// format, the identifier flags that ask the host for message texts, and the
// host messages shown with the format.
class xfFormatMessageState
{
public:
    int m_errorMessageSet = 0;
    int m_messageIdPending = 0;
    int m_subfileMessageSet = 0;
    int m_subfileMessageIdPending = 0;
    int m_subfileLoadPending = 0;
    QString m_errorMessage;
    QString m_subfileMessage;
    // Parallel lists: the fields in screen order and their error texts.
    std::vector<xfBaseModel*> m_errorFields; // borrowed
    QStringList m_errorTexts;
    xfQuovane400MessageList m_messages;
};
