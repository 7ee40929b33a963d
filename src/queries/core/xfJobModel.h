#pragma once

#include "environment/xfCommandValues.h"
#include "environment/xfImgTextMap.h"
#include "host/xfQuovane400Message.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400ResponseEx.h"
#include "model/xfBaseModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfFormatModel.h"
#include "model/xfSflFilterList.h"
#include "queries/core/xfJobViewport.h"
#include "queries/core/xfSflStackElements.h"
#include "queries/core/xfThreadsManager.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QThread;
class xfDrillDownModel;
class xfFieldModel;
class xfFormatModel;
class xfQuovane400Session;

// What a caller of an SQL export job keeps to fetch the result later.
struct xfSqlExportPending
{
    QString resultPath; // CMDRES, on the IFS
    QString readyPath;  // RDYPATH, on the IFS
    QString localFile;
    int pending = 0;
};

// The model of the interactive host job behind a session document: it owns
// the job's gateway session and the root format model of the document
// (unless the creator lends one), starts the host program, sends the job's
// own requests, and keeps the job's identity, the cursor record every
// display request sends, the per-answer lists, the subfile state stacks,
// the memory of visible grid rows, the movable components of the form and
// the job's worker threads. Format models reach it through their job link.
class xfJobModel : public xfBaseModel, public xfJobModelLink, public xfSflFilterStore
{
public:
    // Agent text of the job's session.
    static constexpr const char* kAgent = "QUOVANE400 5.00";
    // The print form that starts even while a mono-session job runs.
    static constexpr const char* kPrintCommand = "CALL QVPRTR PARM(";

    explicit xfJobModel(xfFormatModel* format = nullptr);
    ~xfJobModel() override;
    xfJobModel(const xfJobModel&) = delete;
    xfJobModel& operator=(const xfJobModel&) = delete;

    // --- session ---
    xfQuovane400Session* GetSession() const { return m_session; }
    void CreateSession(const QString& agent);
    void DeleteSession();

    // --- starting the job and job requests ---
    // Non-zero when the host started the program and answered with a
    // display file; the answer stays in the decoder.
    virtual int OpenJob(const QString& command);
    // The start request (ACTION "START"); a null `parameters` sends none.
    virtual int RequestStartRemoteJob(const QString& command, const QString& parameters);
    // A command in a secondary job tied to the given keys; `batch` "YES"/"NO".
    virtual int RequestStartRemoteJob(const QString& command, const QString& jobName, const QString& jobKey,
                                      const QString& programKey, const QString& batch, const QString& action);
    virtual int RunSecondaryCommand(const QString& command, bool batch);
    // Runs `command` as a linked program of this job: flag 0 opens it as a
    // new session document that carries the job's keys, flag 1 starts it as
    // a secondary job. 0 when the job has no format to take the keys from.
    int RunCommand(const QString& command, int flag) { return RunSecondaryCommand(command, flag != 0); }
    // Starts `command` as a new host program of this job, as the program
    // starter does: flag 0 opens it as a new session document carrying the
    // job's keys, any other flag submits it as a secondary job.
    int RunHostProgram(const QString& command, int flag) { return RunCommand(command, flag); }
    // 1 only when the host answered PROCEED and, with `fetch`, the result
    // file it named arrived whole in `localFile`.
    virtual int RunJobCommandToFile(xfFormatModel* format, const QString& command, const QString& localFile,
                                    bool fetch, const QString& action);
    // The batch SQL request whose result file the host leaves on the IFS.
    virtual int RunSqlExportJob(xfFormatModel* format, const QString& command, const QString& localFile,
                                xfSqlExportPending* pending);

    // --- encoded secondary commands ("%s###%s@%s@%s@NO@%s") ---
    static QString EncodeSecondaryCommand(const QString& command, const QString& jobName, const QString& jobKey,
                                          const QString& programKey, const QString& flag,
                                          const QString& informationSystem);
    struct SecondaryCommand {
        QString command, jobName, jobKey, programKey, flag;
    };
    static SecondaryCommand DecodeSecondaryCommand(const QString& text);

    // --- cursor record ---
    void SetCursorViewport(xfBaseViewport* viewport) override;
    void SetActiveViewport(xfBaseViewport* viewport) override;
    void SetSubfileCursor(int recordNumber, int distance, int page);

