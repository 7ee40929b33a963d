#pragma once

#include "model/xfBaseModel.h"
#include "model/xfField.h"
#include "model/xfFieldServices.h"

#include <QChar>
#include <QString>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class xfFormatModel;
class xfInd99Model;

// One entry of a drop-down list read from a field's value.
class xfMultiComboElement
{
public:
    QString m_value;
    QString m_description;
    QString m_code;
    int m_selected = 0;
};
using xfMultiComboElementList = std::vector<std::unique_ptr<xfMultiComboElement>>;

// How a value list is shown as text.
struct xfValueListTextOptions
{
    bool listMode = false; // every selected element, else the first one
    bool columns = false;  // value padded, " - " and description
    int textMode = 0;      // without columns: 0 value, 1 description, 2 both
};

// Options of a drop-down value list (attribute 2311). The caller sets the
// starting values; words the attribute lacks leave them.
struct xfValueListOptions
{
    int selectionMode = 0;
    int length = 0;
    int showValue = 0;
    int showText = 0;
    int noEmpty = 0;
    xfBaseModel* sourceField = nullptr;
    int initialSelection = 0;
    int width = 0;
    int rows = 0;
    int border = 1;
};

// Outputs of a parsed field descriptor.
struct xfFieldDescriptor
{
    QString afterFirst;  // the text after the first ";"
    QString fieldName;   // this field's own name
    QString formatName;  // this field's owner format
    QString formatsText; // the first part
    QStringList formats; // the first part split at "-"
    std::array<QString, 8> parts; // parts 2 to 9
    QStringList pairs;   // the pair texts from the first "<" on
    QStringList names;   // every other pair text, "<" removed
};

// Outputs of a value expression.
struct xfValueExpression
{
    QString text;
    QString formatName;
    QString fieldName;
    QString value;
    int number = 0;
};

// What a field holds only when its definition or the answer gives it: the
// CHECK conditions, the B and C lists, value lists, control options and
// their references, and a few texts. Kept out of line and shared until
// written, so the copies of a field in the rows of a subfile carry one
// pointer for all of it.
struct xfFieldModelRare : public QSharedData
{
    xfFieldModelRare();
    QStringList m_checkConditions;
    QString m_attribute2047Text;
    // The options an option-list field (attribute 2322) lists.
    QString m_optionListText;
    QString m_auxText;
    QStringList m_listBValues, m_listBConditions;
    QStringList m_listCTexts, m_listCConditions;
    QString m_keptText;
    QString m_defaultDateExpression;
    QString m_secondValueText;
    QString m_referencedFormat;
    QString m_referencedField;
    QString m_optionB, m_optionI, m_optionF2, m_optionF1;
    QStringList m_valueList;
    QString m_columnHeading;
    QStringList m_conditionTexts;
};

// How a field's value is edited and its fixed values (edit code, edit word,
// list A): copied with the field, so the copies share them until one of
// them is written. Held in the settings part.
struct xfFieldModelEdit
{
    QString m_editCode;
    QString m_editWord;
    QStringList m_listAValues, m_listAConditions;
};

// What the display file sets for a field model: image options, fixed
// width, date formats, command keys, control options, display width and
// definition flags. Copied with the
// field, so the copies share it until one of them writes it.
struct xfFieldModelSettings : public QSharedData
{
    static constexpr quint32 kDefaultOptionFlags = 0xD3221;

    int m_attribute2328 = 0;
    int m_imageWidth = -1;
    int m_imageHeight = -1;
    int m_imageFrame = -1;
    std::array<int, 3> m_keptWords{-1, -1, -1}; // [2]: fixed display width (attribute 2224)
    int m_fixedWidth = 0;
    int m_dateType = 0;
    int m_programDateCode = 0;
    int m_displayDateCode = -1;
    int m_saveKey = 0;
    int m_deleteKey = 0;
    int m_loseKey = 0;
    int m_attribute2251Mode = 0;
    int m_attribute2182 = 0;
    quint32 m_optionFlags = kDefaultOptionFlags;
    int m_displayWidthSetting = 0;
    std::array<int, 2> m_constructorWords{};
    quint32 m_definitionFlags = 0;
    xfFieldModelEdit m_edit; // read through xfFieldModel::Edit()
};

