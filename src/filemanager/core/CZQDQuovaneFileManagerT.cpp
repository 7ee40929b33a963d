#include "filemanager/core/CZQDQuovaneFileManagerT.h"

#include "environment/xfTrace.h"

#include <QCoreApplication>

namespace {

// How long the idle worker sleeps between looks at its request.
constexpr int kIdlePollMs = 50;

} // namespace

CZQDQuovaneFileManagerT::CZQDQuovaneFileManagerT() = default;

CZQDQuovaneFileManagerT::~CZQDQuovaneFileManagerT()
{
    m_quit.Set();
    Stop();
}

int CZQDQuovaneFileManagerT::Start()
{
    if (!m_started) {
        m_started = 1;
        if (!CZQDThread::Start())
            m_started = 0;
    }
    return m_started;
}

void CZQDQuovaneFileManagerT::Run()
{
    for (;;) {
        if (m_request.Wait(0))
            RunPending();
        if (m_quit.Wait(kIdlePollMs))
            break;
    }
    m_started = 0;
}

void CZQDQuovaneFileManagerT::RunPending()
{
    m_done.Reset();
    m_busy.Set();
    switch (m_operation) {
    case OpListDirectory:
        m_result = m_worker.ListDirectory(m_first);
        break;
    case OpListTree:
        m_tree = m_worker.ListTree(m_first, m_second);
        m_result = m_tree.get();
        break;
    case OpGetFile:
        m_worker.GetFile(m_first, m_second);
        break;
    case OpPutFile:
        m_worker.PutFile(m_first, m_second);
        break;
    case OpMakeDir:
        m_worker.MakeDir(m_first, m_number);
        break;
    case OpRemoveDir:
        m_worker.RemoveDir(m_first, m_number);
        break;
    case OpRemoveFile:
        m_worker.RemoveFile(m_first);
        break;
    case OpCp:
        m_worker.cp(m_first, m_second);
        break;
    case OpMv:
        m_worker.mv(m_first, m_second);
        break;
    case OpNone:
        break;
    }
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_operation = OpNone;
    m_request.Reset();
    m_busy.Reset();
    m_done.Set();
}

void CZQDQuovaneFileManagerT::Queue(Operation operation, const QString& first, const QString& second, int number)
{
    m_refused = 1;
    if (!Start())
        return;
    std::lock_guard<std::mutex> lock(m_queueLock);
    // One operation at a time: pending or running, the request stays set;
    // none while the caller's thread uses the worker's manager itself.
    if (m_request.Wait(0) || m_direct > 0)
        return;
    m_operation = operation;
    m_first = first;
    m_second = second;
    m_number = number;
    m_done.Reset();
    m_request.Set();
    m_refused = 0;
}

int CZQDQuovaneFileManagerT::OpenConnection(const QString& host, const QString& user, const QString& password,
                                            int connectionFlag, int port)
{
    xfAddTraceSecret(password);
    const int result = m_worker.OpenConnection(host, user.toUpper(), password, connectionFlag, port);
    // What the worker settled on is readable here as well.
    SetConnection(m_worker.GetHost(), m_worker.GetUser(), m_worker.GetPassword(), m_worker.GetConnectionFlag(),
                  m_worker.GetPort());
    SetSecure(m_worker.IsSecure());
    return result;
}

// --- queued ---------------------------------------------------------------------

CxfQFileManagerList* CZQDQuovaneFileManagerT::ListDirectory(const QString& path)
{
    Queue(OpListDirectory, path);
    return nullptr;
}

std::unique_ptr<CxfQFileManagerList> CZQDQuovaneFileManagerT::ListTree(const QString& path, const QString& basePath)
{
    Queue(OpListTree, path, basePath);
    return nullptr;
}

int CZQDQuovaneFileManagerT::GetFile(const QString& remotePath, const QString& localPath)
{
    Queue(OpGetFile, remotePath, localPath);
    return 0;
}

int CZQDQuovaneFileManagerT::PutFile(const QString& localPath, const QString& remotePath)
{
    Queue(OpPutFile, localPath, remotePath);
    return 0;
}

int CZQDQuovaneFileManagerT::MakeDir(const QString& path, int flag)
{
    Queue(OpMakeDir, path, QString(), flag);
    return 0;
}