    // --- lists ---
    void AddStatusField(xfFieldModel* field) { m_statusFields.push_back(field); }
    void AddDspinfoField(xfFieldModel* field) { m_dspinfoFields.push_back(field); }
    const std::vector<xfFieldModel*>& GetStatusFields() const { return m_statusFields; }
    const std::vector<xfFieldModel*>& GetDspinfoFields() const { return m_dspinfoFields; }
    void AddCommandValues(std::unique_ptr<xfCommandValues> values) { m_commandValues.push_back(std::move(values)); }
    void DeleteObjectList() { m_commandValues.clear(); }
    // The pending command values: the host commands of the field or row
    // under the mouse, in the order the views added them.
    const std::vector<std::unique_ptr<xfCommandValues>>& GetCommandValues() const { return m_commandValues; }
    virtual void AddMovableComponent(std::unique_ptr<xfJobComponent> component);
    virtual void DeleteMovableComponents();
    int GetMovableComponentCount() const { return int(m_components.size()); }
    virtual int AddThread(std::unique_ptr<QThread> thread) { return m_threads.AddThread(std::move(thread)); }
    virtual void StopThreads() { m_threads.StopAll(); }
    void SetJobName(const QString& text) { m_jobName = text; }
    void SetJobNumber(const QString& text) { m_jobNumber = text; }
    const QString& GetJobNumber() const { return m_jobNumber; }
    const QString& GetInformationSystem() const { return m_informationSystem; }

    // --- drill-down ---
    void LoadDrillDownModels();
    void ValidateDrillDownList();
    const std::vector<std::unique_ptr<xfDrillDownModel>>& GetDrillDownModels() const { return m_drillDowns; }

    // --- grid rows ---
    void SetGridRows(const QString& text1, const QString& text2, int rows);
    int GetGridRows(const QString& text1, const QString& text2) const;

    // --- changed fields ---
    QString GetChangedFieldValues();

    // --- subfile state stacks ---
    xfSflSetting* FindSflSettings(const QString& key1, const QString& key2, const QString& key3) const override;
    void PushSflSettings(const QString& key1, const QString& key2, const QString& key3, const xfSflSetting& setting);
    void RemoveSflSettings(const QString& key1, const QString& key2, const QString& key3);
    xfSflFilterList* FindSflFilter(const QString& key1, const QString& key2, const QString& key3) const override;
    void PushSflFilter(const QString& key1, const QString& key2, const QString& key3,
                       std::unique_ptr<xfSflFilterList> list) override;
    int FindSflFiltersHeight(const QString& key1, const QString& key2, const QString& key3) const;
    void PushSflFiltersHeight(const QString& key1, const QString& key2, const QString& key3, int height);
    void CopySflSettings(const xfJobModel& other);
    void CopySflFilters(const xfJobModel& other);
    void CopySflFiltersHeights(const xfJobModel& other);
    void ClearSflSettings() { m_settingsStack.clear(); }
    void ClearSflFilters() { m_filterStack.clear(); }
    void ClearSflFiltersHeights() { m_heightStack.clear(); }
    int GetSflSettingsCount() const { return int(m_settingsStack.size()); }
    int GetSflFiltersCount() const { return int(m_filterStack.size()); }

    // --- what the format models ask (xfJobModelLink) ---
    QString GetJobName() const override { return m_jobName; }
    xfModelSession* GetJobSession() const override;
    void SetJobFieldName(int which, const QString& name) override;
    QString GetJobFieldName(int which) const override;
    xfFormatModel* GetReferenceFormat() const override { return m_rootFormat; }
    xfFormatModel* GetWindowFormat() const override { return m_windowFormat; }
    // The master record of the last answer is the job's status format: the
    // answer's load names it, and the request cycle clears it before each
    // answer is handled.
    xfFormatModel* GetMasterFormat() const override { return m_statusFormat; }
    void SetMasterFormat(xfFormatModel* format) override { m_statusFormat = format; }
    int GetCursorRow() const override { return m_cursorY; }
    void SetCursorRow(int row) override { m_cursorY = row; }
    bool LookupImageText(const QString& key, QString& text) const override;
    bool GetActiveViewportFormatName(QString& name) const override;
    xfFieldModel* GetCursorField() const override;
    int GetCursorColumn() const override { return m_cursorX; }
    int GetWindowRelativeColumn() const override { return m_windowX; }
    int GetWindowRelativeRow() const override { return m_windowY; }
    void SetWindowRelativePosition(int column, int row) override
    {
        m_windowX = column;
        m_windowY = row;
    }
    int GetCursorRecordNumber() const override { return m_cursorRecord; }
    int GetTopRecordDistance() const override { return m_recordDistance; }
    int GetVisiblePageSize() const override { return m_subfilePage; }
    xfQuovane400MessageList* GetMessageList() override { return &m_messages; }
    int GetMessageOverride(int which) const override;
    QString GetOverrideText(int which) const override;
    QStringList GetOverrideTexts() const override { return m_messageTexts; }
    int IsResumeOn() const override { return m_subfileRoll; }
    int GetRememberedPageSize(const QString& key) const override { return GetGridRows(key, QString()); }
    // The record format the cursor stands in: the cursor field's format,
    // else the format last made current.
    xfFormatModel* GetCursorFormat() const override;