// Texts a field holds only once its value changed or an answer gave them,
// and the field's rarely given members: most copies of a field in the rows
// of a subfile have none of them.
struct xfFieldModelAnswerTexts : public QSharedData
{
    QString m_previousValue;
    QString m_mText;
    double m_savedNumber = 0.0; // the running figure of a summary row's average
    QSharedDataPointer<xfFieldModelRare> m_rare; // none: every member empty
};

// The model of one field of a record format: an input or output field, a
// constant, a function-key legend, a command field, or one cell of a
// subfile row. It joins the field's definition with the model base and
// keeps the run-time state: the value as text and number, edit code and
// word, CHECK keywords, date formats, value lists, control options and
// command markers.
class xfFieldModel : public xfField, public xfBaseModel
{
public:
    // CHECK keywords (bits of the check flags; index of their condition).
    enum CheckFlag : quint32 { CheckLC = 0x1, CheckRZ = 0x2, CheckER = 0x4, CheckAB = 0x8, CheckRB = 0x10 };
    enum CheckIndex { IndexLC = 0, IndexRZ = 1, IndexER = 2, IndexAB = 3, IndexRB = 4 };
    // Validation results.
    enum { Accepted = 1, FailRange = 2115, FailComparison = 2032, FailDate = 2197, FailTime = 2206 };
    static constexpr quint32 kDefaultOptionFlags = xfFieldModelSettings::kDefaultOptionFlags;

    xfFieldModel();
    xfFieldModel(const QString& name, QChar dataType);
    explicit xfFieldModel(const xfFieldModel& source);
    xfFieldModel& operator=(const xfFieldModel&) = delete;
    ~xfFieldModel() override;

    // --- construction (base model slots) ---
    void InitMembers() override;
    int AddAttribute(std::unique_ptr<xfAttribute> attribute) override;
    int IsProtected() override;
    int IsDisplayed() override;
    int GetCursorPriority() override;
    void SetDisplayed(int value) override { m_displayed = value; }
    void SetDisplayAttributes(const QString& text) override;
    void ApplyExtendedAttributeByte(const QString& text) override;
    int GetControlType() const override { return Def().m_ControlType; }
    QString GetModelName() const override { return m_Name; }
    QString GetValueText() const override { return m_value; }

    // --- run-time geometry (definition and base slots alike) ---
    int GetWidth() const override { return m_width ? m_width : Def().m_Width; }
    int GetHeight() const override { return m_height ? m_height : Def().m_Height; }
    int GetXPos() const override { return m_x ? m_x : Def().m_XPos; }
    int GetYPos() const override { return m_y ? m_y : Def().m_YPos; }
    int GetXPosition() const override { return GetXPos(); }
    int GetYPosition() const override { return GetYPos(); }
    void SetWidth(int v) override;
    void SetHeight(int v) override;
    void SetXPos(int v) override;
    void SetYPos(int v) override;
    void SetXPosition(int v) override { SetXPos(v); }
    void SetYPosition(int v) override { SetYPos(v); }
    virtual void ResetGeometry();
    virtual void ResetPosition();
    virtual void SetDisplayWidthSetting(int width)
    {
        if (width != Settings().m_displayWidthSetting)
            SettingsW().m_displayWidthSetting = width;
    }
    virtual int GetDisplayWidthSetting() const { return Settings().m_displayWidthSetting; }
    virtual int GetDisplayWidth();

    // --- colours ---
    virtual quint32 GetTextColor() const;
    virtual quint32 GetBackColor() const;

