#pragma once

#include "model/xfAttributeList.h"
#include "model/xfHelpLink.h"
#include "model/xfKeyAttributes.h"
#include "model/xfModelObserver.h"
#include "model/xfSflSetting.h"
#include "model/xfTimerEvent.h"

#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class xfInd99Model;

// The 15 condition slots of the display-attribute flags of a model: held out
// of line and shared with the model's copies until one slot is written; none
// stands for 15 empty conditions. Read through [] and list(), written
// through write().
class xfFlagConditionSlots
{
public:
    static constexpr int kCount = 15;
    const QStringList& list() const;
    const QString& operator[](qsizetype index) const { return list().at(index); }
    qsizetype size() const { return kCount; }
    QString& write(qsizetype index);
    // Every slot empty again (no list of its own).
    void clear() { m_slots.reset(); }

private:
    struct Slots : public QSharedData
    {
        QStringList list;
    };
    QSharedDataPointer<Slots> m_slots;
};

// A rectangle in pixels of the form, as the views keep it on a model: left,
// top, right and bottom edges.
struct xfPixelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const xfPixelRect&) const = default;
};

// What the root format model tells about its display file (for the help
// program's command file).
struct xfDisplayFileIdentity
{
    QString name;
    QString library;
    QString text; // "DSPFT"
    int ccsid = 0;
};

// Base of every model: the environment object, job models, record-format
// models, field models and subfile cells, drill-down models. Observers attach
// to it and are told of changes; on top of that it keeps the owner keys, the
// attribute rules of the display file and the customisations, the display
// attributes derived from them, timer events, function-key attributes, help
// documents and subfile settings.
class xfBaseModel : public xfObservedModel
{
protected:
    // What a model keeps only when its definition gives it (function-key
    // attributes, timer events, help documents, subfile settings, texts):
    // out of line, so that the many field models that have none (the cells
    // of subfile rows) carry one pointer. A copy of a model starts without.
    struct OwnedParts
    {
        OwnedParts();
        QString m_company;
        QString m_language;
        QString m_group;
        QString m_user;
        QStringList m_cursorConditions;
        QStringList m_colourConditions;
        xfAttributeList m_attributes;
        std::uintptr_t m_valueA = 0;
        std::uintptr_t m_valueB = 0;
        int m_valueASet = 0;
        int m_valueBSet = 0;
        std::vector<std::unique_ptr<xfKeyAttributes>> m_keyAttributes;
        std::vector<std::unique_ptr<xfTimerEvent>> m_timerEvents;
        QString m_textProperty1;
        QString m_textProperty2;
        std::vector<std::unique_ptr<xfHelpLink>> m_helpDocuments;
        xfSflSettingList m_settingsA;
        xfSflSettingList m_settingsB;
        QString m_tagText;
    };
    const OwnedParts& Owned() const;
    OwnedParts& OwnedW();

public:
    // Kinds of model.
    enum Kind { PlainModel = 0, FormatModel = 1, FieldModel = 2, JobModel = 4 };

    // Display-attribute flags (index = bit number in the condition slots).
    enum DisplayFlag : quint32 {
        DspBL = 0x0001, DspCS = 0x0002, DspHI = 0x0004, DspND = 0x0008, DspPC = 0x0010,
        DspRI = 0x0020, DspUL = 0x0040, DspMDT = 0x0080, DspOID = 0x0100, DspPR = 0x0200,
        DspSP = 0x0400, DspFIT = 0x0800, DspTN = 0x1000, DspNotShown = 0x2000, DspHiddenByRef = 0x4000,
    };
    // Colour bits (index = bit number in the colour condition slots).
    enum ColourBit : quint32 { ColBlue = 0x01, ColGreen = 0x02, ColPink = 0x04, ColRed = 0x08, ColTurquoise = 0x10, ColYellow = 0x20 };

    explicit xfBaseModel(int kind = PlainModel);
    ~xfBaseModel() override;

    int GetKind() const { return m_kind; }

    virtual void InitMembers();
    virtual void SetOwnerModel(xfBaseModel* model) { m_owner = model; }
    xfBaseModel* GetOwnerModel() const { return m_owner; }
    void SetRootModel(xfBaseModel* model) { m_root = model; }
    xfBaseModel* GetRootModel() const { return m_root; }
    void SetJobModelLink(xfBaseModel* model)
    {
        if (m_shownParts || model)
            ShownW().m_jobModel = model;
    }
    xfBaseModel* GetJobModelLink() const { return Shown().m_jobModel; }

