/*
 * Translates between locale names, 16-bit language identifiers, abbreviations and display names,
 * and loads the matching translation file. Lookups go through one table, with locale names first
 * reduced to a common form. LoadLanguageDll turns the requested identifier into a file name, looks
 * for it folder by folder and installs the first file found as the application's translator,
 * switching the resource strings with it. The module language provider is shared state under a
 * mutex; install it before constructing a CZQDLanguageSupport, whose constructor asks it for the
 * program's own language.
 */
#include "foundation/CZQDLanguageSupport.h"

#include "foundation/xfResourceStrings.h"
#include "platform/ProductRoots.h"
#include "platform/Seams.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

#include <mutex>

namespace {

std::mutex g_providerMutex;
xfModuleLanguageProvider g_moduleLanguageProvider;

QString normalised(const QString& name)
{
    QString n = name;
    // Step by step, "de-CH.UTF-8" becomes "de_CH.UTF_8", then "de_CH" and at last "de_ch". A
    // modifier after an at sign is cut in the same way, as in "ca_ES@valencia".
    n.replace(QLatin1Char('-'), QLatin1Char('_'));
    const qsizetype dot = n.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        n.truncate(dot);
    const qsizetype at = n.indexOf(QLatin1Char('@'));
    if (at >= 0)
        n.truncate(at);
    return n.toLower();
}

QString languagePart(const QString& normalisedName)
{
    return normalisedName.section(QLatin1Char('_'), 0, 0);
}

// LANG of the machine's locale settings.
QString systemLocaleName()
{
    for (const char* file : {"/etc/locale.conf", "/etc/default/locale"}) {
        QFile f(QString::fromLatin1(file));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (line.startsWith("LANG=")) {
                QByteArray value = line.mid(5);
                // Two characters are required so that a lone quote is not taken for both the
                // opening and the closing one. The first LANG line found ends the search, even
                // when its value is empty.
                if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                    value = value.mid(1, value.size() - 2);
                return QString::fromLatin1(value);
            }
        }
    }
    return QString();
}

} // namespace

const QList<xfLanguageEntry>& xfLanguageTable()
{
    // The order of rows matters: es_ES stands twice, so a search by name stops at 1034, while 3082
    // is found only by its identifier.
    static const QList<xfLanguageEntry> table = {
        {1078, "af_ZA", "AFK"}, {1052, "sq_AL", "SQI"}, {1025, "ar_SA", "ARA"}, {2049, "ar_IQ", "ARI"},
        {3073, "ar_EG", "ARE"}, {4097, "ar_LY", "ARL"}, {5121, "ar_DZ", "ARG"}, {6145, "ar_MA", "ARM"},
        {1067, "hy_AM", "HYE"}, {1069, "eu_ES", "EUQ"}, {1059, "be_BY", "BEL"}, {1093, "bn_IN", "BNG"},
        {1026, "bg_BG", "BGR"}, {1027, "ca_ES", "CAT"}, {1028, "zh_TW", "CHT"}, {2052, "zh_CN", "CHS"},
        {3076, "zh_HK", "ZHH"}, {4100, "zh_SG", "ZHI"}, {5124, "zh_MO", "ZHM"}, {1050, "hr_HR", "HRV"},
        {1029, "cs_CZ", "CSY"}, {1030, "da_DK", "DAN"}, {1043, "nl_NL", "NLD"}, {2067, "nl_BE", "NLB"},
        {1033, "en_US", "ENU"}, {2057, "en_GB", "ENG"}, {3081, "en_AU", "ENA"}, {4105, "en_CA", "ENC"},
        {5129, "en_NZ", "ENZ"}, {6153, "en_IE", "ENI"}, {7177, "en_ZA", "ENS"}, {8201, "en_JM", "ENJ"},
        {10249, "en_BZ", "ENL"}, {11273, "en_TT", "ENT"}, {13321, "en_PH", "ENP"}, {1061, "et_EE", "ETI"},
        {1080, "fo_FO", "FOS"}, {1065, "fa_IR", "FAR"}, {1035, "fi_FI", "FIN"}, {1036, "fr_FR", "FRA"},
        {2060, "fr_BE", "FRB"}, {3084, "fr_CA", "FRC"}, {4108, "fr_CH", "FRS"}, {5132, "fr_LU", "FRL"},
        {1110, "gl_ES", "GLC"}, {1079, "ka_GE", "KAT"}, {1031, "de_DE", "DEU"}, {2055, "de_CH", "DES"},
        {3079, "de_AT", "DEA"}, {4103, "de_LU", "DEL"}, {5127, "de_LI", "DEC"}, {1032, "el_GR", "ELL"},
        {1095, "gu_IN", "GUJ"}, {1037, "he_IL", "HEB"}, {1081, "hi_IN", "HIN"}, {1038, "hu_HU", "HUN"},
        {1039, "is_IS", "ISL"}, {1057, "id_ID", "IND"}, {1040, "it_IT", "ITA"}, {2064, "it_CH", "ITS"},
        {1041, "ja_JP", "JPN"}, {1099, "kn_IN", "KAN"}, {1087, "kk_KZ", "KKZ"}, {1042, "ko_KR", "KOR"},
        {1062, "lv_LV", "LVI"}, {1063, "lt_LT", "LTH"}, {1071, "mk_MK", "MKI"}, {1086, "ms_MY", "MSL"},
        {2110, "ms_BN", "MSB"}, {1102, "mr_IN", "MAR"}, {1044, "nb_NO", "NOR"}, {2068, "nn_NO", "NON"},
        {1045, "pl_PL", "PLK"}, {1046, "pt_BR", "PTB"}, {2070, "pt_PT", "PTG"}, {1094, "pa_IN", "PAN"},
        {1048, "ro_RO", "ROM"}, {1049, "ru_RU", "RUS"}, {1103, "sa_IN", "SAN"}, {1051, "sk_SK", "SKY"},
        {1060, "sl_SI", "SLV"}, {1034, "es_ES", "ESP"}, {2058, "es_MX", "ESM"}, {3082, "es_ES", "ESN"},
        {4106, "es_GT", "ESG"}, {5130, "es_CR", "ESC"}, {6154, "es_PA", "ESA"}, {11274, "es_AR", "ESS"},
        {1089, "sw_KE", "SWK"}, {1053, "sv_SE", "SVE"}, {2077, "sv_FI", "SVF"}, {1097, "ta_IN", "TAM"},
        {1092, "tt_RU", "TTT"}, {1098, "te_IN", "TEL"}, {1054, "th_TH", "THA"}, {1055, "tr_TR", "TRK"},
        {1058, "uk_UA", "UKR"}, {1056, "ur_PK", "URD"}, {1091, "uz_UZ", "UZB"}, {1066, "vi_VN", "VIT"},
        {1106, "cy_GB", "CYM"},
    };
    return table;
}

