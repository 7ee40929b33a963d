/*
 * Loads the connection keys of one profile section into public fields and writes them back, with
 * the password filed in the secret store and a reference to it under "RPassword". The constructor
 * does the whole load: import from an INI twin if the profile file does not exist, the keys, the
 * password in whichever form it is found, a save if that form was an older one, and the cleaning
 * of the twins last. The free functions select host translation tables and hand out the
 * connection, asking through one installed function while a value is missing.
 */
#include "setup/core/CZQDConnectionProfile.h"

#include "foundation/xfHostTranslationTables.h"
#include "platform/PrivateProfile.h"
#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

const QString CZQDConnectionProfile::kSection = QStringLiteral("SezioneClientServer");

namespace {

// What "RPassword" holds once the password is in the secret store. Neither
// the older Base64 form nor a "#" clear form can begin so (Base64 has no
// ':'; a clear form begins with '#').
const QString kSecretPrefix = QStringLiteral("secret:");

// Holds the one installed question function for the whole process; it is empty until
// xfSetConnectionPropertiesAsker fills it, so callers test it before the call.
xfConnectionPropertiesAsker& asker()
{
    static xfConnectionPropertiesAsker a;
    return a;
}

// Base64 of the older stored form: only when the whole text decodes.
std::optional<QString> fromBase64(const QString& text)
{
    // The strict option makes one foreign character fail the whole text: "YWJj" gives "abc", while
    // "a b" gives nothing because of its space. Empty text would decode without error, hence the
    // separate test.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.isEmpty())
        return std::nullopt;
    return QString::fromLocal8Bit(decoded.decoded);
}

} // namespace

CZQDConnectionProfile::CZQDConnectionProfile(const QString& profileName)
    : ZXMLProfile(profileName, 1)
{
    // An INI twin named in capitals (as the dialog writes it) is imported
    // too when there is no profile yet.
    if (!IsImported() && !GetFileName().isEmpty() && !QFileInfo::exists(GetFileName())) {
        for (const QString& twin : iniTwins()) {
            for (const QString& key : qv::platform::profileKeyNames(twin, kSection)) {
                const auto value = qv::platform::readProfileValue(twin, kSection, key);
                if (value)
                    PutString(kSection, key, *value);
            }
            // The first twin that has the section ends the search, so two twins are not mixed. The
            // import mark matters to readPassword, which takes an imported "RPassword" as clear
            // text and does not try to decode it.
            if (!qv::platform::profileKeyNames(twin, kSection).isEmpty()) {
                m_imported = 1;
                break;
            }
        }
    }
    GetString(kSection, QStringLiteral("RSystemName"), m_systemName, QString());
    GetString(kSection, QStringLiteral("RUsername"), m_user, QString());
    readPassword();
    GetString(kSection, QStringLiteral("RSessionName"), m_sessionName, QString());
    GetString(kSection, QStringLiteral("RAS400Name"), m_serialName, QString());
    GetString(kSection, QStringLiteral("OS400Version"), m_hostVersion, QString());
    GetString(kSection, QStringLiteral("Timezone"), m_timezone, QString());
    GetString(kSection, QStringLiteral("QUTCOffset"), m_utcOffset, QString());
    GetString(kSection, QStringLiteral("ZQDServicesVersion"), m_servicesVersion, QString());
    m_conversionTablePair = int(GetInt(kSection, QStringLiteral("RConversionTablePair"), 1));
    // An older password form goes into the store at once, once every key
    // was read (the save writes them all).
    if (m_migrate)
        Save();
    // Must stay last: readPassword may take the password from a twin, and the save above files it
    // before the twin's copy goes.
    cleanIniTwins();
}

CZQDConnectionProfile::~CZQDConnectionProfile() = default;

// The file name is part of the secret's name, so profiles in different files do not share a
// password: "/a/p" gives "zqdcnct:/a/p".
QString CZQDConnectionProfile::SecretName() const
{
    return QStringLiteral("zqdcnct:%1").arg(GetFileName());
}