    // --- members read and written by the controller and the views ---
    xfFormatModel* GetRootFormat() const { return m_rootFormat; }
    xfQuovane400ResponseEx& GetDecoder() { return m_decoder; }
    const xfQuovane400ResponseEx& GetDecoder() const { return m_decoder; }
    xfBaseViewport* GetCursorViewport() const { return m_cursorViewport; }
    xfBaseViewport* GetActiveViewport() const { return m_activeViewport; }
    int GetCursorX() const { return m_cursorX; }
    int GetCursorY() const { return m_cursorY; }
    int HoldsMonoSession() const { return m_monoSessionHolder; }
    // Empties the message state of the next answer (before every request).
    void ClearMessageState();
    // The key, modifier byte and key value of the last submission.
    void SetLastSubmission(int key, quint8 modifiers, int keyValue)
    {
        m_lastKey = key;
        m_lastModifiers = modifiers;
        m_lastKeyValue = keyValue;
    }
    int m_lastKey = 0;
    quint8 m_lastModifiers = 0;
    int m_lastKeyValue = 0;
    // The format that carries the status fields, and a second one that
    // takes precedence when set (not owned).
    xfFormatModel* m_statusFormat = nullptr;
    xfFormatModel* m_statusFormat2 = nullptr;
    xfFormatModel* GetEffectiveStatusFormat() const
    {
        return m_statusFormat ? (m_statusFormat2 ? m_statusFormat2 : m_statusFormat) : nullptr;
    }
    void ClearStatusLists()
    {
        m_statusFields.clear();
        m_dspinfoFields.clear();
    }

    QString m_scratchText;
    // The format name followed by the field name of the field under the
    // mouse (the field whose host commands the command-service bar shows).
    QString m_hoverKey;
    xfFormatModel* m_currentFormat = nullptr; // not owned
    xfFormatModel* m_windowFormat = nullptr;  // not owned
    int m_subfileRoll = 0;
    int m_wideFormat = 0;
    // Message state of the next answer: four flags (overrides 1-3 and a
    // spare), the override text list and two texts.
    int m_messageFlags[4] = {0, 0, 0, 0};
    QStringList m_messageTexts;
    QString m_messageText1;
    QString m_messageText2;

private:
    void initialise();
    void release();
    int retryStep(int& counter);
    int answerLoop(bool start, const QString& batch);
    int postBuilt(int built, QByteArray& buffer);
    void decodeAnswer();
    xfFormatModel* formatOfViewport(xfBaseViewport* viewport) const;

    int m_cursorX = 0;
    int m_cursorY = 0;
    int m_windowX = 0;
    int m_windowY = 0;
    int m_cursorRecord = 0;
    int m_recordDistance = 0;
    int m_subfilePage = 0;
    xfImgTextMap m_imageTexts;
    std::vector<std::unique_ptr<xfCommandValues>> m_commandValues;
    std::vector<std::unique_ptr<xfDrillDownModel>> m_drillDowns;
    xfQuovane400Request m_request;
    xfQuovane400ResponseEx m_decoder;
    xfQuovane400MessageList m_messages;
    int m_monoSessionHolder = 0;
    int m_initialised = 0;
    int m_rootFormatOwned = 0;
    QString m_jobName;
    QString m_jobNumber;
    QString m_fieldNames[3];
    QString m_informationSystem;
    std::vector<xfFieldModel*> m_statusFields;
    std::vector<xfFieldModel*> m_dspinfoFields;
    std::unique_ptr<xfQuovane400Session> m_ownedSession;
    xfQuovane400Session* m_session = nullptr;
    std::unique_ptr<xfFormatModel> m_ownedRoot;
    xfFormatModel* m_rootFormat = nullptr;
    xfFormatModel* m_givenFormat = nullptr;
    xfBaseViewport* m_cursorViewport = nullptr;
    xfBaseViewport* m_activeViewport = nullptr;
    std::vector<std::unique_ptr<xfJobComponent>> m_components;
    xfThreadsManager m_threads;
    std::vector<std::unique_ptr<xfSflSettingsStackElement>> m_settingsStack;
    std::vector<std::unique_ptr<xfSflFilterStackElement>> m_filterStack;
    std::vector<std::unique_ptr<xfSflFiltersHeightStackElement>> m_heightStack;
    QStringList m_gridRows;
};

// The pause between two polls of an SQL export job's ready marker (1000 ms
// by default); tests install a fake clock. An empty function restores the
// real sleep.
void xfSetJobSleep(std::function<void(int milliseconds)> sleep);