    // --- what a format asks of its field members (the hooks of
    // xfFieldMember, answered here without the interface's table pointer:
    // every cell of every subfile row is a field model) ---
    virtual void SetMemberValue(const QString& text, bool markChanged) { SetValue(text, markChanged); }
    virtual bool IsConditionMet() const;

    // --- values ---
    virtual QString GetValue();
    // The value GetValue gives, read in place without a copy, where the field
    // has no value list and no default to apply (most cells of subfile rows);
    // false where GetValue must be asked. The view holds until the value
    // changes.
    virtual bool ValueInPlace(QStringView& view) const;
    virtual void SetValue(const QString& text, bool notify);
    virtual QString GetPreviousValue() const { return AnswerTexts().m_previousValue; }
    virtual int IsPreviousValueKept() const { return m_previousValueKept; }
    virtual void SetPreviousValueKept(int flag) { m_previousValueKept = flag; }
    virtual double GetNumber() const { return m_number; }
    virtual double GetSavedNumber() const { return AnswerTexts().m_savedNumber; }
    virtual void SaveNumber();
    virtual void SetNumber(double number, bool notify);
    virtual void SetSavedNumber(double number);
    virtual void SetAuxText(const QString& text)
    {
        if (hasRare() || !text.isEmpty())
            RareW().m_auxText = text;
    }
    virtual QString GetAuxText() const { return Rare().m_auxText; }
    virtual xfFieldModel* GetLinkedField() const { return m_linkedField; }
    virtual void SetLinkedField(xfFieldModel* field) { m_linkedField = field; }
    virtual void FormatValue(QString& shown, const QString& stored, int flag);
    virtual void ParseDisplayText(QString& stored, const QString& typed);
    virtual void FormatImageValue(QString& bitmap, const QString& linkText, int row);
    virtual int GetReferencedValue(QString& text, int row);
    virtual void ApplyCheckAttribute(const xfAttribute& attribute);
    virtual void LoadValueList(const QString& text);
    virtual const QStringList& GetValueList() const { return Rare().m_valueList; }
    virtual int IsLowerCaseAllowed() const { return (m_checkFlags & CheckLC) ? 1 : 0; }
    // The width of the edited form of a numeric field with an edit code or
    // edit word; 0 when the field has none.
    int GetEditWidth() const;
    // The number of characters that may be typed: the edit width when there
    // is one, else the larger of the length and the display width.
    int GetInputLength();
    int IsPlainNumber(const QString& text) const;
    static int CompareFieldValues(xfFieldModel* first, xfFieldModel* second);
    // True for the filter grid's field, which keeps list A out of its value.
    virtual bool IsFiltersGridField() const { return false; }

    // --- dates and times ---
    virtual void SetDateFormatAttribute(const xfAttribute& attribute);
    void GetDateFormatPicture(QString& picture);
    void EvaluateSpecialDate(const QString& text, int& year, int& month, int& day) const;
    virtual void FormatDateValue(QString& shown, const QString& stored);
    void ShowDateParts(QString& shown, const QString& stored, const QString& day, const QString& month,
                       const QString& year);
    double ReadDateText(const QString& text, QString& stored) const;
    void SetSpecialDateValue(const QString& formatName, const QString& special);
    void FillBlankDate(QString& text) const;
    QString FormatDate(const QString& value, QString& day, QString& month, QString& year) const;
    void JoinDateParts(QString& text, const QString& day, const QString& month, const QString& year) const;
    void NormalizeTime(const QString& typed, QString& shown, const xfAttribute& attribute) const;
    bool HasDateFormat() const { return !(Settings().m_dateType <= 0 && Settings().m_displayDateCode == -1); }
    int GetDateKind() const;
    bool IsDateEdited() const;

