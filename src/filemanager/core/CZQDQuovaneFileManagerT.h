#pragma once

#include "filemanager/core/CZQDEvent.h"
#include "filemanager/core/CZQDQuovaneFileManager.h"
#include "filemanager/core/CZQDThread.h"

#include <atomic>
#include <mutex>

// The IFS manager of the browsers that must stay responsive: its slow
// operations (listings, transfers, folders, removals) are handed to one
// worker thread, one at a time, and answer at once (0 or null); the caller
// reads IsRequestRefused, waits for the "done" event and takes a listing
// from GetLastResult. Quick operations (paths, settings) go straight to the
// worker's manager on the caller's thread. Files in edit do as well, but
// never beside an operation: a look at an editor while one runs answers
// "running" and looks again later; opening and ending an edit wait until
// the worker is idle, and nothing is queued while they run. Boxes the worker's manager raises
// are shown on the user-interface thread by the message-box hook.
class CZQDQuovaneFileManagerT : public CZQDThread, public CZQDQuovaneFileManager
{
public:
    // Codes of the queued operations.
    enum Operation : qint16 {
        OpNone = -1,
        OpListDirectory = 0,
        OpListTree = 1,
        OpGetFile = 2,
        OpPutFile = 3,
        OpMakeDir = 4,
        OpRemoveDir = 5,
        OpRemoveFile = 6,
        OpCp = 7,
        OpMv = 8,
    };

    CZQDQuovaneFileManagerT();
    // Tells the worker to end and waits for it, without a time limit: the
    // operation in progress is bounded by the gateway session's time-outs,
    // and the manager it uses must stay whole until it returns.
    ~CZQDQuovaneFileManagerT() override;

    // Starts the worker unless it runs; the started marker.
    int Start() override;
    void Run() override;

    // On the caller's thread: the user goes in upper case, the password as
    // given (it is held in memory only and masked in traces).
    int OpenConnection(const QString& host, const QString& user, const QString& password, int connectionFlag,
                       int port) override;

    // Queued: 0 or null at once.
    CxfQFileManagerList* ListDirectory(const QString& path) override;
    std::unique_ptr<CxfQFileManagerList> ListTree(const QString& path, const QString& basePath) override;
    int GetFile(const QString& remotePath, const QString& localPath) override;
    int PutFile(const QString& localPath, const QString& remotePath) override;
    int MakeDir(const QString& path, int flag = 0) override;
    int RemoveDir(const QString& path, int recursive) override;
    int RemoveFile(const QString& path) override;
    int cp(const QString& source, const QString& target) override;
    int mv(const QString& source, const QString& target) override;

    // Straight to the worker's manager.
    int ChangeDirectory(const QString& path) override;
    QString GetCurrentPath() const override;
    QString ResolvePath(const QString& path) override;
    int IsValidPath(const QString& path) override;
    int IsRootPath(const QString& path) override;
    QString GetParentPath(const QString& path) override;
    void SetRootPath(const QString& path) override;
    QString GetRootPath() const override;
    void SetHomePath(const QString& path) override;
    QString GetHomePath() const override;
    void SetShowDirectories(int show) override;
    int GetShowDirectories() const override;
    void SetShowFiles(int show) override;
    int GetShowFiles() const override;
    int IsEditorRunning(xfEditorHandle editor) override;
    xfEditorHandle OpenForEdit(const QString& path) override;
    void EndEdit(xfEditorHandle editor) override;
    int HasFilesInEdit() override;
    int HasActiveTransfers() override;
    void EndAllEdits() override;

    // An operation is pending or running, or the caller's thread uses the
    // worker's manager for a file in edit.
    bool IsBusy();

    // 1 when the last queued call found an operation pending or running
    // (or no worker) and queued nothing.
    int IsRequestRefused() const { return m_refused; }
    // What the last listing or tree operation gave: the worker's listing,
    // or the tree this manager keeps until the next tree operation.
    CxfQFileManagerList* GetLastResult() const { return m_result; }
    // Set after every operation, reset when the next one is queued.
    CZQDEvent& GetDoneEvent() { return m_done; }
    CZQDQuovaneFileManager& Worker() { return m_worker; }

private:
    // Marks the caller's own use of the worker's manager.
    struct DirectUse
    {
        explicit DirectUse(CZQDQuovaneFileManagerT& manager)
            : m_manager(manager)
        {
            ++m_manager.m_direct;
        }
        ~DirectUse() { --m_manager.m_direct; }
        DirectUse(const DirectUse&) = delete;
        DirectUse& operator=(const DirectUse&) = delete;
        CZQDQuovaneFileManagerT& m_manager;
    };
    // Waits, with the caller's events flowing, until no operation runs;
    // false when one still does (no worker to wait for).
    bool AwaitIdle();
    // Queues `operation`; its refused flag tells whether it was.
    void Queue(Operation operation, const QString& first, const QString& second = QString(), int number = 0);
    void RunPending();

    CZQDQuovaneFileManager m_worker;
    std::atomic<int> m_started{0};
    Operation m_operation = OpNone;
    QString m_first;
    QString m_second;
    int m_number = 0;
    int m_refused = 0;
    std::atomic<int> m_direct{0};
    CxfQFileManagerList* m_result = nullptr;
    std::unique_ptr<CxfQFileManagerList> m_tree;
    // Taking a request and ending one are each one step: the end of an
    // operation must never clear the next one queued the moment it is done.
    std::mutex m_queueLock;
    CZQDEvent m_request;
    CZQDEvent m_busy;
    CZQDEvent m_done;
    CZQDEvent m_quit;
};
