#pragma once

#include <QString>
#include <QtGlobal>

// The host-safe form of a field or format name: the national characters
// "$" -> "d", "£" and "#" -> "p", "§" and "@" -> "r", one for one. Element
// names of request and answer documents use this form.
QString xfHostSafeName(const QString& name);

// Fixed definition of a record format as the display-file definition
// describes it. Carries no values; the record-format model combines it with
// its model base, and the definition reader fills it.
class xfFormat
{
public:
    static constexpr quint32 kDefaultStyle = 0x50000000u; // a visible child window

    xfFormat() = default;
    virtual ~xfFormat() = default;

    // Size and position in use. A record-format model replaces these with
    // its run-time geometry; the definition values stay reachable through
    // the plain accessors below.
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual int GetXPos() const { return m_XPos; }
    virtual int GetYPos() const { return m_YPos; }
    virtual void SetWidth(int width) { m_Width = width; }
    virtual void SetHeight(int height) { m_Height = height; }
    virtual void SetXPos(int x) { m_XPos = x; }
    virtual void SetYPos(int y) { m_YPos = y; }

    // The definition's own size and position, whatever a model overrides.
    int GetDefinitionWidth() const { return m_Width; }
    int GetDefinitionHeight() const { return m_Height; }
    int GetDefinitionXPos() const { return m_XPos; }
    int GetDefinitionYPos() const { return m_YPos; }
    void SetDefinitionWidth(int width) { m_Width = width; }
    void SetDefinitionHeight(int height) { m_Height = height; }
    void SetDefinitionXPos(int x) { m_XPos = x; }
    void SetDefinitionYPos(int y) { m_YPos = y; }

    bool IsHidden() const { return m_Hidden != 0; }

    // True when `name` equals (exactly) the name, the second name, the
    // external name or the host-safe name.
    virtual bool IsName(const QString& name) const;
    virtual void SetDisplayYPos(int y) { m_DisplayYPos = y; }
    virtual void SetDisplayXPos(int x) { m_DisplayXPos = x; }
    // The display position, or the ordinary position while it is unset (-1).
    virtual int GetDisplayYPos() const { return m_DisplayYPos == -1 ? GetYPos() : m_DisplayYPos; }
    virtual int GetDisplayXPos() const { return m_DisplayXPos == -1 ? GetXPos() : m_DisplayXPos; }

    // Name, second name, external name, host-safe name and the four
    // indicator field names ("%sIND99", "%sOUT99" of both forms).
    void SetName(const QString& name);
    // The host-safe name (national characters replaced) and its indicator
    // field names.
    void SetHostSafeName(const QString& name);
    void SetExternalName(const QString& name) { m_ExternalName = name; }

    bool IsSubfile() const { return m_Type == 2; }

    QString m_Name;
    QString m_ExternalName;
    QString m_SecondName;
    QString m_HostSafeName;
    QString m_Description;
    qint32 m_Type = 1; // 2: subfile record format
    quint32 m_Style = kDefaultStyle;
    quint32 m_ExStyle = 0;
    qint32 m_Width = 0;
    qint32 m_Height = 0;
    qint32 m_XPos = 0;
    qint32 m_YPos = 0;
    qint32 m_Hidden = 0;
    QString m_HostSafeInd99Name;
    QString m_Ind99Name;
    QString m_HostSafeOut99Name;
    QString m_Out99Name;
    qint32 m_DisplayYPos = -1;
    qint32 m_DisplayXPos = -1;
};

// Entries of a format model's format stack: "%s,%s,%s,%s,%s" of an
// 18-character key, three names and "Y" or "N".
QString xfJoinKeyList(const QString& key, const QString& name1, const QString& name2,
                      const QString& name3, bool flag);
// Reads an entry back: the first 18 characters are the key, the 19th is
// skipped, three names up to the next "," each, and the flag is set unless
// the rest begins with "N". A short text leaves the missing parts empty.
void xfSplitKeyList(const QString& text, QString& key, QString& name1, QString& name2,
                    QString& name3, bool& flag);