    // --- validation and conditioned state ---
    virtual int Validate(const QString& text, int runRules);
    virtual void GetValidationMessage(int identifier, QString& text);
    virtual int CheckRange(const xfAttribute& attribute, const QString& text);
    virtual int CheckComparison(const xfAttribute& attribute, const QString& text);
    virtual int CheckDateParts(const QString& first, const QString& second, const QString& year, int type) const;
    virtual int CheckTime(const xfAttribute& attribute, const QString& text) const;
    virtual int CheckNumericRange(const xfAttribute& attribute, const QString& text);
    virtual int CheckTextRange(const xfAttribute& attribute, const QString& text) const;
    virtual int CheckNumericComparison(const xfAttribute& attribute, const QString& text, const QString& op);
    virtual int CheckTextComparison(const xfAttribute& attribute, const QString& text, const QString& op) const;
    virtual quint32 GetActiveDisplayAttributes(const xfInd99Model& indicators) const;
    // The display bits this field's reference display attributes (2041
    // "&NAME") set for one record: each names a field whose value is a
    // program-to-system code; `fieldOf` finds it in the record.
    quint32 GetReferencedDisplayFlags(const xfInd99Model& indicators,
                                      const std::function<const xfBaseModel*(const QString&)>& fieldOf) const;
    virtual quint32 GetActiveColor(const xfInd99Model& indicators) const;
    virtual quint32 GetBackColorFor(quint32 colour) const;
    virtual int GetAttributeCombination(quint32 bits) const;
    virtual int IsAutoEnter(const xfInd99Model* indicators = nullptr);
    virtual int IsNonDisplayUnder(const xfInd99Model& indicators) const;
    virtual int IsNonDisplay() const;
    virtual int IsDisplayConditionUnder(const xfInd99Model& indicators) const;
    virtual int IsDisplayCondition() const;
    virtual int IsDisplayConditionMet() const;
    xfAttribute* GetActiveAttribute(int identifier) const;
    int PassesFormatCondition() const;
    void SetChangeIndicators(int value);

    // --- function-key legends and commands ---
    virtual int BuildFunctionKeyFields(xfFormatModel* format, int hide);
    virtual int BuildEnterKeyField(std::vector<std::unique_ptr<xfFieldModel>>& list, QString& text);
    virtual int FindFunctionKeyToken(const QString& text, qsizetype start, int& prefixLength, int mode) const;
    virtual int IsCommandKey(const QString& text) const;
    virtual int MatchCommandField(int reserved, const xfHostCommand& command, QString& value, int flag) const;
    virtual int MatchesCommand(int reserved, const xfHostCommand& command, int flag) const;
    void ApplyCommandActivation();
    int FillCommandParameters(const std::vector<xfCommandParameter>& parameters, std::vector<int>& filled,
                              QStringList& values);
    bool IsCommandCapable() const;

    // --- control options and value lists ---
    void ParseControlOptions(const QString& text);
    void ApplyControlOptionsAttribute(const xfAttribute& attribute);
    void ApplyImageOptions(const xfAttribute& attribute);
    void ParseValueOptions(xfValueListOptions& options) const;
    QString ParseValueList(xfFieldModel* source, bool firstIsCurrent, QString& current, bool selection,
                           const QString& selectionText, xfMultiComboElementList& elements,
                           const xfValueListTextOptions& textOptions) const;
    static QString FormatValueListText(const xfValueListTextOptions& options,
                                       const xfMultiComboElementList& elements);

    // --- filters ---
    int MatchesFilter(const QStringList& conditions, const QStringList& connectors);
    int MatchesCondition(const QString& condition);
    int CompareOperand(const QString& condition, int op);
    int ExtractOperand(const QString& condition, QString& operand, int op) const;
    int MatchesInList(const QString& condition);
    int MatchesBetween(const QString& condition);
    int MatchesLike(const QString& condition);
    static int SplitInList(const QString& text, QStringList& items);
    int ExtractBetweenBounds(const QString& condition, QString& low, QString& high) const;

    // --- headings and titles ---
    virtual QString GetColumnHeading();
    QString GetColumnTitle();
    void BuildColumnTitle(QString& title, const xfAttributeRefList& references);
    int GetLongestTitleWord();

