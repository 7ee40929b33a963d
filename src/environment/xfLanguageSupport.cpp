/*
 * Chooses the language of the program's texts and loads its pack, whose signature is checked both
 * at download and at load. LoadBestLanguage walks the candidates, LoadLanguage widens each one
 * from its regional form to the primary and the default one, and LoadLanguageDll fetches a pack
 * that is not there and lets the base class load it. They share the requested language, which must
 * be set before each load. The menu is built from the gateway's directory, and a choice is stored
 * as the setting that LoadBestLanguage tries first.
 */
#include "environment/xfLanguageSupport.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfComponentPaths.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProductFolders.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Session.h"
#include "host/xfUserProfileRequest.h"
#include "platform/VersionRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

namespace {

constexpr const char* kLanguageId = "LanguageId";
// A pack is a small file; its signature smaller still.
constexpr qint64 kMaxPackBytes = 16LL * 1024 * 1024;
constexpr qint64 kMaxSignatureBytes = 4096;

// Not owned: whoever sets it keeps the object alive, and the destructor clears it.
xfLanguageSupport* g_support = nullptr;

QString settingsSection()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString section = env ? env->GetSettingsSection() : QString();
    return section.isEmpty() ? QStringLiteral("QUOVANE400") : section;
}

// Missing, unreadable and oversized files all give an empty array, which the callers here take as
// no signature. A file of exactly the limit is still read.
QByteArray readSmallFile(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return QByteArray();
    return file.readAll();
}

} // namespace

quint16 GetUserUILanguage()
{
    xfTrace(QStringLiteral("GetUserUILanguage()"));
    return xfGetUserDefaultUILanguage();
}

quint16 GetSystemUILanguage()
{
    xfTrace(QStringLiteral("GetSystemUILanguage()"));
    return xfGetSystemDefaultUILanguage();
}

// Answers 0xFFFF for an unknown abbreviation; LanguageFromPackName turns that into its own 0. The
// comparison is exact, so the caller brings the case the table uses.
quint16 xfLangIdFromAbbreviation(const QString& abbreviation)
{
    for (const xfLanguageEntry& e : xfLanguageTable())
        if (QLatin1String(e.abbreviation) == abbreviation)
            return e.id;
    return 0xFFFF;
}

QString xfGetLanguageDisplayName(quint16 language)
{
    QString name = xfGetLanguageName(language);
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name;
}

// Expects the signature beside the pack, under the pack's name with ".sig" added. With no
// publisher key or no signature the answer is false, so such a pack is refused.
bool xfIsSignedLanguagePack(const QString& path)
{
    const QByteArray key = xfComponentPublisherKey();
    const QByteArray signature = readSmallFile(path + QStringLiteral(".sig"), kMaxSignatureBytes);
    if (key.isEmpty() || signature.isEmpty())
        return false;
    return xfVerifyDetachedSignature(path, signature, key);
}

void xfSetLanguageSupport(xfLanguageSupport* support)
{
    g_support = support;
}

xfLanguageSupport* xfGetLanguageSupport()
{
    return g_support;
}

xfLanguageSupport::xfLanguageSupport()
{
    SetDllPrefix(QStringLiteral("qv400"));
    // The program's language: its version record's, else the Italian the
    // program's texts are written in.
    if (GetOwnLanguage() == 0) {
        // Stays 0 when the program has no version record or the record has no tables; the Italian
        // 1040 then applies.
        quint16 own = 0;
        if (const auto record = qv::platform::readVersionRecord(QCoreApplication::applicationFilePath()))
            if (!record->tables.isEmpty())
                own = record->tables.first().language;
        SetOwnLanguage(own ? own : 1040);
    }
    // The check is handed over together with the folder. It captures nothing, so it does not
    // depend on this object's lifetime.
    SetPackFolder(PackFolder(), [](const QString& path) {
        // Checked at every load, not only after the download.
        const bool ok = xfIsSignedLanguagePack(path);
        if (!ok)
            xfTrace(QStringLiteral("The language pack %1 is not signed by the publisher: not loaded").arg(path));
        return ok;
    });
}

