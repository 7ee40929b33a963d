#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QTranslator;

// One language known to the client: its 16-bit language identifier (the
// Windows numbering the host and the settings use), its locale name and its
// three-letter abbreviation (e.g. 1040, "it_IT", "ITA").
struct xfLanguageEntry
{
    quint16 id;
    const char* locale;
    const char* abbreviation;
};

// The table of known languages, in search order.
const QList<xfLanguageEntry>& xfLanguageTable();
// The identifier of a locale name ("de_CH", "de-CH", "de"); a bare language
// gives its default country. 0 when unknown.
quint16 xfLanguageFromLocaleName(const QString& name);
// The three-letter abbreviation of a language; empty when it has none.
QString xfGetLanguageAbbreviation(quint16 language);

// The user's and the system's user-interface language; 0 when unknown.
quint16 xfGetUserDefaultUILanguage();
quint16 xfGetSystemDefaultUILanguage();

// The language of a file: of a translation file (".qm") its own language;
// of another file what the installed provider (the version records of our
// binaries) answers. 0 when the file has none.
using xfModuleLanguageProvider = std::function<quint16(const QString& path)>;
void xfSetModuleLanguageProvider(xfModuleLanguageProvider provider);
quint16 xfGetModuleLanguage(const QString& path);

// The language's native name; else its name in English; else "<id> - ???".
QString xfGetLanguageName(quint16 language);

// The string table's messages follow an installed pack (its texts of the
// message numbers, context "messages") only while one is installed.
void xfSetResourceStringPack(bool installed);

// Finds and loads the translation file of a user-interface language. The
// program's own texts are in its own language; other languages come from
// "<prefix><ABBREVIATION>.qm" files.
class CZQDLanguageSupport
{
public:
    CZQDLanguageSupport();
    virtual ~CZQDLanguageSupport();
    CZQDLanguageSupport(const CZQDLanguageSupport&) = delete;
    CZQDLanguageSupport& operator=(const CZQDLanguageSupport&) = delete;

    // Loads the requested language's file, first from the pack folder (when
    // one is set, and only a file its check accepts), then from the program
    // folder, then from the installed translations folder (<program
    // folder>/../share/quovane400/translations, then the install prefix's),
    // and installs it for the application. The current folder is never
    // searched. The program's own language loads nothing and frees a file
    // loaded before. 1 on success; 0 on failure, keeping what was loaded.
    virtual int LoadLanguageDll();
    void FreeLanguageDll();

    void SetRequestedLanguage(quint16 language) { m_requested = language; }
    quint16 GetRequestedLanguage() const { return m_requested; }
    quint16 GetOwnLanguage() const { return m_ownLanguage; }
    void SetDllPrefix(const QString& prefix) { m_prefix = prefix; }
    QString GetDllPrefix() const { return m_prefix; }
    bool IsLanguageDllLoaded() const { return m_loaded != nullptr; }
    // The file loaded last; empty when none is.
    QString GetLoadedFile() const { return m_loadedFile; }

    QList<quint16>& GetLanguages() { return m_languages; }

    // The per-user folder of downloaded packs, searched first; `accept`
    // decides whether a file found there may be loaded (its signature).
    using PackCheck = std::function<bool(const QString& path)>;
    void SetPackFolder(const QString& folder, PackCheck accept)
    {
        m_packFolder = folder;
        m_packCheck = std::move(accept);
    }
    QString GetPackFolder() const { return m_packFolder; }
    // The file name of a language's pack: the prefix, the abbreviation the
    // file is named with and ".qm"; empty when the language has none.
    QString PackFileName(quint16 language) const;

protected:
    void SetOwnLanguage(quint16 language) { m_ownLanguage = language; }
    // The three letters a language's file is named with.
    virtual QString FileAbbreviation(quint16 language) const;

private:
    QList<quint16> m_languages;
    quint16 m_ownLanguage = 0;
    quint16 m_requested = 0;
    QString m_prefix;
    std::unique_ptr<QTranslator> m_loaded;
    QString m_loadedFile;
    QString m_packFolder;
    PackCheck m_packCheck;
};