    // 0 for a null event, else 1 (the list takes it).
    virtual int AddTimerEvent(std::unique_ptr<xfTimerEvent> event);
    // Takes every timer event of `kind` out of the list and deletes it; the
    // others keep their order. The number removed.
    int RemoveTimerEvents(int kind);
    // Takes that one event out of the list and deletes it; false when it
    // is not in the list.
    bool RemoveTimerEvent(const xfTimerEvent* event);
    // Takes the attribute: keeps it in a list or digests and drops it.
    // 0 for a null attribute, else 1.
    virtual int AddAttribute(std::unique_ptr<xfAttribute> attribute);
    // Replaces the rule of an attribute with the same identifier (which keeps
    // its owner keys and sequence), else adds. Returns 1 (0 for null).
    virtual int SetAttribute(std::unique_ptr<xfAttribute> attribute);
    // Takes `attribute` out of the list without destroying it; the caller
    // receives it (null when the model does not hold it).
    std::unique_ptr<xfAttribute> RemoveAttribute(const xfAttribute* attribute);

    // No operation sets a base model's status: 0.
    virtual int GetStatus() const { return 0; }
    virtual int GetAssociatedValue() const { return Shown().m_associatedValue; }
    // Stores `value` when it is non-zero and the x position or `force` is
    // positive; otherwise 0.
    virtual void SetAssociatedValue(int value, int force);

    // Display-attribute evaluations against the owner format's indicators.
    virtual int IsProtected();
    virtual int IsDisplayed();
    virtual int GetCursorPriority();
    virtual void SetDisplayed(int value) { m_displayed = value; }
    virtual void SetCursorPriority(int value) { m_cursorPriority = value; }

    // Geometry (0 = not set); format and field models override these.
    virtual int GetWidth() const { return m_width; }
    virtual int GetHeight() const { return m_height; }
    virtual int GetYPosition() const { return m_y; }
    virtual int GetXPosition() const { return m_x; }
    virtual void SetWidth(int v) { m_width = v; }
    virtual void SetHeight(int v) { m_height = v; }
    virtual void SetYPosition(int v) { m_y = v; }
    virtual void SetXPosition(int v) { m_x = v; }

    virtual void SetValueA(std::uintptr_t v)
    {
        OwnedW().m_valueA = v;
        OwnedW().m_valueASet = 1;
    }
    virtual void SetValueB(std::uintptr_t v)
    {
        OwnedW().m_valueB = v;
        OwnedW().m_valueBSet = 1;
    }
    virtual std::uintptr_t GetValueA() const { return Owned().m_valueA; }
    virtual std::uintptr_t GetValueB() const { return Owned().m_valueB; }
    bool IsValueASet() const { return Owned().m_valueASet != 0; }
    bool IsValueBSet() const { return Owned().m_valueBSet != 0; }

    // The host's four-hex-digit attribute text of a field.
    virtual void SetDisplayAttributes(const QString& text);
    // The attribute text when not empty, else an empty (null) string.
    virtual QString GetCommandMarker() const;
    virtual void ApplyAttributeByte(const QString& text);
    virtual void ApplyExtendedAttributeByte(const QString& text);

    // Display-attribute rules.
    void AddReferenceAttribute(std::unique_ptr<xfAttribute> attribute, bool append);
    void AddReferenceDisplayAttribute(const xfAttribute& attribute);
    void SetColourAttribute(const xfAttribute& attribute);
    void SetCursorCondition(xfAttribute& attribute);

    xfAttribute* FindAttribute(int id) const;
    void FindAttributes(int id, xfAttributeRefList& list) const;
    xfKeyAttributes* FindKeyAttribute(int id, quint8 modifiers) const;
    // Function key n (1-24): id 5111 + n, or 5111 + (n - 12) from F13 on.
    xfKeyAttributes* FindKeyAttributeForKey(int n) const;

    // Writes the help program's command file (a private temporary file that
    // the caller removes once the help program has read it); false when it
    // could not be written.
    bool WriteHelpCommandFile(QString& path) const;

    // Hooks the format and field models fill.
    virtual QString GetModelName() const { return {}; }
    virtual xfDisplayFileIdentity GetDisplayFileIdentity() const { return {}; }
    // The indicators of this model, when it has its own (record formats).
    virtual xfInd99Model* GetIndicators() const { return nullptr; }
    // The indicators that conditions of this model are evaluated with: the
    // owner format's (all off when there is none).
    virtual const xfInd99Model& GetConditionIndicators() const;
    virtual int GetControlType() const { return 0; }
    virtual bool IsFormatInAnswer() const { return false; }
    virtual xfBaseModel* FindFieldByFormatAndName(const QString& format, const QString& field, bool restricted) const;
    virtual QString GetValueText() const { return {}; }