xfLanguageSupport::~xfLanguageSupport()
{
    FreeLanguageDll();
    // Another object may have been registered meanwhile; only this one's own registration is
    // withdrawn.
    if (g_support == this)
        g_support = nullptr;
}

QString xfLanguageSupport::PackFolder()
{
    QString root;
    xfGetUserDataRootFolder(root);
    // An empty root must stay empty: joined by QDir it would become a folder relative to the
    // current directory. DownloadPack and LoadLanguageDll both test for the empty answer before
    // they download.
    return root.isEmpty() ? QString() : QDir(root).filePath(QStringLiteral("languages"));
}

// 0x10 becomes 0x410 before the table is asked, so a primary language and its default form share
// one abbreviation. ENU is renamed to ENG for the pack name.
QString xfLanguageSupport::FileAbbreviation(quint16 language) const
{
    // A primary language alone is named by its default sublanguage.
    if (language < 0x400)
        language = quint16(language | 0x400);
    QString abbreviation = xfGetLanguageAbbreviation(language).toUpper();
    if (abbreviation == QLatin1String("ENU"))
        abbreviation = QStringLiteral("ENG");
    return abbreviation;
}

// "qv400ita.qm" has 11 characters, and the three from position 5 give "ITA". Another length,
// prefix or ending answers 0, as does an abbreviation the table lacks.
quint16 xfLanguageSupport::LanguageFromPackName(const QString& fileName)
{
    const QString name = fileName.toUpper();
    if (name.size() != 11 || !name.startsWith(QLatin1String("QV400")) || !name.endsWith(QLatin1String(".QM")))
        return 0;
    const quint16 language = xfLangIdFromAbbreviation(name.mid(5, 3));
    return language == 0xFFFF ? 0 : language;
}

// Downloads the pack and its signature to scratch files and writes to the pack folder only after
// the signature fits. True means that both the pack and its ".sig" are in place.
bool xfLanguageSupport::DownloadPack(const QString& fileName)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString applet = env ? xfComponentAppletFolder() : QString();
    const QString folder = PackFolder();
    if (applet.isEmpty() || folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // The gateway's name of the pack; the local name comes from the table
    // alone.
    const QString remote = applet + QLatin1Char('/') + fileName.toUpper();
    const QString path = QDir(folder).filePath(fileName);
    const QString user = env->GetUser();
    const QString password = env->GetPassword();
    const int ssl = env->IsSSL();
    QString scratchPack, scratchSignature;
    xfGetTempFileName(scratchPack, QStringLiteral("@XF"));
    xfGetTempFileName(scratchSignature, QStringLiteral("@XF"));
    // Every return from here to the install must run this, or scratch files stay behind.
    auto cleanUp = [&] {
        if (!scratchPack.isEmpty())
            xfRemoveFile(scratchPack, false);
        if (!scratchSignature.isEmpty())
            xfRemoveFile(scratchSignature, false);
    };
    if (scratchPack.isEmpty() || scratchSignature.isEmpty()) {
        cleanUp();
        return false;
    }
    const qint64 written = xfDownloadURLToFile(remote, scratchPack, user, password, ssl);
    const qint64 size = QFileInfo(scratchPack).size();
    // The size on disk must equal the count the download reported, which catches a file cut short.
    // A pack of exactly 16 MiB still passes.
    if (written <= 0 || size != written || size > kMaxPackBytes) {
        xfTrace(QStringLiteral("The language pack %1 cannot be downloaded").arg(remote));
        cleanUp();
        return false;
    }
    const qint64 signatureWritten = xfDownloadURLToFile(remote + QStringLiteral(".sig"), scratchSignature, user,
                                                        password, ssl);
    const QByteArray signature = readSmallFile(scratchSignature, kMaxSignatureBytes);
    const QByteArray key = xfComponentPublisherKey();
    if (signatureWritten <= 0 || signature.isEmpty() || key.isEmpty()
        || !xfVerifyDetachedSignature(scratchPack, signature, key)) {
        xfTrace(QStringLiteral("The language pack %1 is not signed by the publisher: deleted").arg(remote));
        cleanUp();
        return false;
    }
    // The verified bytes go into the pack folder in one step.
    xfSignedFile expected;
    // Size and digest are those of the scratch file, so the install step is told to expect this
    // very download.
    expected.fileName = fileName;
    expected.size = size;
    expected.sha256 = xfFileSha256(scratchPack);
    QString error;
    const bool installed = xfInstallVerifiedComponent(
        remote, path, expected,
        [&](const QString&, const QString& local) -> qint64 {
            // The install step gets the scratch file instead of a second download. QFile::copy
            // does not overwrite, so a file already there is removed first.
            QFile::remove(local);
            return QFile::copy(scratchPack, local) ? QFileInfo(local).size() : 0;
        },
        QString(), error);
    cleanUp();
    if (!installed)
        return false;
    // QSaveFile puts the signature in place only at commit. If that fails the pack goes too: left
    // alone it would be refused at each load, and LoadLanguageDll would not download it again
    // because the file exists.
    QSaveFile sig(path + QStringLiteral(".sig"));
    if (!sig.open(QIODevice::WriteOnly) || sig.write(signature) != signature.size() || !sig.commit()) {
        QFile::remove(path);
        return false;
    }
    return true;
}

