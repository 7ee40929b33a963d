#pragma once

#include "host/xfQuovane400TransferAgent.h"

#include <atomic>

class CxfQFMTSessionEventHandler;

// The file manager's one-shot transfer agent: every operation opens its own
// file-manager session (user agent "QUOVANE400 5.70"), which reports its
// transfers to the agent's event handler (not owned; none by default).
class CxfQFMTAgent : public xfQuovane400TransferAgent
{
public:
    CxfQFMTAgent() = default;
    ~CxfQFMTAgent() override = default;

    void SetEventHandler(CxfQFMTSessionEventHandler* handler) { m_handler = handler; }
    CxfQFMTSessionEventHandler* GetEventHandler() const { return m_handler; }
    // Handed to every session the agent opens (see CxfQFMTSession).
    void SetCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }

    // Gateway actions on one IFS path, each through its own session after
    // the connection's preparation: 1 only when the gateway answered
    // PROCEED. CHKIFSPATH makes sure a folder exists (creating it),
    // RMVIFSPATH removes a folder, RMIFSOBJ removes an object.
    int CheckRemotePath(const QString& path);
    // The connection test before each file of a transfer batch (the base's
    // TestConnection); tests put a scripted agent in its place.
    virtual int TestTransferConnection(const QString& host, const QString& user, const QString& password);
    int RemoveRemotePath(const QString& path);
    int RemoveRemoteFile(const QString& path);

protected:
    std::unique_ptr<xfQuovane400Session> NewSession() const override;

private:
    // Runs `action` on a new connected session; PROCEED answers 1.
    int RunAction(int (xfQuovane400Session::*action)(const QString&), const QString& path);

    CxfQFMTSessionEventHandler* m_handler = nullptr;
    const std::atomic<bool>* m_cancel = nullptr;
};