    // Read access for views and derived models.
    const xfAttributeList& GetAttributes() const { return Owned().m_attributes; }
    const std::vector<std::unique_ptr<xfKeyAttributes>>& GetKeyAttributes() const { return Owned().m_keyAttributes; }
    const std::vector<std::unique_ptr<xfTimerEvent>>& GetTimerEvents() const { return Owned().m_timerEvents; }
    const std::vector<std::unique_ptr<xfHelpLink>>& GetHelpDocuments() const { return Owned().m_helpDocuments; }
    const xfSflSettingList& GetSettingsA() const { return Owned().m_settingsA; }
    const xfSflSettingList& GetSettingsB() const { return Owned().m_settingsB; }
    const QString& GetTextProperty1() const { return Owned().m_textProperty1; }
    const QString& GetTextProperty2() const { return Owned().m_textProperty2; }
    // The tag a host attribute gives a member, to be found by.
    const QString& GetTagText() const { return Owned().m_tagText; }
    void SetTagText(const QString& tag)
    {
        if (ownedParts() || !tag.isEmpty())
            OwnedW().m_tagText = tag;
    }
    quint32 GetDisplayFlags() const { return m_dspFlags; }
    // The display bits a two-character program-to-system code sets (the
    // value of a field a reference display attribute names).
    static quint32 ReferenceDisplayFlags(const QString& code);
    // Sets `flag` so that it always holds (an empty condition), or clears it.
    void SetDisplayFlag(quint32 flag, bool on);
    quint32 GetColourBits() const { return m_colourBits; }
    quint32 GetCursorFlags() const { return m_cursorFlags; }
    const QStringList& GetFlagConditions() const { return m_flagConditions.list(); }
    const QStringList& GetColourConditions() const { return Owned().m_colourConditions; }
    const QStringList& GetCursorConditions() const { return Owned().m_cursorConditions; }
    const QString& GetAttributeText() const { return Shown().m_attributeText; }
    int GetRangeWord() const { return Shown().m_range; }
    // Record-format models keep a member's control id in this word.
    void SetRangeWord(int value)
    {
        if (m_shownParts || value != ShownParts{}.m_range)
            ShownW().m_range = value;
    }

    // The owner keys the display file gives the model.
    const QString& GetCompany() const { return Owned().m_company; }
    const QString& GetLanguage() const { return Owned().m_language; }
    const QString& GetGroup() const { return Owned().m_group; }
    const QString& GetUser() const { return Owned().m_user; }
    void SetOwnerKeys(const QString& company, const QString& language, const QString& group, const QString& user);

    // A list of `count` (6, 10 or 15) empty conditions, shared until written.
    static const QStringList& blankConditions(int count);

    // --- What the views keep on a model ---
    // The evaluated shown state (the display state under the indicators).
    int IsVisible() { return IsDisplayed(); }
    // The pixel rectangle of the model's component in its form.
    const xfPixelRect& GetPixelRect() const { return Shown().m_pixelRect; }
    void SetPixelRect(const xfPixelRect& rect)
    {
        if (m_shownParts || rect != xfPixelRect{})
            ShownW().m_pixelRect = rect;
    }
    // Set while the model's component exists; the factory skips created models.
    int IsComponentCreated() const { return Shown().m_componentCreated; }
    void SetComponentCreated(int flag)
    {
        if (m_shownParts || flag)
            ShownW().m_componentCreated = flag;
    }
    // A frame field drawn as a horizontal rule across its format.
    int IsHorizontalRule() const { return Shown().m_horizontalRule; }
    void SetHorizontalRule(int flag)
    {
        if (m_shownParts || flag)
            ShownW().m_horizontalRule = flag;
    }

protected:
    void setFlag(quint32 flag, const QString& condition);
    void setColour(quint32 bit, const QString& condition);
    void clearDisplayState();
    bool conditionHolds(const QString& condition) const;
    void applyDspatrRule(const xfAttribute& attribute);
    void decodeReferenceValue(const QString& value, const QString& condition);

    // What a model keeps only once an answer gave it display attributes, a
    // view made its component or a job linked it: out of line, so that the
    // cells of subfile rows carry one pointer for it. Not copied.
    struct ShownParts
    {
        xfBaseModel* m_jobModel = nullptr;
        int m_associatedValue = 0;
        int m_range = 65535;
        QString m_attributeText;
        xfPixelRect m_pixelRect;
        int m_componentCreated = 0;
        int m_horizontalRule = 0;
        std::unique_ptr<OwnedParts> m_owned; // none: all empty
    };
    const ShownParts& Shown() const;
    ShownParts& ShownW();
    // The owned parts when the model has them, else null.
    OwnedParts* ownedParts() const { return m_shownParts ? m_shownParts->m_owned.get() : nullptr; }

    // Kept narrow and together: every cell of every subfile row is a model.
    qint8 m_displayed = 0;
    qint8 m_cursorPriority = 0;
    qint8 m_protected = 0;
    quint16 m_ndByReference : 1 = 0;
    quint16 m_prByReference : 1 = 0;
    quint16 m_cursorFlags : 3 = 0; // bits 1, 2 and 4: the cursor conditions set
    quint16 m_colourBits : 6 = 0;  // ColourBit
    const quint16 m_kind : 3;      // Kind
    quint16 m_dspFlags = 0;        // DisplayFlag bits
    xfFlagConditionSlots m_flagConditions;
    // Run-time geometry in screen rows and columns, 16 bits each: every
    // cell of every subfile row carries it.
    qint16 m_width = 0;
    qint16 m_height = 0;
    qint16 m_y = 0;
    qint16 m_x = 0;
    std::unique_ptr<ShownParts> m_shownParts; // none: all empty
    xfBaseModel* m_owner = nullptr;
    xfBaseModel* m_root = nullptr;
};