bool xfLanguageSupport::LoadLanguageDll(int download)
{
    xfTrace(QStringLiteral("LoadLanguageDll()"));
    // The program's own language needs no pack: the loaded one is freed and the built-in texts
    // serve.
    if (GetRequestedLanguage() == GetOwnLanguage()) {
        xfTrace(QStringLiteral("Resource DLL is... the EXE."));
        FreeLanguageDll();
        return true;
    }
    const QString name = PackFileName(GetRequestedLanguage());
    if (name.isEmpty()) {
        xfTraceFormat("Attempt to load DLL for unsupported language. Language = %u\n",
                      unsigned(GetRequestedLanguage()));
        return false;
    }
    const QString folder = PackFolder();
    // A pack already in the folder is not fetched again. The download's answer is not needed,
    // since the load that follows fails if the file is missing.
    if (download && !folder.isEmpty() && !QFileInfo(QDir(folder).filePath(name)).isFile())
        DownloadPack(name);
    xfTrace(QStringLiteral("LoadLibrary(%1)").arg(name));
    if (CZQDLanguageSupport::LoadLanguageDll() != 1) {
        xfTrace(QStringLiteral("LoadLibrary failed: %1").arg(name));
        return false;
    }
    return true;
}

// Tries the requested language, then its primary language, then the default sublanguage. For
// 0x0C07 that is 0x0C07, 0x07 and 0x407; for 0x410 the last step is skipped, as 0x410 was the
// first try. The two fallbacks may download whatever the argument says. After a failure the
// requested language is the last one tried.
bool xfLanguageSupport::LoadLanguage(int download)
{
    // Kept because the fallbacks below overwrite the requested language.
    const quint16 first = GetRequestedLanguage();
    xfTraceFormat("LoadLanguage(%d)", int(first));
    if (first == 0)
        return false;
    if (LoadLanguageDll(download))
        return true;
    const quint16 primary = first & 0x3FF;
    if (first >= 0x400) {
        SetRequestedLanguage(primary);
        if (LoadLanguageDll(1))
            return true;
    }
    if ((first >> 10) != 1) {
        SetRequestedLanguage(quint16(primary | 0x400));
        if (LoadLanguageDll(1))
            return true;
    }
    return false;
}