quint16 xfLanguageFromLocaleName(const QString& name)
{
    const QString wanted = normalised(name);
    // The C and POSIX locales name no language. The codeset is already cut off, so "C.UTF-8" ends
    // here too.
    if (wanted.isEmpty() || wanted == QLatin1String("c") || wanted == QLatin1String("posix"))
        return 0;
    const auto& table = xfLanguageTable();
    for (const xfLanguageEntry& e : table) {
        if (normalised(QString::fromLatin1(e.locale)) == wanted)
            return e.id;
    }
    // A bare language, or a country we do not list: the language's default
    // (sublanguage 1), else its first entry.
    const QString language = languagePart(wanted);
    quint16 first = 0;
    for (const xfLanguageEntry& e : table) {
        if (languagePart(normalised(QString::fromLatin1(e.locale))) != language)
            continue;
        // The bits above the low ten are the sublanguage: 1031 >> 10 is 1, so both "de" and the
        // unlisted "de_BE" give 1031. For "nn" the only row is 2068, whose sublanguage is 2, and
        // it is returned through first.
        if ((e.id >> 10) == 1)
            return e.id;
        if (!first)
            first = e.id;
    }
    return first;
}

QString xfGetLanguageAbbreviation(quint16 language)
{
    for (const xfLanguageEntry& e : xfLanguageTable()) {
        if (e.id == language)
            return QString::fromLatin1(e.abbreviation);
    }
    return QString();
}

quint16 xfGetUserDefaultUILanguage()
{
    // The languages come in the user's order of preference; one the table does not know is skipped
    // in favour of the next.
    const QStringList languages = QLocale::system().uiLanguages();
    for (const QString& l : languages) {
        if (const quint16 id = xfLanguageFromLocaleName(l))
            return id;
    }
    return 0;
}

quint16 xfGetSystemDefaultUILanguage()
{
    return xfLanguageFromLocaleName(systemLocaleName());
}

void xfSetModuleLanguageProvider(xfModuleLanguageProvider provider)
{
    std::lock_guard lock(g_providerMutex);
    g_moduleLanguageProvider = std::move(provider);
}

