#pragma once

#include "model/xfBaseModel.h"
#include "model/xfBaseModelList.h"
#include "model/xfFormat.h"
#include "model/xfFormatMessageState.h"
#include "model/xfInd99Model.h"
#include "model/xfModelSession.h"
#include "model/xfSflSetting.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QByteArray;
class xfBaseViewport;
class xfJobModelLink;
struct xfCommandParameter;
class xfQuovane400Response;
class xfFieldModel;
class xfSflFilterField;
class xfSflFilterList;
class xfSflSettingsManager;
class xfSubfileRows;
class ZXMLWriter;

// The run-time model of one record format of a display file. The
// display-file reader builds one per format of the definition and hangs the
// fields and nested formats under it; the top format model is the root of
// that tree and is what a session document holds. It keeps the format's
// run-time geometry, its members (child formats and fields, in definition
// order), the values of the last host answer for the whole display, the
// session it talks to the host through and the subfile load settings.
//
// Members are reached through their xfBaseModel part: kind 1 is a format
// model, kind 2 a field model (an xfField with an xfBaseModel: an
// xfFieldModel, or another member answering to xfFieldMember). The format
// model owns its members and command fields.
//
// Geometry: GetWidth/GetHeight/GetX/GetY answer the run-time values (the
// base's association words) when they are set (non-zero), else the
// definition's; the setters store the run-time value and also the
// definition's while that is still 0. The definition values themselves are
// read and written with xfFormat's GetDefinition*/SetDefinition*.
class xfFormatModel : public xfFormat, public xfBaseModel
{
    // The definition reader inserts formats by row and clears the help
    // documents of the root it loads.
    friend class xfDisplayFile;

public:
    static constexpr int kFirstControlId = 0x9000;

    // Header values of an answer, in the order the answer carries them.
    enum HeaderValue {
        ServerDate, ServerTime, SystemName, ServerUser, Action, JobKey, ProgramKey,
        DisplayFileName, DisplayFileLibrary, MasterFormatName, HeaderValueCount
    };
    // Subfile paging values, in the order the answer decoder sets them.
    enum PagingValue {
        SflTopRrn, SflLastRrn, SflLastRecordSent, SflRollTop, SflPage, SflFirstLine,
        SflLastRecord, SflAvailableRecords, SflPageLength, PagingValueCount
    };
    static constexpr int kFunctionKeys = 24;
    static constexpr int kIconTexts = 25;
    static constexpr int kIconSlots = 26;

    xfFormatModel();
    ~xfFormatModel() override;

    xfFormatModel(const xfFormatModel&) = delete;
    xfFormatModel& operator=(const xfFormatModel&) = delete;

    // Serialisation does nothing: the definition reader fills formats.
    virtual void Serialize() {}

    // --- Geometry (both the definition's and the base's slots) ---
    int GetWidth() const override;
    int GetHeight() const override;
    virtual int GetX() const;
    virtual int GetY() const;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    virtual void SetX(int x);
    virtual void SetY(int y);
    // The definition's and the base's names for the column and row.
    int GetXPos() const final { return GetX(); }
    int GetYPos() const final { return GetY(); }
    void SetXPos(int x) final { SetX(x); }
    void SetYPos(int y) final { SetY(y); }
    int GetXPosition() const final { return GetX(); }
    int GetYPosition() const final { return GetY(); }
    void SetXPosition(int x) final { SetX(x); }
    void SetYPosition(int y) final { SetY(y); }

    // --- Members ---
    // The add operations take ownership of a non-null member and answer 1;
    // a null member is ignored (0).
    virtual int AddMember(xfBaseModel* member);
    virtual int AddCommandField(xfBaseModel* member);
    // Remove every occurrence without deleting (the caller takes the
    // member over): 0 for null, else 1.
    virtual int RemoveMember(xfBaseModel* member);
    virtual int RemoveCommandField(xfBaseModel* member);
    virtual int AddField(xfBaseModel* field);
    virtual int AddFormat(xfBaseModel* format);
    // True when `name` is one of the formats of the last answer (asked of
    // the owner format when there is one).
    virtual bool IsFormatInAnswer(const QString& name) const;
    bool IsFormatInAnswer() const override { return IsFormatInAnswer(m_Name); }

