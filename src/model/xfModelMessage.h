#pragma once

#include <QtGlobal>

#include <cstdint>

// Message objects that models send to their observers. Receivers tell the
// classes apart by GetMessageID and then switch on the message's code. A
// message usually lives on the sender's stack for one notification;
// observers must not keep it.
class xfModelMessage
{
public:
    // Identifiers of the message classes.
    enum : unsigned {
        WindowMessage = 1,
        ModelEventMessage = 2,
        SubfileMessage = 3,
        JobMessage = 6,
        ErrorMessage = 7,
        ShowMessage = 8,
        TimerEvent = 9,
    };

    virtual ~xfModelMessage() = default;

    virtual unsigned GetMessageID() const = 0;
    // Timer events answer whether they are due; other messages never are.
    virtual int IsDue() { return 0; }

    // The command flag of the message (1 at construction).
    int GetCommandFlag() const { return m_commandFlag; }
    void SetCommandFlag(int flag) { m_commandFlag = flag; }

protected:
    xfModelMessage() = default;

private:
    int m_commandFlag = 1;
};

// A window message for a format's controller: key-down (256) with Enter (13),
// page up (33) or page down (34); command (273) with a command number.
class xfWindowMessage : public xfModelMessage
{
public:
    xfWindowMessage(unsigned message, qintptr wParam, qintptr lParam)
        : m_message(message), m_wParam(wParam), m_lParam(lParam) {}
    unsigned GetMessageID() const override { return WindowMessage; }

    unsigned m_message;
    qintptr m_wParam;
    qintptr m_lParam;
};

// Sender-defined code with two data words; the family of the messages below.
class xfCodedMessage : public xfModelMessage
{
public:
    int m_code;
    std::uintptr_t m_data;
    std::uintptr_t m_data2;

protected:
    xfCodedMessage(int code, std::uintptr_t data, std::uintptr_t data2)
        : m_code(code), m_data(data), m_data2(data2) {}
};

// A model event (7 current control changed, 1 reload of a drill-down list).
class xfModelEventMessage : public xfCodedMessage
{
public:
    xfModelEventMessage(int code, std::uintptr_t data = 0, std::uintptr_t data2 = 0)
        : xfCodedMessage(code, data, data2) {}
    unsigned GetMessageID() const override { return ModelEventMessage; }
};

// Sent by the environment to the subfile format of the active session view;
// the subfile's observers act on the code.
class xfSubfileMessage : public xfCodedMessage
{
public:
    xfSubfileMessage(int code, std::uintptr_t data = 0, std::uintptr_t data2 = 0, std::uintptr_t data3 = 0)
        : xfCodedMessage(code, data, data2), m_data3(data3) {}
    unsigned GetMessageID() const override { return SubfileMessage; }

    std::uintptr_t m_data3;
};

// A job message to the environment's observers (6 a session document closed
// or changed its title; 1, 4, 5 session view and answer events).
class xfJobMessage : public xfCodedMessage
{
public:
    xfJobMessage(int code, std::uintptr_t data = 0, std::uintptr_t data2 = 0, int value = 0)
        : xfCodedMessage(code, data, data2), m_value(value) {}
    unsigned GetMessageID() const override { return JobMessage; }

    int m_value;
};

// An error message to the environment's observers (1 show a host message,
// 2 clear it, 3 a session view was initialised or activated).
class xfErrorMessage : public xfCodedMessage
{
public:
    xfErrorMessage(int code, std::uintptr_t data = 0, std::uintptr_t data2 = 0, int value = 0)
        : xfCodedMessage(code, data, data2), m_value(value) {}
    unsigned GetMessageID() const override { return ErrorMessage; }

    int m_value;
};

// Asks the observers of the environment (the frames) to show or re-arrange
// something; what each code means is the frames' business.
class xfShowMessage : public xfCodedMessage
{
public:
    xfShowMessage(int code, std::uintptr_t data = 0, std::uintptr_t data2 = 0, int data3 = 0)
        : xfCodedMessage(code, data, data2), m_data3(data3) {}
    unsigned GetMessageID() const override { return ShowMessage; }

    int m_data3;
};
