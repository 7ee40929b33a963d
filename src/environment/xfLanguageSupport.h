#pragma once

#include "foundation/CZQDLanguageSupport.h"

#include <QList>
#include <QString>

// The client's user-interface language. The program's own texts are
// Italian; other languages are Qt translation packs "qv400<ABB>.qm" (the
// table's three letters, "ENU" written "ENG"), each with a detached
// signature "<pack>.sig" of the publisher key. Packs are downloaded from
// the environment's gateway into a per-user pack folder, and a pack there is
// loaded only while its signature verifies. The choice is the setting
// "LanguageId" of the application's own section; it takes effect at the
// next start.
class xfLanguageSupport : public CZQDLanguageSupport
{
public:
    // Menu commands: the languages in list order, and the reload item.
    static constexpr int kFirstLanguageCommand = 28416;
    static constexpr int kLastLanguageCommand = 28671;
    static constexpr int kReloadCommand = 58038;

    xfLanguageSupport();
    ~xfLanguageSupport() override;

    // Tries the setting, then the user's and the system's languages; true
    // when one loaded. All failing, the program's own texts stay.
    bool LoadBestLanguage(int download);
    // The requested language, then its primary language, then the primary
    // language's default.
    bool LoadLanguage(int download);
    // The requested language's pack, downloaded first when `download` is
    // set and the pack folder has none.
    virtual bool LoadLanguageDll(int download);
    using CZQDLanguageSupport::LoadLanguageDll;

    // The program's language and one entry per pack the gateway's applet
    // folder lists.
    void BuildLanguageList();

    struct MenuEntry
    {
        int command = 0;
        quint16 language = 0;
        QString name;
        bool checked = false;
    };
    // The list again, as menu entries (the requested language checked).
    QList<MenuEntry> BuildLanguageMenu();
    // A language of the menu chosen: "LanguageId" is written; with
    // `applyNow` the best language loads at once, else the restart message
    // is shown in the chosen language.
    void OnSelectLanguage(int command, int applyNow);

    // The folder of downloaded packs (per user).
    static QString PackFolder();
    // The language a listed file name stands for: "QV400" + three letters +
    // ".QM" (any case); 0 when the name is no pack or the letters name no
    // language.
    static quint16 LanguageFromPackName(const QString& fileName);

protected:
    QString FileAbbreviation(quint16 language) const override;

private:
    bool DownloadPack(const QString& fileName);
};

quint16 GetUserUILanguage();
quint16 GetSystemUILanguage();
// The first table entry with exactly these three letters; 0xFFFF when none.
quint16 xfLangIdFromAbbreviation(const QString& abbreviation);
// The language's native name with a capital first letter.
QString xfGetLanguageDisplayName(quint16 language);
// A pack whose ".sig" beside it is a valid signature of the publisher key.
bool xfIsSignedLanguagePack(const QString& path);

// The application's language support (installed by the application object).
void xfSetLanguageSupport(xfLanguageSupport* support);
xfLanguageSupport* xfGetLanguageSupport();
