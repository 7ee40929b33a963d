#pragma once

#include "controls/xfStaticControl.h"

#include <QString>

#include <functional>
#include <memory>

// What a call field asks of the telephone: the four properties of the next
// call, then the call placed, connected or ended. The field puts the
// properties in the order extra text, destination, address kind, media and
// asks whether the telephone is busy before it places a call.
class xfDialer
{
public:
    virtual ~xfDialer() = default;
    virtual void SetAddressType(int kind) = 0;
    virtual void SetDestination(const QString& destination) = 0;
    virtual void SetMediaType(int media) = 0;
    virtual void SetExtraText(const QString& text) = 0;
    virtual int Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void CallTo() = 0;
    virtual bool IsBusy() = 0;
};

// The desktop's telephone: the destination goes to the desktop's handler of
// "tel:" addresses, or of "sip:" ones for internet addresses (kind 16),
// once the user agreed, since the host asks for the call without a gesture
// of the user. The extra text has no place in an address and is kept only.
// Busy from a call placed until it is ended.
class xfDesktopDialer : public xfDialer
{
public:
    void SetAddressType(int kind) override { m_kind = kind; }
    void SetDestination(const QString& destination) override { m_destination = destination; }
    void SetMediaType(int media) override { m_media = media; }
    void SetExtraText(const QString& text) override { m_extra = text; }
    int Connect() override { return Dial(); }
    void Disconnect() override { m_busy = false; }
    void CallTo() override { Dial(); }
    bool IsBusy() override { return m_busy; }

    // The address the desktop gets for a kind and a destination.
    static QString AddressOf(int kind, const QString& destination);

private:
    int Dial();

    int m_kind = 1;
    int m_media = 1;
    QString m_destination;
    QString m_extra;
    bool m_busy = false;
};

// Makes the telephone of a new call field; tests install a recorder, an
// empty maker puts the desktop's back.
using xfDialerMaker = std::function<std::unique_ptr<xfDialer>()>;
void xfSetDialerMaker(xfDialerMaker maker);

// A telephone call field (control type 51): its value is a command for the
// telephone, not a text to show, so its own window stays hidden. A value an
// answer brings is taken once: the field is emptied and marked changed, and
// the command runs at the first 500 ms tick more than three seconds later.
// "CALLTO;kind;destination;media;extra;" places a call, "CONNECT;..."
// connects, "DISCONNECT" ends the call.
class xfStaticCallControl : public xfStaticControl
{
    Q_OBJECT
public:
    xfStaticCallControl();
    ~xfStaticCallControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    int UpdateView() override;
    int TimerEventExecute(xfModelMessage* event) override;
    void ExecuteCallCommand(const QString& text);
    // Fills the members from a command text. A text whose command word is
    // none of the three changes nothing, so that no later call reaches a
    // destination such a text named.
    void ParseCallCommand(const QString& text);
    int ShowContextMenu(int x, int y) override;
    // The window never shows, whatever the field's state.
    void ShowViewport() override
    {
        xfStaticControl::ShowViewport();
        hide();
    }

    static constexpr int kTickPeriod = 500;
    static constexpr int kCommandDelay = 3;

    bool IsInCall() const { return m_inCall; }
    bool HasDialer() const { return m_dialer != nullptr; }
    const QString& GetCommand() const { return m_command; }
    const QString& GetDestination() const { return m_destination; }
    const QString& GetExtraText() const { return m_extraText; }
    int GetAddressType() const { return m_addressType; }
    int GetMediaType() const { return m_mediaType; }

private:
    std::unique_ptr<xfDialer> m_dialer;
    bool m_inCall = false;
    QString m_command;
    QString m_destination;
    QString m_extraText;
    int m_addressType = 1;
    int m_mediaType = 1;
    bool m_executing = false;
};