    // --- image keys and descriptors ---
    virtual void GetImageKeys(QString& text);
    virtual int FindImageKeyEntry(const QString& key, QString& description, QString& text, QString& option);
    virtual int DescribeImageKeys(const QString& key, QString& lines, QString& longest);
    virtual int GetFirstImageKeyEntry(QString& description, QString& text);
    void BuildVariableDescriptor(QString& text, int number, const QStringList* pairs);
    void ParseVariableDescriptor(const QString& text, xfFieldDescriptor& out) const;

    // --- the rarely given members, read through Rare() and written through
    // RareW() (which makes the field's own copy first) ---
    const xfFieldModelRare& Rare() const;
    xfFieldModelRare& RareW();
    bool hasRare() const { return m_answerTexts && m_answerTexts.constData()->m_rare; }
    // Edit code, edit word and list A, read through Edit() and written
    // through EditW(); they travel in the settings part.
    const xfFieldModelEdit& Edit() const;
    xfFieldModelEdit& EditW();
    // Image options, fixed width, date formats, command keys and control
    // options, read through Settings() and written through SettingsW().
    const xfFieldModelSettings& Settings() const { return xfReadPart(m_settings); }
    xfFieldModelSettings& SettingsW() { return xfWritePart(m_settings); }
    // The value before the last change and the answer's M text, read through
    // AnswerTexts() and written through AnswerTextsW().
    const xfFieldModelAnswerTexts& AnswerTexts() const;
    xfFieldModelAnswerTexts& AnswerTextsW();

private:
    // What decides whether GetValue answers the stored value as it is.
    bool hasListA() const;
    bool hasListB() const;
    bool isDefaultedValue() const;

    // The shared parts first and the narrow flags last, so that a cell's own
    // flags take the room left at the end.
    QSharedDataPointer<xfFieldModelSettings> m_settings; // none: the initial values
    // none: all empty; not copied (the copy writes what it takes of the rare part)
    QSharedDataPointer<xfFieldModelAnswerTexts> m_answerTexts;

public:
    // --- members (the field controls and the format read them) ---
    QString m_value;
    double m_number = 0.0;
    xfFieldModel* m_linkedField = nullptr; // not owned

    // --- Answer data: what the answer decoders set ---
    void SetMText(const QString& text)
    {
        if (m_answerTexts || !text.isEmpty())
            AnswerTextsW().m_mText = text;
    }
    const QString& GetMText() const { return AnswerTexts().m_mText; }
    void SetDiffersFlag(int flag) { m_differs = flag; }
    const QStringList& GetAllowedValues() const { return Rare().m_valueList; }
    const QString& GetOptionListText() const { return Rare().m_optionListText; }
    // The shown flag of a message field, passed on to its linked field.
    void SetShown(int on);
    int IsShown() const { return m_shown; }
    // Filled by the field-command work: the function-key action of a field
    // that carries attribute 2182, 2200 or 2323, and the evaluation again of
    // the field's conditioned attributes. Both do nothing here.
    virtual void RunFunctionKeyAction(xfFormatModel* format, bool on)
    {
        Q_UNUSED(format);
        Q_UNUSED(on);
    }
    virtual void EvaluateConditionalAttributes(int flag) { Q_UNUSED(flag); }
    static constexpr quint32 kConditionedDefinition = 0x80;
    int m_bNumber = 0;
    // Flags, kept narrow and together: every row of a subfile holds a copy
    // of each field. The yes/no flags take a bit each; the flags that keep
    // the number they are given take a byte.
    qint8 m_previousValueKept = 0;
    qint8 m_autoEnter = 0; // leaving the field ends the screen
    qint8 m_differs = 0;
    qint8 m_shown = 0;
    quint8 m_checkFlags = 0; // CheckFlag bits
    quint8 m_afterListC : 1 = 0;
    quint8 m_ownLinkText : 1 = 0;
    quint8 m_outOfAnswer : 1 = 1;
    quint8 m_rulesPending : 1 = 0;
    quint8 m_valueListLoaded : 1 = 0;
    quint8 m_padded : 1 = 0;
    quint8 m_dateRequired : 1 = 0;
    quint8 m_noLegendParsing : 1 = 0;
    quint8 m_rawNumericText : 1 = 0;
    quint8 m_autoEnterNeighbour : 1 = 0;
    quint8 m_forceLoad : 1 = 0;
    quint8 m_eFlag : 1 = 0;
    quint8 m_answerAttributes : 1 = 0;
    // The Field Exit key was pressed on the field: leaving it stores the
    // value padded at once.
    quint8 m_fieldExitPending : 1 = 0;
    // The field carries status values, or display information, that the
    // job hands on after every answer.
    quint8 m_statusField : 1 = 0;
    quint8 m_dspinfoField : 1 = 0;
    quint8 m_selected : 1 = 0;
    // The value is taken as it stands: its field references ("&NAME") are
    // not replaced when it is put into the field.
    quint8 m_literal : 1 = 0;

