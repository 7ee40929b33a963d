#pragma once

#include "model/xfFormat.h"
#include "model/xfSharedPart.h"

#include <QChar>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QtGlobal>

// The names a field is also known by and its description: the copies of a
// field share them until one is renamed.
struct xfFieldNames : public QSharedData
{
    QString m_ExternalName;
    QString m_AlternateName;
    QString m_Description;
};

// What the display file fixes for a field: type, length, control type,
// styles, position and size, keyboard shift. Every row of a subfile holds a
// copy of each field; the copies share this part until one of them writes
// it.
struct xfFieldDefinition : public QSharedData
{
    static constexpr quint32 kDefaultStyle = 0x50000000u; // a visible child window

    xfFieldNames m_names; // read through xfField::Names()

    QString m_HostSafeName;
    QChar m_DataType = QLatin1Char('A');
    QChar m_KeyboardShift = QLatin1Char('B');
    qint32 m_Length = 0;
    qint32 m_Decimals = 0;
    qint32 m_ControlType = 2;
    quint32 m_Style = kDefaultStyle;
    quint32 m_ExStyle = 0;
    qint32 m_Width = 0;
    qint32 m_Height = 0;
    qint32 m_XPos = 0;
    qint32 m_YPos = 0;
    qint32 m_Spare = 0;
    qint32 m_Hidden = 0;
    qint32 m_Spare2[4] = {0, 0, 0, 0};
};

// Fixed definition of a field as the display-file definition describes it.
// Carries no value; the field model combines it with its model base, and
// the definition reader fills it.
class xfField
{
public:
    static constexpr quint32 kDefaultStyle = xfFieldDefinition::kDefaultStyle;

    xfField() = default;
    virtual ~xfField() = default;

    // Name, external name and alternate name become `name`; the host-safe
    // name its form with national characters replaced.
    virtual void SetName(const QString& name);
    // Size and position in use. The field model replaces these with its
    // run-time geometry; the definition values stay reachable through the
    // plain accessors below.
    virtual int GetWidth() const { return Def().m_Width; }
    virtual int GetHeight() const { return Def().m_Height; }
    virtual int GetXPos() const { return Def().m_XPos; }
    virtual int GetYPos() const { return Def().m_YPos; }
    virtual void SetWidth(int width) { DefW().m_Width = width; }
    virtual void SetHeight(int height) { DefW().m_Height = height; }
    virtual void SetXPos(int x) { DefW().m_XPos = x; }
    virtual void SetYPos(int y) { DefW().m_YPos = y; }

    // The definition's own size and position, whatever a model overrides.
    int GetDefinitionWidth() const { return Def().m_Width; }
    int GetDefinitionHeight() const { return Def().m_Height; }
    int GetDefinitionXPos() const { return Def().m_XPos; }
    int GetDefinitionYPos() const { return Def().m_YPos; }
    void SetDefinitionWidth(int width) { DefW().m_Width = width; }
    void SetDefinitionHeight(int height) { DefW().m_Height = height; }
    void SetDefinitionXPos(int x) { DefW().m_XPos = x; }
    void SetDefinitionYPos(int y) { DefW().m_YPos = y; }

    // True when `name` equals (exactly) the name, the alternate name, the
    // external name or the host-safe name.
    virtual bool IsName(const QString& name) const;
    virtual void SetDisplayYPos(int y) { m_DisplayYPos = y; }
    virtual void SetDisplayXPos(int x) { m_DisplayXPos = x; }
    // The display position, or the ordinary position while it is unset (-1).
    virtual int GetDisplayYPos() const { return m_DisplayYPos == -1 ? GetYPos() : m_DisplayYPos; }
    virtual int GetDisplayXPos() const { return m_DisplayXPos == -1 ? GetXPos() : m_DisplayXPos; }
    // The display position as stored (-1 while unset).
    virtual int GetStoredDisplayYPos() const { return m_DisplayYPos; }
    virtual int GetStoredDisplayXPos() const { return m_DisplayXPos; }

    bool IsHidden() const { return Def().m_Hidden != 0; }

    const QString& GetExternalName() const { return Names().m_ExternalName; }
    const QString& GetAlternateName() const { return Names().m_AlternateName; }
    const QString& GetDescription() const { return Names().m_Description; }
    void SetExternalName(const QString& name) { NamesW().m_ExternalName = name; }
    void SetAlternateName(const QString& name) { NamesW().m_AlternateName = name; }
    void SetDescription(const QString& text) { NamesW().m_Description = text; }

    // A host-safe name given by the definition ("XFFLXT"), with the same
    // replacements.
    void SetHostSafeName(const QString& name) { DefW().m_HostSafeName = xfHostSafeName(name); }
    // The keyboard shift from its definition text: its first character when
    // it is one of A, D, I, M, N, S, W, X, Y; otherwise it stays as it is.
    void SetKeyboardShift(const QString& text);

    // The fixed definition, read through Def() and written through DefW()
    // (which makes the field's own copy first when it is shared).
    const xfFieldDefinition& Def() const { return xfReadPart(m_def); }
    xfFieldDefinition& DefW() { return xfWritePart(m_def); }

    QString m_Name;
    // Where the field shows, when its definition moves it (-1: unset). Not
    // carried to the field's copies.
    qint32 m_DisplayYPos = -1;
    qint32 m_DisplayXPos = -1;

protected:
    // The names travel in the definition part.
    const xfFieldNames& Names() const { return Def().m_names; }
    xfFieldNames& NamesW() { return DefW().m_names; }
    // Shared with the field's copies (none: the initial values).
    QSharedDataPointer<xfFieldDefinition> m_def;
};