// Where the file system tells case apart, the two spellings can be two files. The one in capitals
// comes first and so wins in the import and in the password search.
QStringList CZQDConnectionProfile::iniTwins() const
{
    if (GetFileName().isEmpty())
        return {};
    const QString folder = QFileInfo(GetFileName()).absolutePath();
    QStringList out;
    for (const char* name : {"ZQDCNCT.INI", "zqdcnct.ini"}) {
        const QString path = QDir(folder).filePath(QLatin1String(name));
        if (QFileInfo(path).isFile() && !out.contains(path))
            out << path;
    }
    return out;
}

QString CZQDConnectionProfile::IniTwinPath() const
{
    return QDir(QFileInfo(GetFileName()).absolutePath()).filePath(QStringLiteral("ZQDCNCT.INI"));
}

// Finds the clear password and sets m_migrate when it came from anywhere but the store, which
// makes the constructor save. It relies on the import being done already.
void CZQDConnectionProfile::readPassword()
{
    QString stored;
    GetString(kSection, QStringLiteral("RPassword"), stored, QString());
    m_storedPassword = stored;
    m_password.clear();
    if (stored.isEmpty()) {
        // A password the INI twin still holds (an older install wrote it
        // there) is taken once; the twin is cleaned afterwards.
        for (const QString& twin : iniTwins()) {
            const QString clear = qv::platform::readProfileValue(twin, kSection, QStringLiteral("RPassword"))
                                      .value_or(QString());
            // "XXXXXX" is a placeholder and not a password; with it, or with no clear value, the
            // Base64 text under "ERPassword" is tried before the next twin.
            if (!clear.isEmpty() && clear != QLatin1String("XXXXXX")) {
                m_password = clear;
                break;
            }
            const QString encoded = qv::platform::readProfileValue(twin, kSection, QStringLiteral("ERPassword"))
                                        .value_or(QString());
            if (const auto decoded = fromBase64(encoded); decoded && !decoded->isEmpty()) {
                m_password = *decoded;
                break;
            }
        }
        m_migrate = !m_password.isEmpty();
        return;
    }
    // The stored reference is followed as it stands, not rebuilt from SecretName:
    // "secret:zqdcnct:/a/p" looks up "zqdcnct:/a/p". A secret the store does not give leaves the
    // password empty, and xfAskConnectionProperties then asks for it.
    if (stored.startsWith(kSecretPrefix)) {
        m_password = qv::platform::readSecret(stored.mid(kSecretPrefix.size())).value_or(QString());
        return;
    }
    // An older form: moved into the store at once.
    if (IsImported())
        m_password = stored;
    else if (stored.startsWith(QLatin1Char('#')))
        m_password = stored.mid(1);
    else
        m_password = fromBase64(stored).value_or(stored);
    // Three forms end here: an imported value as it is, "#abc" as "abc", and Base64 "YWJj" as
    // "abc", or the text itself when it does not decode.
    m_migrate = true;
}

// Each key is looked up first, so a twin without passwords is not written to; a value of nullopt
// removes the key.
void CZQDConnectionProfile::cleanIniTwins()
{
    for (const QString& twin : iniTwins())
        for (const char* key : {"RPassword", "ERPassword"})
            if (qv::platform::readProfileValue(twin, kSection, QLatin1String(key)))
                qv::platform::writePrivateProfileString(kSection, QString::fromLatin1(key), std::nullopt, twin);
}

