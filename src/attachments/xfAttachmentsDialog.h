#pragma once

#include "attachments/core/xfLinkClass.h"
#include "bars/xfBaseDialog.h"
#include "model/xfFormatModel.h"

#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class xfFieldModel;
class xfJobModel;
class xfQuovane400ResponseEx;
class xfQuovane400Session;
class xfWaitBox;

// The exit choice of the attachments dialog (and of the help editor):
// 7162 save, 7163 discard, 7164 cancel; -1 until confirmed, 0 when no
// button was checked.
class xfExitOptionsDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdSave = 7162, IdDiscard = 7163, IdCancelExit = 7164, IdGroup = 7327, IdConfirm = 1 };
    explicit xfExitOptionsDialog(QWidget* parent = nullptr);
    int OnInitDialog() override;
    // Button 1: the first checked choice, then the dialog closes.
    void OnConfirm();
    // Checks one of the three choices (as a click does).
    void Check(int id);
    // The caption of the window that asks (the attachments' by default).
    void SetCaption(const QString& caption) { m_caption = caption; }

    int m_choice = -1;

private:
    QString m_caption;
};

// The native dialog that stands for the host's attachment display file: it
// reads the link record (format QVT2) from the answer into a format model
// of its own, lets the user pick the class, take or create the document,
// edit its keywords and revision, stores the document on the IFS under a
// name of its own making and answers the host as the display file would
// have been answered: "K01=1" confirms, "K05=1" discards. It ends when the
// host's answer leaves the display file.
class xfAttachmentsDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    // Control ids (object names "ctl<id>").
    enum {
        IdTitle = 7046, IdRevision = 7054, IdClassCombo = 7149, IdClassCode = 7161, IdDescription = 7172,
        IdKey1 = 7173, IdKey2 = 7174, IdKey3 = 7175, IdSortOrder = 7176, IdRevisionInProgress = 7190,
        IdPrivate = 7177, IdPathToArchive = 7057, IdStoredPath = 7060, IdEntryUser = 7126, IdChangeUser = 7127,
        IdEntryDate = 7128, IdChangeDate = 7129, IdEntryTime = 7142, IdChangeTime = 7143, IdIcon = 7147,
        IdAlignAll = 7369, IdUpdateSources = 7258, IdNew = 7165, IdBrowse = 7141, IdSpool = 7385, IdScan = 7372,
        IdPaste = 57637, IdModify = 7146, IdView = 7150, IdSaveAs = 7178, IdSendTo = 7188, IdSign = 7289,
        IdExit = 2, IdOptionsGroup = 7257, IdAlignGroup = 7368
    };

    xfAttachmentsDialog(xfJobModel* job, xfQuovane400Session* session, xfQuovane400ResponseEx* answer,
                        QWidget* parent = nullptr);
    ~xfAttachmentsDialog() override;

    int OnInitDialog() override;
    // The dialog without waiting for it (modeless): it initialises itself
    // as it is first shown.
    bool Create();
    // Esc, the close box and "Esci / Archivia": the exit choice.
    void OnCancel();
    void reject() override { OnCancel(); }

    // --- the exit path ---
    virtual void Confirm();
    // Answers the host (ACTION PROCEED); true when the host's answer came.
    // Without an answer the dialog stays as it was and has said why.
    virtual bool Proceed();
    virtual void RunProceedLinkProgram();
    virtual void RunDeletionProgram();
    virtual void RunSecondDeletionProgram();
    virtual void UploadCopies();
    bool IsEditorRunning() const;
    // The please-wait box of the main frame's layout (the extended one in
    // layout 7).
    void ShowWaitMessage(const QString& text);
    void HideWaitMessage();

    // --- data exchange: save (controls to the record) or load ---
    void UpdateData(bool save);

    // --- classes, templates and data sources ---
    virtual void LoadDocumentClasses();
    int LoadClassesFromHost();
    void LoadClassesFromTable();
    void OnClassChange();
    int LoadTemplates(const QString& classCode);
    void SelectTemplate(const xfLinkTemplatesClass& t);
    int SelectTemplateByName(const QString& name);
    int SelectTemplateByIndex(int index);
    // False when the document manager was to make the document and could
    // not (the user has been told).
    bool UpdateDataSources();
    void LoadDataSourcesIfAny();
    void LoadDataSources();
    void PrepareDataSourceFiles();
    void DownloadDataSourceTemplates();
    bool StartDocumentManager();

    // --- paths and revisions ---
    void BuildLinkPaths();
    void ApplyRevisionToPaths();
    void SetNextRevision();
    virtual void QueryLastRevision();
    int CheckRevision();

    // --- documents ---
    void InitControlsForKind();
    void OnNew();
    virtual void Browse();
    void OnPaste();
    // 7385: a spool document of the host's print box.
    void OnSpool();
    // 7372: a scanned document ("….TIF").
    void OnScan();
    // A file dropped or pasted on the dialog (local files only).
    void TakeDroppedFile(const QString& path);
    int AttachPrefilledDocument();
    int FindDocumentByTitle();
    virtual void CopyToCache();
    virtual void LocateCachedDocument();
    virtual void DeleteLocalDocument(const QString& path = QString());
    virtual int ResolveDocument(int mode);
    virtual void LoadDocumentIcon(const QString& path);
    virtual void Modify();
    virtual void OpenDocument();
    // False when the converter left its error marker: the document is not
    // opened then.
    bool ConvertDocument();
    void OnView();
    void OnSaveAs();
    void OnSendTo();
    // 7289: signs the working file with the outside signer (component 24)
    // and keeps the signed copy for the exit path to store.
    void Sign();
    const QString& SignedCopy() const { return m_signedCopy; }

    // --- keep-alive ---
    void OnTimer();

    // --- what tests and callers read ---
    int Kind() const { return m_kind; }
    xfFormatModel* LinkRecord() const { return m_record; }
    xfFormatModel& OwnModel() { return m_model; }
    const std::vector<std::unique_ptr<xfLinkClass>>& Classes() const { return m_classes; }
    xfLinkClass* SelectedClass() const { return m_class; }
    const std::vector<std::unique_ptr<xfLinkDataSourceClass>>& DataSources() const { return m_dataSources; }
    int NoTemplateTable() const { return m_noTemplateTable; }
    const QString& StoredLinkPath() const { return m_storedPath; }
    const QString& WorkingFile() const { return m_workingFile; }
    const QString& PathToArchive() const { return m_pathToArchive; }
    const QString& HostRevision() const { return m_hostRevision; }
    const QString& TemporaryFolder() const { return m_tempFolder; }
    bool Ended() const { return m_ended; }
    // The dialog ended on the host's answer, which the answer object holds.
    bool Answered() const { return m_answered; }
    QProcess* Editor() const { return m_editor.get(); }
    QWidget* Control(int id) const;
    // The keep-alive's clock (seconds); tests give a fake one.
    std::function<qint64()> m_clock;
    // How long opening a document waits for the editor to settle.
    int m_brokerPauseMs = 5000;
    // The pause after a pasted or dropped file is taken.
    unsigned long m_takePauseMs = 1000;
    // How long the converter and the document manager are waited for.
    int m_programWaitMs = 60000;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadLinkRecord(xfQuovane400Session* session);
    void buildControls();
    xfFieldModel* field(const char* name) const;
    QString value(const char* name) const;
    void setValue(const char* name, const QString& text);
    void exchangeText(int id, const char* name, bool save);
    void exchangeMasked(int id, const char* name, bool save);
    void exchangeCheck(int id, const char* name, bool save, const char* on, const char* off);
    void refreshField(int id, const char* name);
    void OnLimitedTextChange(int id);
    void OnTitleChange();
    void OnRevisionChange();
    void selectClassIndex(int index);
    bool requireContext();
    void takeFile(const QString& path, bool enableModify);
    QString cachePathOf(const QString& link) const;
    QString answerFile() const;
    QString jobKey() const;
    int runCommand(const QString& command, const QString& localFile, bool fetch);
    int runQuery(const QString& statement, const QString& localFile);
    void waitForProcess(QProcess& process, int milliseconds);
    void message(int id, const QString& def, int kind, const QStringList& args = {});
    void enableControl(int id, bool on);
    void setVisibleControl(int id, bool on);
    void setReadOnly(int id, bool on);
    void setText(int id, const QString& text);
    void stampWorkingFile();
    void takeKeyboardBack();
    QDateTime workingFileTime() const;

    xfJobModel* m_job = nullptr;
    xfQuovane400ResponseEx* m_answer = nullptr;
    xfFormatModel m_model;
    xfFormatModel* m_record = nullptr;
    int m_kind = -1;
    int m_confirmAtOnce = 0;
    std::vector<std::unique_ptr<xfLinkClass>> m_classes;
    xfLinkClass* m_class = nullptr;
    int m_classIndex = -1;
    QString m_savedModelPath;
    QString m_savedIds[xfLinkClass::kDataSources];
    QString m_savedTemplateName;
    int m_templateApplied = 0;
    int m_noTemplateTable = 0;
    std::vector<std::unique_ptr<xfLinkDataSourceClass>> m_dataSources;
    QString m_classCode;
    QString m_storedPath;
    QString m_workingFile;
    QString m_pathToArchive;
    QString m_cacheCopy;
    QString m_extension;
    QString m_chosenName;
    QString m_signedCopy;
    QString m_hostRevision;
    QString m_tempFolder;
    int m_private = 0;
    int m_revisionInProgress = 0;
    int m_documentChosen = 0;
    int m_signedName = 0;
    int m_initialised = 0;
    qint64 m_lastAlive = 0;
    bool m_inTimer = false;
    bool m_ended = false;
    bool m_answered = false;
    bool m_deletionRun = false;
    QDateTime m_stampedTime;
    QPixmap m_icon;
    std::unique_ptr<QProcess> m_editor;
    std::unique_ptr<xfWaitBox> m_wait;
    QTimer* m_timer = nullptr;
    QLabel* m_iconLabel = nullptr;
};
