#pragma once

#include <QString>
#include <QStringList>

class xfBaseViewport;
class xfFieldModel;
class xfFormatModel;
class xfModelSession;
class xfQuovane400MessageList;
class xfSflSetting;

// What a record-format model asks of the job model of its session
// document. The job model (a model of kind 4, reached through the base
// model's job link) implements it; a job link that does not answer to it
// counts as no job model, and the format model then does nothing.
class xfJobModelLink
{
public:
    virtual ~xfJobModelLink() = default;

    virtual QString GetJobName() const { return {}; }
    // The job's own session; null when the job has not opened one.
    virtual xfModelSession* GetJobSession() const { return nullptr; }

    // The three field names (1-3) and the format they are looked up in.
    virtual void SetJobFieldName(int which, const QString& name) { (void)which; (void)name; }
    virtual QString GetJobFieldName(int which) const { (void)which; return {}; }
    virtual xfFormatModel* GetReferenceFormat() const { return nullptr; }

    // The two object lists (1, 2).
    virtual void AddJobObject(int list, void* object) { (void)list; (void)object; }
    virtual void* GetJobObjects(int list) const { (void)list; return nullptr; }
    // The first entry of the further list.
    virtual void* GetListHead() const { return nullptr; }

    virtual QString GetTitleText() const { return {}; }
    virtual xfFormatModel* GetWindowFormat() const { return nullptr; }
    virtual xfFormatModel* GetMasterFormat() const { return nullptr; }

    virtual void SetCursorViewport(xfBaseViewport* viewport) { (void)viewport; }
    virtual void SetActiveViewport(xfBaseViewport* viewport) { (void)viewport; }
    virtual int GetCursorRow() const { return 0; }
    virtual void SetCursorRow(int row) { (void)row; }
    virtual void PositionCursor(int recordIndex, int b, int c) { (void)recordIndex; (void)b; (void)c; }

    virtual void SetObjectWord(void* object) { (void)object; }
    virtual void* GetObjectWord() const { return nullptr; }
    virtual void SetSelectionWord(xfFormatModel* format) { (void)format; }
    virtual xfFormatModel* GetSelectionWord() const { return nullptr; }

    virtual int ListOperation1(int value) { (void)value; return 0; }
    virtual int ListOperation2(int value) { (void)value; return 0; }

    // The job's image-text map: true with the text when the key is there.
    virtual bool LookupImageText(const QString& key, QString& text) const { (void)key; (void)text; return false; }

    /* --- Display request: where the cursor stands and what ended the screen.
       The request builder reads these; GetCursorRow above is the cursor row. */
    // The format name of the active format viewport; false when none is active.
    virtual bool GetActiveViewportFormatName(QString& name) const { (void)name; return false; }
    // The format name of the viewport that was active before; false when none.
    virtual bool GetPreviousViewportFormatName(QString& name) const { (void)name; return false; }
    // The field the cursor stands in; null when none is known.
    virtual xfFieldModel* GetCursorField() const { return nullptr; }
    virtual int GetCursorColumn() const { return 0; }
    // The cursor position relative to the window it stands in.
    virtual int GetWindowRelativeColumn() const { return 0; }
    virtual int GetWindowRelativeRow() const { return 0; }
    virtual void SetWindowRelativePosition(int column, int row) { (void)column; (void)row; }
    // The record number of the subfile record the cursor stands on.
    virtual int GetCursorRecordNumber() const { return 0; }
    // The distance of the top record shown from the subfile's top record, and
    // the number of records the subfile shows on screen.
    virtual int GetTopRecordDistance() const { return 0; }
    virtual int GetVisiblePageSize() const { return 0; }
    // The command code of the command that ended the screen (0: none).
    virtual int GetLastCommandCode() const { return 0; }

    // --- Loading answers and subfile pages ---
    // The job's host messages; the format model empties and refills it on
    // every answer. Null: the job keeps no messages.
    virtual xfQuovane400MessageList* GetMessageList() { return nullptr; }
    // The three message-override switches (1-3), the two override texts
    // (1-2) and the override text list the decoders set.
    virtual int GetMessageOverride(int which) const { (void)which; return 0; }
    virtual QString GetOverrideText(int which) const { (void)which; return {}; }
    virtual QStringList GetOverrideTexts() const { return {}; }
    virtual void SetMasterFormat(xfFormatModel* format) { (void)format; }
    // A subfile page starts after the last record sent when this is on.
    virtual int IsResumeOn() const { return 0; }
    // The page size remembered for a display-file name followed by a
    // format name; 0 when none.
    virtual int GetRememberedPageSize(const QString& key) const { (void)key; return 0; }
    // The record format that holds the cursor on the job's screen; null
    // when none is known.
    virtual xfFormatModel* GetCursorFormat() const { return nullptr; }
    // The stored subfile settings of (display file, owner format, subfile);
    // null when none.
    virtual xfSflSetting* FindSflSettings(const QString& displayFile, const QString& owner,
                                          const QString& subfile) const
    {
        (void)displayFile; (void)owner; (void)subfile;
        return nullptr;
    }
};