    // Layout memory of answers: the signature is the sorted answer format
    // names joined without separator.
    virtual bool IsLayoutKnown(const QString& signature) const;
    virtual void RememberLayout(const QString& signature);
    virtual void GetAnswerSignature(QString& text) const;

    // The top format only: appends to `list`, in (row, height) order, every
    // member format that the last answer showed.
    virtual void GetFormatsByPosition(xfBaseModelList& list) const;
    // The top format only: orders the members by row, then height.
    virtual void SortMembers();
    // True when the format stack's last entry returns to the window of the
    // entry before it and `name` was among the previous answer's formats.
    virtual bool WasInPreviousAnswer(const QString& name) const;
    // Deletes the members and command fields, last to first.
    virtual void DeleteAllMembers();
    virtual const xfBaseModelList& GetMembers() const { return m_members; }
    virtual const xfBaseModelList& GetCommandFields() const { return m_commandFields; }

    // --- Lookups (exact, case-sensitive names; first hit in member order) ---
    virtual xfFormatModel* FindFormatByName(const QString& name);
    virtual xfBaseModel* FindFieldInFormat(const QString& formatName, const QString& fieldName);
    virtual xfBaseModel* FindField(const QString& name, bool withChildren) const;
    virtual xfFormatModel* FindFormatByRecordName(const QString& name) const;
    virtual xfBaseModel* FindCommandField(const QString& name) const;

    // --- Session (owned when the owned flag is set) ---
    // Creates and owns a gateway session for `agentName` unless one is held.
    virtual xfModelSession* CreateSession(const QString& agentName);
    // Deletes the session when this format owns it, then forgets it.
    virtual void DeleteSession();
    // Ends the host job (QUIT) when this format may (see the source).
    virtual void EndJob(int force);
    // The format's own session, else the owner format's, else null.
    virtual xfModelSession* GetSession() const;
    // Replaces the session (an owned previous one is deleted first).
    virtual void SetSession(xfModelSession* session, bool owned);

    // --- Answers and subfile pages ---
    // Loads a decoded answer into this (top) format model; the number of
    // formats loaded from a tree answer.
    virtual int Load(xfQuovane400Response* response);
    virtual void CopyHeader(const xfFormatModel& other);
    // Takes the header values of an answer, then runs the layout pass; its
    // result (1 when the formats of this answer were laid out before).
    virtual int TakeHeader(xfQuovane400Response* response);
    // Scales the columns of the members from `oldWidth` to `newWidth` when
    // `oldWidth` is this format's width; answers the width in use.
    virtual int ScaleColumns(int oldWidth, int a, int newWidth, int b);
    virtual void ApplyWindowStack();
    // The query document of a subfile page request; its size in bytes (0
    // when none was written).
    virtual qsizetype BuildSubfileQuery(xfFormatModel* subfile, QByteArray& buffer);
    virtual int LoadSubfilesData(xfQuovane400Response* response);
    virtual bool RequestSubfileRows(xfFormatModel* subfile, int from, int to, int pageSize, const QString& target);
    // Fetches the page of rows the subfile shows; 1 when a page was loaded.
    virtual int LoadSubfileData(xfFormatModel* subfile);