quint16 xfGetModuleLanguage(const QString& path)
{
    if (path.endsWith(QLatin1String(".qm"), Qt::CaseInsensitive)) {
        // The language is the one recorded inside the translation file, not one read from its
        // name.
        QTranslator translator;
        if (!translator.load(path))
            return 0;
        return xfLanguageFromLocaleName(translator.language());
    }
    // The provider is copied under the lock and called outside it, so a slow one holds up no other
    // thread and one that calls xfSetModuleLanguageProvider does not deadlock.
    xfModuleLanguageProvider provider;
    {
        std::lock_guard lock(g_providerMutex);
        provider = g_moduleLanguageProvider;
    }
    return provider ? provider(path) : 0;
}

QString xfGetLanguageName(quint16 language)
{
    for (const xfLanguageEntry& e : xfLanguageTable()) {
        if (e.id != language)
            continue;
        const QLocale locale(QString::fromLatin1(e.locale));
        QString name = locale.nativeLanguageName().left(200);
        // QLocale falls back to the C locale for a name it does not know. That case is left out so
        // that the numbered form below is returned and not "C".
        if (name.isEmpty() && locale.language() != QLocale::C)
            name = QLocale::languageToString(locale.language());
        if (!name.isEmpty())
            return name;
        break;
    }
    return QString::asprintf("%u - ???", unsigned(language));
}

// The QCoreApplication object must exist already, as the program's path is taken from it.
CZQDLanguageSupport::CZQDLanguageSupport()
    : m_ownLanguage(xfGetModuleLanguage(QCoreApplication::applicationFilePath()))
{
}

CZQDLanguageSupport::~CZQDLanguageSupport()
{
    FreeLanguageDll();
}

int CZQDLanguageSupport::LoadLanguageDll()
{
    if (m_requested == m_ownLanguage) {
        FreeLanguageDll();
        return 1;
    }
    const QString name = PackFileName(m_requested);
    if (name.isEmpty())
        return 0;

    QString path;
    if (!m_packFolder.isEmpty()) {
        const QString candidate = m_packFolder + QLatin1Char('/') + name;
        // A file the check turns down is not an error: path stays empty and the search goes on in
        // the program's folders.
        if (QFileInfo(candidate).isFile() && (!m_packCheck || m_packCheck(candidate)))
            path = candidate;
    }
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QStringList folders = QStringList{programFolder}
        + qv::platform::installedFolders(programFolder, QString::fromLatin1(qv::platform::kTranslationsFolder));
    for (const QString& folder : folders) {
        if (!path.isEmpty())
            break;
        const QString candidate = folder + QLatin1Char('/') + name;
        if (!folder.isEmpty() && QFileInfo(folder).isAbsolute() && QFileInfo(candidate).isFile())
            path = candidate;
    }
    // No bare name: a file in the current folder is never loaded.
    if (path.isEmpty()) {
        qv::platform::trace(QStringLiteral("No translation file %1").arg(name));
        return 0;
    }

    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(path)) {
        qv::platform::trace(QStringLiteral("Cannot load the translation file %1").arg(path));
        return 0;
    }
    // The old pack is freed only once the new one has loaded, so the failures above keep it. It
    // must go before the flag is set, because FreeLanguageDll clears that flag.
    FreeLanguageDll();
    QCoreApplication::installTranslator(translator.get());
    xfSetResourceStringPack(true);
    m_loaded = std::move(translator);
    m_loadedFile = path;
    return 1;
}

QString CZQDLanguageSupport::FileAbbreviation(quint16 language) const
{
    return xfGetLanguageAbbreviation(language);
}

QString CZQDLanguageSupport::PackFileName(quint16 language) const
{
    const QString abbreviation = FileAbbreviation(language);
    // FileAbbreviation can be overridden and its result becomes part of a path, so anything but
    // three capital letters, such as a slash or a dot, is refused. With the prefix "abc", 1040
    // gives "abcITA.qm".
    if (abbreviation.size() != 3)
        return QString();
    for (const QChar c : abbreviation)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return QString();
    return m_prefix + abbreviation + QStringLiteral(".qm");
}

void CZQDLanguageSupport::FreeLanguageDll()
{
    if (!m_loaded)
        return;
    // The application has to let go of the translator before it is deleted.
    QCoreApplication::removeTranslator(m_loaded.get());
    xfSetResourceStringPack(false);
    m_loaded.reset();
    m_loadedFile.clear();
}