// The store comes before the keys because its answer decides what "RPassword" will hold. An empty
// password also removes the secret, so an old one does not stay behind.
void CZQDConnectionProfile::Save()
{
    const QString name = SecretName();
    if (m_password.isEmpty()) {
        qv::platform::removeSecret(name);
        m_storedPassword.clear();
    } else if (qv::platform::writeSecret(name, m_password)) {
        m_storedPassword = kSecretPrefix + name;
    } else {
        // No store takes it: the profile keeps no password rather than a
        // clear one; the user is asked again.
        m_storedPassword.clear();
    }
    PutString(kSection, QStringLiteral("RSystemName"), m_systemName);
    PutString(kSection, QStringLiteral("RUsername"), m_user);
    PutString(kSection, QStringLiteral("RPassword"), m_storedPassword);
    PutString(kSection, QStringLiteral("RSessionName"), m_sessionName);
    PutString(kSection, QStringLiteral("RAS400Name"), m_serialName);
    PutString(kSection, QStringLiteral("OS400Version"), m_hostVersion);
    PutString(kSection, QStringLiteral("Timezone"), m_timezone);
    PutString(kSection, QStringLiteral("QUTCOffset"), m_utcOffset);
    PutString(kSection, QStringLiteral("ZQDServicesVersion"), m_servicesVersion);
    PutInt(kSection, QStringLiteral("RConversionTablePair"), m_conversionTablePair);
    ZXMLProfile::Save(QStringLiteral("UTF-8"));
}

void CZQDConnectionProfile::WriteIniTwin() const
{
    const QString twin = IniTwinPath();
    const auto put = [&twin](const char* key, const QString& value) {
        qv::platform::writePrivateProfileString(kSection, QString::fromLatin1(key), value, twin);
    };
    put("RSystemName", m_systemName);
    put("RUsername", m_user);
    put("RSessionName", m_sessionName);
    put("RAS400Name", m_serialName);
    put("RConversionTablePair", QString::number(m_conversionTablePair));
    // Keys left by an older twin are removed here, as writing the others would not touch them. The
    // permissions follow once the file has been written, and leave it to its owner alone.
    for (const char* key : {"RPassword", "ERPassword"})
        qv::platform::writePrivateProfileString(kSection, QString::fromLatin1(key), std::nullopt, twin);
    QFile::setPermissions(twin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void xfSelectConversionTables(int value)
{
    switch (value) {
    case 0:
        // The system's default code page decides; Linux has no OEM code page
        // of 850 or 437, so the selection stays as it is.
        return;
    // Pairs count from 1 and the table sets from 0, so pair 3 selects set 2.
    case 1: xfSelectHostTranslationTables(0); return;
    case 2: xfSelectHostTranslationTables(1); return;
    case 3: xfSelectHostTranslationTables(2); return;
    case 4: xfSelectHostTranslationTables(3); return;
    // A value above 4, such as 7, gets set 1, the same as pair 2; a negative one changes nothing.
    default:
        if (value > 4)
            xfSelectHostTranslationTables(1);
        return;
    }
}

int xfGetHostLevel()
{
    return 512;
}

void xfSetConnectionPropertiesAsker(xfConnectionPropertiesAsker a)
{
    asker() = std::move(a);
}

int xfAskConnectionProperties(QString& host, QString& user, QString& password, QString* session,
                              QString* serialName)
{
    CZQDConnectionProfile profile;
    // A complete profile passes without a question. Each confirmed round is saved before the test
    // is repeated, so a partly filled answer is kept even if the next round is cancelled. On
    // cancel the out-arguments stay untouched.
    while (profile.m_systemName.isEmpty() || profile.m_user.isEmpty() || profile.m_password.isEmpty()) {
        if (!asker() || !asker()(profile))
            return 0;
        profile.Save();
    }
    // The cut applies to the copies handed out, not to the profile: a user name of 70 characters
    // arrives as its first 63. Session and serial name are not part of the loop's test and may be
    // empty.
    constexpr int kMax = 63;
    host = profile.m_systemName.left(kMax);
    user = profile.m_user.left(kMax);
    password = profile.m_password.left(kMax);
    if (session)
        *session = profile.m_sessionName.left(kMax);
    if (serialName)
        *serialName = profile.m_serialName.left(kMax);
    return 1;
}