    // --- Query documents, filters and stored settings (a plain format
    // does nothing: the members they act on belong to subfile models) ---
    // Writes the query document of `subfile` (its changed filter rows as
    // WHERE, its sort fields as ORDERBY, its group fields as GROUPBY) into
    // `fileName` as UTF-8. Answers the size of the written file, 0 when
    // nothing was written (no parent format or job model, or no file).
    virtual qint64 WriteQueryDocument(xfFormatModel* subfile, const QString& fileName);
    // The parts of the query document; WriteWhere answers true when a
    // condition was written.
    virtual bool WriteWhere(xfSflSettingsManager& manager, ZXMLWriter& writer, xfSubfileRows& rows,
                            xfFormatModel* subfile);
    virtual void WriteOrderBy(xfFormatModel* subfile, const QStringList& names, ZXMLWriter& writer);
    virtual void WriteGroupBy(xfFormatModel* subfile, const QStringList& names, ZXMLWriter& writer);
    virtual int ApplySflSettingAttributes(xfSflSetting* setting);
    virtual int ApplyLatestSflSetting();
    virtual int ApplySflFilterSetting(xfSflSetting* setting);
    virtual void ApplyFilterSettings(xfSflFilterList* filters);
    virtual int ApplyBestSflSetting();
    virtual void ClearFilterRows();
    virtual void BuildFilterRows();
    virtual void BuildFilterList();
    // The filter list of filter rows: one list row per changed row (status
    // 'C') with at least one non-empty filterable cell (control type below
    // 803), in row order; empty cells lose their advanced flag. `names` gets
    // the filtered field names (emptied first). `take`, when given, sees
    // every field taken with its cell. The list may have no rows.
    // True for a filter cell that holds a condition: a non-empty value of a
    // field whose control type is below 803 (command fields never filter).
    static bool IsFilterCell(const xfFieldModel* cell);
    static std::unique_ptr<xfSflFilterList> CollectFilterList(
        xfSubfileRows& rows, QStringList& names,
        const std::function<void(xfSflFilterField&, const xfFieldModel&)>& take = {});
    // Hands a filter list built from this subfile's filter rows to the job
    // model under the subfile's keys, with the format's current filter
    // setting copied in; false (the list is dropped) without a job model
    // that keeps filters or without the keys.
    virtual bool PushSflFilterList(std::unique_ptr<xfSflFilterList> list);
    virtual void ClearSflFilter();
    virtual bool HasFlaggedSflSetting() const;
    // The flagged (default) setting of the subfile settings (`filters`
    // false) or of the filters with the highest weight, the later one on a
    // tie; null when none is flagged.
    xfSflSetting* GetDefaultSflSetting(bool filters) const;
    virtual int DeleteFilterSetting(xfSflSetting* setting, bool byKey);

    // --- Function keys, indicators, end key ---
    // Format-level identifiers go to members; every other one to the base.
    int AddAttribute(std::unique_ptr<xfAttribute> attribute) override;
    virtual void SetFunctionKeyTitles();
    // Empties the format for a new display file (the laid-out signatures
    // survive).
    virtual void DeleteContents();
    virtual bool IsFunctionKeyEnabled(int n) const;
    virtual void SetFunctionKeyEnabled(int n, bool on);
    virtual void MarkIndicator(int n);
    virtual int ApplyKeyAssignments(const QString& text);

    // The two subfile-setting lists of the model: a new setting (state
    // non-zero: attribute 7001/7101, else 7000/7100; the 7100 list with
    // `secondList`) with the four owner keys, the sequence word and the rule
    // "name::value" replaces the first entry of the same name, else joins the
    // list. RemoveSflSetting with mode 1 removes and deletes that very
    // setting from the 7000 list; any other mode removes from the 7100 list
    // the first setting with the same name and owner keys.
    void StoreSflSetting(const QString& company, const QString& language, const QString& group,
                         const QString& user, int sequence, const QString& name, const QString& value, int state,
                         bool secondList);
    void RemoveSflSetting(const xfSflSetting* setting, int mode);
    virtual bool ApplyKeyAssignment(const QString& text);
    // `virtualKey` is a Qt::Key; the end key becomes its 5250 AID code.
    virtual void SetEndKey(int virtualKey, bool shift);
    // Function-key icons (attributes 8000-8019, 8021-8024).
    virtual void SetKeyIcon(const xfAttribute& attribute);
    virtual bool GetKeyIcon(int slot, QString& text, int& size, int& flag) const;
    // The format's display and control conditions (attributes 2105/2123,
    // 2106/2122).
    virtual bool TestDisplayCondition() const;
    virtual bool TestControlCondition() const;
    virtual bool TestBothConditions() const;
    // True when a command field has control type 803.
    virtual bool HasType803CommandField() const;