int CZQDQuovaneFileManagerT::RemoveDir(const QString& path, int recursive)
{
    Queue(OpRemoveDir, path, QString(), recursive);
    return 0;
}

int CZQDQuovaneFileManagerT::RemoveFile(const QString& path)
{
    Queue(OpRemoveFile, path);
    return 0;
}

int CZQDQuovaneFileManagerT::cp(const QString& source, const QString& target)
{
    Queue(OpCp, source, target);
    return 0;
}

int CZQDQuovaneFileManagerT::mv(const QString& source, const QString& target)
{
    Queue(OpMv, source, target);
    return 0;
}

// --- direct ---------------------------------------------------------------------

int CZQDQuovaneFileManagerT::ChangeDirectory(const QString& path)
{
    return m_worker.ChangeDirectory(path);
}

QString CZQDQuovaneFileManagerT::GetCurrentPath() const
{
    return m_worker.GetCurrentPath();
}

QString CZQDQuovaneFileManagerT::ResolvePath(const QString& path)
{
    return m_worker.ResolvePath(path);
}

int CZQDQuovaneFileManagerT::IsValidPath(const QString& path)
{
    return m_worker.IsValidPath(path);
}

int CZQDQuovaneFileManagerT::IsRootPath(const QString& path)
{
    return m_worker.IsRootPath(path);
}

QString CZQDQuovaneFileManagerT::GetParentPath(const QString& path)
{
    return m_worker.GetParentPath(path);
}

void CZQDQuovaneFileManagerT::SetRootPath(const QString& path)
{
    m_worker.SetRootPath(path);
}

QString CZQDQuovaneFileManagerT::GetRootPath() const
{
    return m_worker.GetRootPath();
}

void CZQDQuovaneFileManagerT::SetHomePath(const QString& path)
{
    m_worker.SetHomePath(path);
}

QString CZQDQuovaneFileManagerT::GetHomePath() const
{
    return m_worker.GetHomePath();
}

void CZQDQuovaneFileManagerT::SetShowDirectories(int show)
{
    m_worker.SetShowDirectories(show);
}

int CZQDQuovaneFileManagerT::GetShowDirectories() const
{
    return m_worker.GetShowDirectories();
}

void CZQDQuovaneFileManagerT::SetShowFiles(int show)
{
    m_worker.SetShowFiles(show);
}

int CZQDQuovaneFileManagerT::GetShowFiles() const
{
    return m_worker.GetShowFiles();
}

// --- files in edit: the worker's manager on the caller's thread, never
// beside an operation of the worker -----------------------------------------------

bool CZQDQuovaneFileManagerT::IsBusy()
{
    return m_request.Wait(0) || m_direct > 0;
}

bool CZQDQuovaneFileManagerT::AwaitIdle()
{
    // The worker's own boxes are shown by this thread's events: they flow
    // while it waits. Only the worker is waited for: a use of this thread
    // further down the stack (a box of it let a timer in) cannot end first.
    while (m_request.Wait(0) && m_started) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        m_done.Wait(20);
    }
    return !m_request.Wait(0);
}

int CZQDQuovaneFileManagerT::IsEditorRunning(xfEditorHandle editor)
{
    // The look saves a changed copy back when the editor is out of sight:
    // with the worker busy it waits for the next look.
    if (IsBusy())
        return 1;
    const DirectUse use(*this);
    return m_worker.IsEditorRunning(editor);
}

xfEditorHandle CZQDQuovaneFileManagerT::OpenForEdit(const QString& path)
{
    if (!AwaitIdle())
        return 0;
    const DirectUse use(*this);
    return m_worker.OpenForEdit(path);
}

void CZQDQuovaneFileManagerT::EndEdit(xfEditorHandle editor)
{
    AwaitIdle();
    const DirectUse use(*this);
    m_worker.EndEdit(editor);
}

int CZQDQuovaneFileManagerT::HasFilesInEdit()
{
    return m_worker.HasFilesInEdit();
}

int CZQDQuovaneFileManagerT::HasActiveTransfers()
{
    return m_worker.HasActiveTransfers();
}

void CZQDQuovaneFileManagerT::EndAllEdits()
{
    AwaitIdle();
    const DirectUse use(*this);
    m_worker.EndAllEdits();
}