bool xfLanguageSupport::LoadBestLanguage(int download)
{
    xfTrace(QStringLiteral("LoadBestLanguage()"));
    const quint16 setting = quint16(xfGetProfileInt(settingsSection(), QString::fromLatin1(kLanguageId), 0));
    const QLocale system = QLocale::system();
    const quint16 userDefault = xfLanguageFromLocaleName(system.name());
    // The stored setting comes first, and the caller's flag applies to it alone. A missing setting
    // reads as 0, which LoadLanguage refuses at once.
    const std::pair<quint16, int> tries[] = {
        {setting, download},
        {GetUserUILanguage(), 1},
        {GetSystemUILanguage(), 1},
        {userDefault, 1},
        {xfGetSystemDefaultUILanguage(), 1},
    };
    for (const auto& [language, flag] : tries) {
        SetRequestedLanguage(language);
        if (LoadLanguage(flag))
            return true;
    }
    // False means that no candidate loaded; the requested language then names the program's own,
    // not the last failed try.
    SetRequestedLanguage(GetOwnLanguage());
    return false;
}

void xfLanguageSupport::BuildLanguageList()
{
    // A reference to the base class's list, so the clearing and the appending change it in place.
    // The own language goes first and is the only entry when the gateway cannot be reached.
    QList<quint16>& list = GetLanguages();
    list.clear();
    if (GetOwnLanguage())
        list.append(GetOwnLanguage());
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env)
        return;
    std::unique_ptr<xfQuovane400Session> session = xfOpenEnvironmentSession();
    if (!session)
        return;
    QString folder = QStringLiteral("/quovane400/applet");
    if (env->IsReleaseVersionRequired())
        folder += QLatin1Char('/') + env->GetGatewayLibrary();
    QString listing;
    xfGetTempFileName(listing, QStringLiteral("@XF"));
    if (listing.isEmpty())
        return;
    QStringList paths;
    if (session->GetDirectoryFile(folder, listing) > 0)
        session->LoadTemplateFileList(listing, paths);
    // Removed whether or not the listing was fetched; the paths are already in memory.
    xfRemoveFile(listing, false);
    for (const QString& path : paths) {
        // Only the last part of the path is examined. Files that are not packs give 0, and a
        // language already listed is not added twice.
        const quint16 language = LanguageFromPackName(path.section(QLatin1Char('/'), -1));
        if (language == 0 || list.contains(language))
            continue;
        list.append(language);
        xfTraceFormat("xfLanguageSupport : %d", int(language));
    }
}

QList<xfLanguageSupport::MenuEntry> xfLanguageSupport::BuildLanguageMenu()
{
    BuildLanguageList();
    QList<MenuEntry> entries;
    const QList<quint16>& list = GetLanguages();
    // The command number is the first command plus the list index, so languages beyond the last
    // command get no entry.
    for (qsizetype i = 0; i < list.size() && kFirstLanguageCommand + i <= kLastLanguageCommand; ++i) {
        MenuEntry entry;
        entry.command = kFirstLanguageCommand + int(i);
        entry.language = list.at(i);
        entry.name = xfGetLanguageDisplayName(list.at(i));
        entry.checked = list.at(i) == GetRequestedLanguage();
        xfTrace(entry.name);
        entries.append(entry);
    }
    return entries;
}

// Turns the command back into a list index, so the list must be the one the menu was built from. A
// command outside it changes nothing.
void xfLanguageSupport::OnSelectLanguage(int command, int applyNow)
{
    const int index = command - kFirstLanguageCommand;
    const QList<quint16>& list = GetLanguages();
    if (index < 0 || index >= list.size())
        return;
    const quint16 chosen = list.at(index);
    // Stored before anything is loaded, because LoadBestLanguage reads this setting as its first
    // candidate.
    xfWriteProfileInt(settingsSection(), QString::fromLatin1(kLanguageId), chosen);
    if (applyNow) {
        LoadBestLanguage(1);
        return;
    }
    // The message in the chosen language; the running texts stay.
    const quint16 remembered = GetRequestedLanguage() ? GetRequestedLanguage() : GetOwnLanguage();
    SetRequestedLanguage(chosen);
    LoadLanguage(1);
    // Fetched while the chosen language is loaded; the string is kept, so the box can be shown
    // after the switch back.
    QString text = xfLoadResourceString(2238);
    if (text.isEmpty())
        text = QStringLiteral("Riavviare Applicazione");
    SetRequestedLanguage(remembered);
    LoadLanguage(1);
    xfMessageBox(text, xfMbOk | xfMbIconInformation);
}