    // --- Job-model links (each does nothing, or answers null, without a
    // job model) ---
    virtual void SetJobFieldName1(xfBaseModel* model);
    // Sets the last title field and appends its name to the title fields.
    virtual void AddTitleField(const QString& name);
    virtual void SetJobFieldName2(xfBaseModel* model);
    virtual void AddJobObject1(void* object);
    virtual void SetJobFieldName3(xfBaseModel* model);
    virtual void AddJobObject2(void* object);
    virtual xfBaseModel* FindJobField1() const;
    virtual void GetTitleText(QString& text) const;
    virtual xfBaseModel* FindJobField2() const;
    virtual void* GetJobObjects1() const;
    virtual xfBaseModel* FindJobField3() const;
    virtual void* GetJobObjects2() const;
    // The job model of this format's session document, when there is one.
    xfJobModelLink* GetJobModel() const;
    virtual void SetMasterFormat(xfFormatModel* format);
    virtual xfFormatModel* GetMasterFormat() const { return m_masterFormat; }
    virtual void* GetJobListHead() const;
    virtual xfFormatModel* GetActiveFormat() const;
    virtual void SetCursorViewport(xfBaseViewport* viewport);
    virtual void SetActiveViewport(xfBaseViewport* viewport);
    virtual void PositionJobCursor(int recordIndex, int b, int c);
    virtual void SetJobObject(void* object);
    virtual void* GetJobObject() const;
    virtual void SetJobSelection(xfFormatModel* format);
    virtual xfFormatModel* GetJobSelection() const;

    // --- Walks ---
    // Every field, depth first, gets the empty text (marked changed).
    virtual void ClearAllValues();
    // The same, but constants, buttons and command fields keep their values.
    virtual void ClearInputValues();
    // A list of "id=rule;" assignments added as attributes.
    virtual void ApplyAttributeText(const QString& text);
    // Sets the indicator that attribute 2016 names on or off.
    virtual void ApplyIndicatorAttribute(bool on);
    // This format's image texts, the parent format's, the job model's, then
    // the environment's.
    virtual bool LookupImageText(const QString& key, QString& text) const;
    // The layout pass: 1 when the top format had laid out this combination
    // of answer formats before (nothing is done then), else 0.
    virtual int LayoutFormat();
    virtual void LayoutHook() {}
    // Row map: one character per row, 'B' blank, 'O' optional, 'F' fixed.
    virtual int BalanceBlankRows(QString& rowMap, int& height);
    virtual int RemoveOptionalRows(QString& rowMap, int& height);
    virtual quint32 GetBackColor() const;
    virtual void* GetDocTemplate() const;
    // Run-time width, height, column and row take the definition values.
    virtual void ResetGeometry();
    // Depth first; see the source for the match and the restriction.
    xfBaseModel* FindFieldByFormatAndName(const QString& formatName, const QString& fieldName, bool restricted) const override;
    virtual xfBaseModel* FindFieldByTag(const QString& tag, bool restricted) const;
    // Like FindFormatByName, but never answers this format itself.
    virtual xfFormatModel* FindFormat(const QString& name) const;
    // Removes and deletes the command fields that carry attribute 810.
    virtual void DeleteVariableCmdField();
    // Column links of the subfiles of this format (the argument is not
    // used: every member subfile is visited); answers the member count.
    virtual int ApplySubfileLinks(xfFormatModel* subfile = nullptr);
    virtual int ApplyColumnLinks(xfFormatModel* subfile);
    virtual int ApplyColumnLinks2(xfFormatModel* subfile);
    // "&FORMAT.FIELD" references replaced by the fields' values; true when
    // every reference was resolved. `subfileFlag` and `row` tell whether the
    // last one named a subfile cell, and its row.
    virtual bool SubstituteFieldRefs(QString& text, int& subfileFlag, int& row) const;
    // The same, answering the text (references that cannot be resolved stop
    // the replacement where they stand).
    virtual QString SubstituteFieldRefs(const QString& text) const;
    // The value of the nearest displayed constant left of `field` on its row.
    virtual void FindNearestFieldLeft(QString& text, const xfBaseModel* field) const;
    // Finds the two fields of the field-pair request (attribute 2034); the
    // request flag (m_fieldPairWord) is 1 once both are known.
    virtual void ResolveFieldPair();
    // Appends to `list` the fields at the given column and row (1-based on
    // the screen, -1 = any); answers the list's count.
    virtual qsizetype CollectFieldsAt(int column, int row, xfBaseModelList& list, bool displayedOnly) const;
    virtual int JobCall1(int value);
    virtual int JobCall2(int value);
    // The format's subfile setting; SetSflSetting copies attribute, name,
    // value, specificity, extended flag and last word into it.
    virtual xfSflSetting* GetSflSetting() { return &m_sflSetting; }
    virtual void SetSflSetting(const xfSflSetting& setting);
    // Command parameter lists filled from field values.
    virtual int VisitChildModels(const std::vector<xfCommandParameter>& list, std::vector<int>& filled,
                                 QStringList& values, int mode);
    virtual bool CollectFieldParameters(xfBaseModel* field, const std::vector<xfCommandParameter>& list,
                                        std::vector<int>& filled, QStringList& values, int mode);
    virtual bool HasAllFieldValues(const std::vector<xfCommandParameter>& list, int mode, std::vector<int>& filled,
                                   QStringList& values);
    virtual xfFormatModel* FindDrillDownFormat(const std::vector<xfCommandParameter>& list, int mode);
    // Values of a "QVDOC" document (format elements with field elements).
    virtual bool ApplyValuesDocument(const QString& fileName);

