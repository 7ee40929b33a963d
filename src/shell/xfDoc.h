#pragma once

#include "queries/core/xfJobModel.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class xfActiveFormatsDlg;
class QAction;
class xfChildFrame;
class xfFormView;
class xfFormatModel;
class xfMultiDocTemplate;

// The session document: one run of a host program. Opening it sends the
// command through its job model and handles the answer's action code; only
// when a display file was loaded does its template build the frame and the
// form view around it. Closing it ends the job and tells the environment's
// observers that the set of jobs changed (job message 6).
class xfDoc : public QObject
{
    Q_OBJECT
public:
    // Commands of the session document.
    enum Command {
        CmdHostResponse = 9056,
        CmdClientRequest = 9057,
        CmdXmlDisplayFile = 9058,
        CmdActiveFormats = 9115,
        CmdJobLog = 9065,
        CmdSnaprep = 9224,
        CmdLanguage = 9110,
        CmdObjectAttributes = 9111,
        CmdTabs = 9112,
        CmdAddColumns = 9238,
        CmdExpandGrid = 9102,
        CmdCloseGrid = 9103,
        CmdCloseLevel = 9104,
        CmdExpandLevel = 9105,
        CmdToggleViews = 9028,
        CmdSyncFirst = 10100,
        CmdSyncLast = 10200,
    };

    explicit xfDoc(xfMultiDocTemplate* docTemplate);
    ~xfDoc() override;

    xfJobModel& GetJobModel() { return m_job; }
    xfFormatModel* GetRootFormat() const { return m_job.GetRootFormat(); }
    xfMultiDocTemplate* GetDocTemplate() const { return m_template; }

    // A session document is never created empty.
    bool OnNewDocument() { return false; }
    // Runs the host program of `command`; true only when a display file
    // was loaded into the root format.
    virtual bool OnOpenDocument(const QString& command);
    // Closes the frames of the document, deletes it (which ends the job)
    // and notifies the environment's observers (job message 6). Nothing of
    // the document may be used after the call.
    void OnCloseDocument();
    // Whether `frame` may close at the user's request (QVENCLO and 57373).
    virtual bool CanCloseFrame(xfChildFrame* frame);
    void UpdateFrameCounts();

    // Rebuilds the title (the argument is not used) and gives it to the
    // frames.
    virtual void SetTitle(const QString& ignored = QString());
    const QString& GetTitle() const { return m_title; }
    QString m_shortcut;

    // The format the document's commands work on: the parent format of the
    // job's master format, the master itself without a parent, else the
    // root format.
    xfFormatModel* GetWorkingFormat() const;
    // The title the job gives its master format (left-trimmed).
    QString GetMasterFormatTitle() const;

    // The commands: whether `id` is enabled now, and running it; false
    // when `id` is not a command of the document.
    static bool HandlesCommand(int id);
    bool IsCommandEnabled(int id) const;
    bool OnCommand(int id);
    // 9115: the dialog of the screen's active formats, shown window-modal
    // (it deletes itself); null when the screen has none.
    xfActiveFormatsDlg* OpenActiveFormats();

    // The views of the document (a session document has one).
    void AddView(xfFormView* view);
    void RemoveView(xfFormView* view);
    std::vector<xfFormView*> GetViews() const;

    // The document's frame, once its template made it.
    void SetFrame(xfChildFrame* frame);
    xfChildFrame* GetFrame() const;

    // The local folder "hostrsp.xml" and "clntreq.xml" are looked for in.
    static QString DebugFilePath(const QString& name);
    // The file command 9058 extracted last (removed 20 seconds later).
    const QString& LastExtractedXml() const { return m_extractedXml; }

protected:
    void SetTitleText(const QString& title)
    {
        m_title = title;
        UpdateFrameCounts();
    }

private:
    bool RunHostProgram(const QString& command);
    void ShowProgramError();
    void EndJobOnError();
    void RememberMonoSessionJob();
    void FinishOpen();
    bool LoadDisplayFile();
    bool SubfileTreeEnabled() const;
    void ExtractDisplayFileXml();
    // Opens a file with the desktop's program for its type; says so when
    // there is none.
    void OpenForUser(const QString& path);

    xfMultiDocTemplate* m_template = nullptr;
    xfJobModel m_job;
    QString m_title;
    std::vector<QPointer<xfFormView>> m_views;
    QPointer<QWidget> m_frame;
    QString m_extractedXml;
    bool m_inSetTitle = false;
    bool m_inTreeCommand = false;
    bool m_inFrameCounts = false;
    bool m_closing = false;
};