    // A subfile cell's own flags (xfSubfileCell), here where the field's
    // bits leave room: the cell shows its first field for want of one whose
    // condition holds; the object was made as a record's field.
    quint8 m_fallback : 1 = 0;

protected:
    quint8 m_madeAsField : 1 = 0;

public:
    // True for an object made as a record's field (xfSubfileCell::AsField):
    // only a subfile cell is made so.
    bool IsMadeAsField() const { return m_madeAsField != 0; }

    QChar m_dateSeparator;
    QChar m_standardDateSeparator;
    QChar m_dateSeparatorOption;
    std::array<qint8, 4> m_commandMarkers{-1, -1, -1, -1}; // -1 not worked out, 0 no, 1 yes

protected:
    xfFormatModel* ownerFormat() const;
    xfFormatModel* rootFormat() const;
    bool ownerHolds(const QString& condition) const;
    bool holdsUnder(const xfInd99Model* indicators, const QString& condition) const;
    void setListEntry(const xfAttribute& attribute, bool listA);
    void setEditCode(const xfAttribute& attribute);
    void setEditWord(const xfAttribute& attribute);
    void makeHiddenForJob();
    QChar timeSeparator(const xfAttribute& attribute) const;
    std::unique_ptr<xfFieldModel> makeLegendField(const QString& legend, const QString& key) const;
    // `previous` carries the last result before negation.
    int matchOne(const QString& condition, bool inFilter, int& previous);
    QString dateSortKey(const QString& text, bool readBack) const;
    double filterNumber(const QString& text, bool readBack) const;

public:
    /* --- Changed mark read by the request writers. It is the differs flag:
       a field the client changed keeps its earlier value until the mark is
       cleared, and a request carries only marked fields. */
    bool IsChanged() const { return m_previousValueKept != 0; }
    void SetChanged(int flag) { m_previousValueKept = flag ? 1 : 0; }

private:
    void copyFrom(const xfFieldModel& source);
};

// The date code (11 "*ISO" to 18 "*MDY") of a date format name; `code` is
// left as it was for any other name.
void xfGetDateFormatCode(const QString& name, int& code);

// Writes `text` as a UTF-16 little-endian file with its byte-order mark;
// nothing is written when the file cannot be opened. False then.
bool xfWriteUnicodeTextFile(const QString& path, const QString& text);

// The value of the first "<name;value>" pair of a descriptor text.
void xfGetDescriptorValue(const QString& text, QString& value);

// Reads a value expression ("#key", "Fnn:#key", "[Fnn:][FORMAT.]FIELD=value").
int xfParseValueExpression(const QString& text, xfValueExpression& out);

// Number readers of the models: leading blanks skipped, an optional sign,
// C-locale digits with "." as decimal point; reading stops at the first
// other character.
double xfWideToDouble(const QString& text);
qint64 xfWideToInt(const QString& text);