    // --- Per-user settings files (font, navigation bar, drag and drop) ---
    virtual int GetUserSetting();
    virtual void SetUserSetting(int value);
    virtual bool GetNavbarSetting();
    virtual void SetNavbarSetting(bool on);
    virtual bool IsUserSettingOn();
    virtual void SetUserSettingOn(bool on);
    virtual QString GetFontIniPath();
    virtual QString GetNavbarIniPath();
    virtual QString GetDragDropIniPath();
    // The master lock that applies to this format's fields: 0 for the
    // job's master format and for the master's own subfile, else the top
    // format's lock.
    virtual int CheckSubfileName() const;
    // The field values of this format (and its member formats, nested) as
    // request elements: one per format, one per field.
    virtual void WriteFormatValues(ZXMLWriter& writer);
    virtual void WriteFieldElement(ZXMLWriter& writer, const QString& elementName, const QString& name,
                                   const QString& value);
    // Marks the formats of the answer displayed, moves the host messages
    // to the job model and tells the environment's observers.
    virtual void OnResponseLoaded(xfQuovane400Response* response,
                                  const QHash<QString, xfFormatModel*>& parsedFormats);

    // --- Replaced operations of the model base ---
    void InitMembers() override;
    void SetDisplayed(int on) override;
    QString GetModelName() const override { return m_Name; }
    xfDisplayFileIdentity GetDisplayFileIdentity() const override;
    xfInd99Model* GetIndicators() const override { return m_indicators.get(); }

    // --- Tree ---
    // The top format of the tree; null for the top format itself.
    xfFormatModel* GetParentFormat() const;
    // The top format of the tree, this format when it is the top.
    xfFormatModel* GetTopFormat()
    {
        xfFormatModel* parent = GetParentFormat();
        return parent ? parent : this;
    }
    // The next control id of the tree, counted on the top format (the
    // first handed out is 0x9001).
    int GetNextControlId();

