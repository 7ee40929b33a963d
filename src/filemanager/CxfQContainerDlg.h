#pragma once

// A window that may hold browsers and take what is dragged from one browser
// list to another: a local browser calls the first operation, a remote one
// the second. No window of the client is of this class, so such drops end
// without effect.
class CxfQContainerDlg
{
public:
    virtual ~CxfQContainerDlg() = default;
    virtual void OnLocalListDrop() = 0;
    virtual void OnRemoteListDrop() = 0;
};