    // --- Bounded access to the arrays the answers fill ---
    // QVIND24: character n-1 is '1' when function key n is enabled; at most
    // 24 characters are taken, missing ones become '0'.
    void SetFunctionKeyFlags(const QString& text);
    QString GetFunctionKeyFlags() const;
    // Out-of-range indexes are ignored (setters) or answer 0 (getters).
    void SetPagingValue(int index, int value);
    int GetPagingValue(int index) const;
    void SetFunctionKeyIconText(int index, const QString& text);
    QString GetFunctionKeyIconText(int index) const;
    void SetFunctionKeyIconSize(int index, int size);
    int GetFunctionKeyIconSize(int index) const;
    void SetFunctionKeyIconFlag(int index, int flag);
    int GetFunctionKeyIconFlag(int index) const;

    // --- Values of the format (read and written by the loading, keys,
    // session and settings work and by the controller) ---
    int m_commandWord = 9000;
    std::array<QString, HeaderValueCount> m_header;
    QString m_workLibrary;
    QString m_subsystem;
    QString m_spareHeader; // emptied with the header, never copied
    QString m_dataLibrary;
    QString m_queryText;
    QString m_lastTitleField;
    QStringList m_titleFieldNames;
    // "FORMAT.FIELD" of the constants that column headings and titles of
    // this format's fields were cut from.
    QStringList m_headingReferences;
    int m_attribute9001 = 0;
    int m_isWindow = 0;
    int m_hasSubfile = 0;
    std::array<char, kFunctionKeys + 1> m_functionKeyFlags{};
    std::array<char, 100> m_indicatorMarks{};
    int m_controllerActive = 0;
    int m_controllerWord = 0;
    int m_laidOut = 0;
    // Rows a subfile pane moved this format down below it. The next fitting
    // of a pane starts from the row the layout gave, so moves never add up
    // over answers; the layout pass (which resets the row) clears it.
    int m_paneMovedRows = 0;
    QStringList m_answerFormats;
    QStringList m_laidOutSignatures;
    QStringList m_formatStack;
    QStringList m_previousAnswerFormats;
    QString m_controllerText;
    std::array<int, PagingValueCount> m_paging{};
    int m_allRowsLoaded = 0;
    int m_attribute2138 = 0;
    QString m_recordName;
    // On the root format: the key of the current field, format and field
    // name (a subfile cell adds its record index).
    QString m_currentFieldKey;
    // A wide (132-column) format: the subfile grids under it stay within
    // 128 characters.
    int m_wideDisplay = 0;
    int m_displayConditionIndicator = -1;
    QString m_displayCondition;
    int m_controlConditionIndicator = -1;
    QString m_controlCondition;
    int m_attribute605 = 0;
    std::array<int, 2> m_displayFileTime{};
    std::array<int, 2> m_controllerWords{};
    int m_endKey = 0;
    int m_masterLock = 0;
    int m_ccsid = 0;
    int m_fontSettingCache = 0;
    QMap<QString, QString> m_imageTexts;
    int m_largestBottomRow = 0;
    int m_fieldPairWord = 0;
    std::array<QString, 3> m_fieldPairTexts;
    std::array<xfBaseModel*, 2> m_fieldPairFields{}; // borrowed
    std::array<qint64, 2> m_timeWords{};
    double m_loadTime = 0;
    // Seconds of the last submission, of its request and of its POST.
    double m_submitSeconds = 0;
    double m_requestSeconds = 0;
    double m_postSeconds = 0;
    // Set while a popup shows this model.
    int m_shownInWindow = 0;
    int m_filtersApplied = 0;
    int m_settingsApplied = 0;
    int m_queryOrdered = 0;
    int m_pageLoadSwitch = 1;
    // Layout marks kept on the top format of a tree: the smallest left edge
    // and the largest right edge of the subfiles and fields in pixels (the
    // hosting view resets both to 0 before a layout pass).
    int m_layoutLeft = 0;
    int m_layoutRight = 0;
    // Navigation memory of the row searches that move the focus up and down
    // between input fields, kept on the root format: the best order value,
    // row and left edge (pixels) found so far.
    unsigned m_navBestOrder = 0;
    int m_navBestRow = 0;
    int m_navBestLeft = 0;

protected:
    // Deletes a member that has left the lists.
    static void destroyMember(xfBaseModel* member);
    // The member as a format model (kind 1), else null.
    static xfFormatModel* asFormat(xfBaseModel* member);
    static bool fieldIsName(const xfBaseModel* field, const QString& name);
    static bool memberIsHidden(const xfBaseModel* member);
    void attach(xfBaseModel* member);
    void clearValues(bool inputOnly);
    void insertByPosition(xfBaseModelList& list, xfBaseModel* model) const;

    std::unique_ptr<xfInd99Model> m_indicators;
    xfBaseModelList m_members;
    xfBaseModelList m_commandFields;
    xfModelSession* m_session = nullptr;
    int m_sessionOwned = 0;
    xfFormatModel* m_masterFormat = nullptr; // borrowed

public:
    // Navigation-bar file and key, drag-and-drop file and key, font file
    // and key.
    enum SettingsFile { NavbarFile, NavbarKey, DragDropFile, DragDropKey, FontFile, FontKey };
    std::array<QString, 6> m_settingsFiles;
    xfSflSetting m_sflSetting;
    std::array<QString, kIconTexts> m_functionKeyIconTexts;
    std::array<int, kIconSlots> m_functionKeyIconSizes{};
    std::array<int, kIconSlots> m_functionKeyIconFlags{};
    int m_controlIdCounter = kFirstControlId;

    /* --- Display request: values the next request sends. The pending
       status, status indicator and AID code are sent when positive and then
       consumed (set to 0); the roll text and roll-up indicator go with a
       roll forward. */
    int m_pendingStatus = 0;
    int m_pendingStatusIndicator = 0;
    int m_pendingAidCode = 0;
    QString m_rollText;
    int m_rollUpIndicator = 0;

    // --- Answer format data: the state the answer decoders set ---
    // The message state (null until a loader made one).
    xfFormatMessageState* GetMessageState() const { return m_messageState.get(); }
    xfFormatMessageState& EnsureMessageState();
    // True when `name` is among the formats shown with this one (this
    // format's list, else its parent's).
    bool IsShownFormatName(const QString& name) const;
    // The first field of the second field list with that name, or null.
    xfBaseModel* FindSecondaryField(const QString& name) const;
    // Rebuilds the function-key titles after an answer loaded the format.
    virtual void LoadFunctionKeyTitles() { SetFunctionKeyTitles(); }
    static constexpr quint8 kCollectAllMessages = 4;
    int m_endOfFile = 0;
    int m_foldMode = 0;  // 3: the host decides the fold state
    int m_foldState = 0; // -1 unknown, 0 folded ("O"), 1 truncated ("C")
    int m_pageLoadMode = 0; // 0 whole subfile, 1 page, 2 rows in place
    int m_changed = 0;
    QString m_tableName;
    quint8 m_formatFlags = 0;
    QStringList m_shownFormatNames;
    std::vector<xfBaseModel*> m_secondaryFields; // borrowed
    std::unique_ptr<xfFormatMessageState> m_messageState;

    // --- Loading answers and subfile pages ---
    // Every field that is not hidden gets its out-of-answer mark set to the
    // opposite of `on` (nothing for a hidden format or the top format).
    virtual void MarkFieldsOutOfAnswer(int on);
    // The load time of the last answer, in seconds.
    double GetLoadTime() const { return m_loadTime; }

    // --- Exports: the models the Excel and report exports rebuild ---
    // Copies the answer's header values, job keys, record names, stack and
    // key flags into the format (TakeHeader without the layout pass).
    virtual void TakeAnswerHeader(xfQuovane400Response* response);
    // The pending AID code becomes the 5250 code of the key (`virtualKey` a
    // Qt::Key; Page Down gives 245).
    virtual void SetAidKey(int virtualKey, bool shift);
    // The values of the shown fields of the current screen's formats, each
    // written as " %s ".
    virtual QString GetScreenText() const;
    // True when `name` is among the current screen's records (asked of the
    // top format).
    virtual bool IsRecordOnScreen(const QString& name) const;
    // Reads the subfile's records `first` to `last` (page size `pageSize`)
    // from the gateway into `localFile`; true when the gateway answered.
    virtual bool ReadSubfileToFile(xfFormatModel* subfile, int first, int last, int pageSize,
                                   const QString& localFile);
    // The format's current data: an element named after the format with the
    // attribute "O" (its name) holding its fields (a subfile: its rows).
    virtual void WriteDataXml(ZXMLWriter& writer);

protected:
    // One pass of the layout over this format and its displayed children.
    int layoutFormat(bool top);
    // Moves the members below map row `index` up by one row.
    void closeUpRow(int index);
    // Decodes a page answer held by the session into this format model.
    bool decodeSubfilePage(xfModelSession* session, xfFormatModel* subfile);
    // Sends READSUBFILE for the subfile with the given range.
    bool sendReadSubfile(xfFormatModel* subfile, const QByteArray& query, int from, int to, int pageSize,
                         const QString& target);
};

// How a record format of the given type (2 = subfile) is created. Subfile
// formats come from the installed subfile factory; until one is installed,
// and for every other type, a plain format model.
using xfSubfileFormatFactory = std::unique_ptr<xfFormatModel> (*)();
void xfSetSubfileFormatFactory(xfSubfileFormatFactory factory);

// Control types whose values are fixed by the definition (constants,
// buttons, pictures, command fields): clearing the input fields and the
// values document leave them alone.
bool xfIsFixedValueControlType(int controlType);
std::unique_ptr<xfFormatModel> xfCreateFormatModel(int type);

// --- Loading answers and subfile pages ---

// One entry of an answer's STACK list: an 18-character key, a separator,
// then part 2, part 3, part 4 and the flag, separated by commas. The flag is
// set unless its text begins with "N".
struct xfFormatStackEntry
{
    QString key;
    QString part2;
    QString part3;
    QString part4;
    bool flag = true;

    static xfFormatStackEntry Parse(const QString& text);
    // "key,part2,part3,part4,Y" (or "N").
    QString ToText() const;
};

// What decides which rows a subfile asks for when its page is loaded.
struct xfSubfilePageInputs
{
    int pageLength = 0;          // SFLPGL (below 1: pages of 100)
    int topRecord = 0;           // SFLTOPRRN
    int lastRecord = 0;          // SFLLASTREC
    int lastRecordSent = 0;      // SFLLASTRSNT
    int presetRecordCount = 0;
    int rollState = 0;
    bool resume = false;         // the job resumes after the last record sent
    bool rememberPageSize = false;
    int rememberedPageSize = 0;  // the job's remembered size for the subfile
    bool displayCondition = false; // of the reference (control) format
    bool controlCondition = false;
    int displayConditionNumber = -1;
    bool hasGroupFields = false;
    bool groupFolders = false;   // folder mode 0 of the extended model
    bool hasFilteredFields = false;
};

// The READSUBFILE range: first and last record number and page size
// (0, 0, 9999 asks for the whole subfile).
struct xfSubfilePageRange
{
    int from = 1;
    int to = 0;
    int page = 0;
};

xfSubfilePageRange xfComputeSubfilePageRange(const xfSubfilePageInputs& in);

// Switches of the environment's settings that the page loading reads: the
// remembered page size follows the current session configuration's QVMINRN
// and the subfile-settings switch the environment's "SubfileSettings"
// setting, both at every read.
struct xfPageLoadSwitches
{
    bool rememberPageSize = false;
    bool subfileSettings = false;
};
xfPageLoadSwitches& xfGetPageLoadSwitches();
