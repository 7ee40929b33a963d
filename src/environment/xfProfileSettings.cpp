/*
 * Routes each setting to one of three stores: the registry, the secret store or a plain INI file.
 * The typed getters and setters all end in xfGetPrivateProfileString and
 * xfWritePrivateProfileString, which test the file name, the application name and the key in the
 * same order, so a value is read from where it was written. A read that returns 0 makes the typed
 * getter store its default. xfCopyProfileToRegistry bypasses that pair and fills the hives and the
 * secret store directly from an INI file, so it has to build the same paths and secret names.
 */
#include "environment/xfProfileSettings.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfRegistryValue.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfFileUtils.h"
#include "platform/PrivateProfile.h"
#include "platform/SecretStore.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>

using qv::platform::Hive;

namespace {

QString applicationName()
{
    // Asked anew on each call, so a changed settings section takes effect at once. An empty result
    // sends even the default profile to the INI file.
    return xfGetEnvironment()->GetSettingsSection();
}

// Registry path of section/key of the default profile.
QString settingPath(const QString& application, const QString& section, const QString& key)
{
    QString path;
    // The section named like the application has no level of its own: for application APP, section
    // APP gives "APP\key" and section Colors gives "APP\Colors\key". The strings go in through one
    // arg() call, so a "%1" inside a key is not expanded again.
    if (section.compare(application, Qt::CaseSensitive) == 0)
        xfFormatProductKeyPath(path, QStringLiteral("%1\\%2").arg(application, key));
    else
        xfFormatProductKeyPath(path, QStringLiteral("%1\\%2\\%3").arg(application, section, key));
    return path;
}

bool isSecretKey(const QString& key)
{
    // The key alone decides, in exact case; the section plays no part.
    return key == QLatin1String(xfSettings::kSystemPassword);
}

QString secretName(const QString& application, const QString& section, const QString& key)
{
    // Unlike settingPath, the section stays in the name even when it equals the application.
    // Changing this format would orphan the secrets already stored.
    return QStringLiteral("%1/%2/%3").arg(application, section, key);
}

int copyOut(const QString& text, QString& out, int size)
{
    // size counts a terminator as the C call does, so size 8 leaves room for 7 characters and size
    // 1 for none.
    if (size <= 0) {
        out.clear();
        return 0;
    }
    out = text.left(size - 1);
    return int(out.size());
}

} // namespace

Hive xfGetProfileRootKey(const QString& key)
{
    return xfSettings::machineWideKeys().contains(key, Qt::CaseSensitive) ? Hive::Machine : Hive::User;
}

void xfGetDefaultProfileName(QString& name)
{
    name = QLatin1String(xfSettings::kDefaultProfile);
}

bool xfIsDefaultProfileFile(const QString& file)
{
    // Asked on every setting read: a name that ends in plain ASCII is
    // compared without an upper-case copy of the whole path.
    const QLatin1StringView name("XF400.INI");
    // Only the tail is compared, so any folder in front is accepted. A name shorter than nine
    // characters skips to the slow path.
    if (file.size() >= name.size()) {
        const QStringView tail = QStringView(file).right(name.size());
        if (std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.unicode() < 0x80; }))
            return tail.compare(name, Qt::CaseInsensitive) == 0;
    }
    // Upper-casing can turn a non-ASCII letter into an ASCII one, for instance a dotless i into
    // "I", so such tails need the full conversion before they are compared.
    return file.toUpper().endsWith(name);
}

long xfTextToLong(const QString& text)
{
    // Text after the digits is ignored: "42abc" gives 42. A number beyond the range of long is
    // clamped to its limit by strtol.
    const QByteArray bytes = text.toLatin1();
    return std::strtol(bytes.constData(), nullptr, 10);
}

double xfTextToDouble(const QString& text)
{
    // QByteArray::toDouble wants the whole text; take the leading number.
    const QByteArray bytes = text.trimmed().toLatin1();
    // end grows over the longest prefix that looks like a number: "12.5 mm" stops at 4 and yields
    // 12.5.
    int end = 0;
    const int n = int(bytes.size());
    if (end < n && (bytes[end] == '+' || bytes[end] == '-'))
        ++end;
    while (end < n && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == '.'))
        ++end;
    // The exponent is taken only when a digit follows it, otherwise the "e" counts as trailing
    // text: "3em" gives 3, "3e2m" gives 300.
    if (end < n && (bytes[end] == 'e' || bytes[end] == 'E')) {
        int e = end + 1;
        if (e < n && (bytes[e] == '+' || bytes[e] == '-'))
            ++e;
        if (e < n && std::isdigit(static_cast<unsigned char>(bytes[e]))) {
            while (e < n && std::isdigit(static_cast<unsigned char>(bytes[e])))
                ++e;
            end = e;
        }
    }
    bool ok = false;
    // The scan lets several points through, so "1.2.3" fails here and gives 0.0, as does text with
    // no leading number.
    const double v = bytes.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

int xfGetPrivateProfileString(const QString& section, const QString& key, const QString& def, QString& out,
                              int size, const QString& file)
{
    const QString application = applicationName();
    // xfWritePrivateProfileString must keep this same condition, or values would be written to one
    // store and read from another.
    if (!xfIsDefaultProfileFile(file) || application.isEmpty()) {
        int copied = 0;
        out = qv::platform::getPrivateProfileString(section, key, def, file, qMax(size, 1), &copied);
        return copied;
    }
    if (isSecretKey(key)) {
        const auto secret = qv::platform::readSecret(secretName(application, section, key));
        // The 0 tells callers the secret is missing, although out already holds the default.
        if (!secret) {
            copyOut(def, out, size);
            return 0;
        }
        // The trace learns the secret before the caller can receive it.
        xfAddTraceSecret(*secret);
        copyOut(*secret, out, size);
        // The full length is counted, not the cut one: with size 256 a text of 3 characters
        // returns 4 and one of 300 returns 256.
        return qMin(size, int(secret->size()) + 1);
    }
    xfRegistryValue value;
    value.Open(settingPath(application, section, key), def, 0, xfGetProfileRootKey(key));
    const QString text = value.GetValue();
    copyOut(text, out, size);
    // out is filled before this test, so the caller has a text even when 0 reports a missing
    // value.
    if (value.IsMissing())
        return 0;
    return qMin(size, int(text.size()) + 1);
}

void xfWritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                                 const QString& file)
{
    const QString application = applicationName();
    // Without an application name the read goes to the file; so does the write.
    if (!xfIsDefaultProfileFile(file) || application.isEmpty()) {
        qv::platform::writePrivateProfileString(section, key, value, file);
        return;
    }
    if (isSecretKey(key)) {
        // Registered before the comparison, so the trace knows the value even when nothing is
        // written.
        xfAddTraceSecret(value);
        const QString name = secretName(application, section, key);
        const auto current = qv::platform::readSecret(name);
        // A missing secret counts as empty here, so writing an empty password where none exists
        // creates no entry.
        if (current.value_or(QString()) == value)
            return;
        qv::platform::writeSecret(name, value);
        return;
    }
    xfRegistryValue reg;
    // Path and hive are derived exactly as in the read.
    reg.Open(settingPath(application, section, key), QString(), 0, xfGetProfileRootKey(key));
    reg.SetValue(value);
}

// --- typed getters and setters -------------------------------------------

namespace {

// Reads with an empty default so that 0 can only mean there is nothing to parse. In the registry a
// present but empty value returns 1 and parses to 0; in an INI file it copies no characters, so
// the default is written over it.
int getInt(const QString& file, const QString& section, const QString& key, int def, int size)
{
    QString text;
    if (xfGetPrivateProfileString(section, key, QString(), text, size, file) != 0)
        return int(xfTextToLong(text));
    xfWritePrivateProfileString(section, key, QString::number(def), file);
    return def;
}

QString getString(const QString& file, const QString& section, const QString& key, const QString& def)
{
    QString text;
    if (xfGetPrivateProfileString(section, key, def, text, 8192, file) != 0)
        return text;
    // Cut to what a read with size 8192 can return, so this call and later ones give the same
    // text.
    text = def.left(8191);
    xfWritePrivateProfileString(section, key, text, file);
    return text;
}

bool isTrueText(const QString& text)
{
    // Case is ignored but blanks are not trimmed, and every text outside this list, such as "YES",
    // is false.
    const QString t = text.toUpper();
    return t == QLatin1String("TRUE") || t == QLatin1String("VERO") || t == QLatin1String("ON")
           || t == QLatin1String("1");
}

QString boolText(bool value)
{
    // Both words must stay readable by isTrueText, since the bool getters pass their default
    // through it.
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString defaultFile()
{
    return QLatin1String(xfSettings::kDefaultProfile);
}

} // namespace

int xfGetProfileInt(const QString& section, const QString& key, int def)
{
    return getInt(defaultFile(), section, key, def, 256);
}

double xfGetProfileDouble(const QString& section, const QString& key, double def)
{
    QString text;
    if (xfGetPrivateProfileString(section, key, QString(), text, 256, defaultFile()) != 0)
        return xfTextToDouble(text);
    // Stored with six decimals, so a default of 2.5 is written as "2.500000".
    xfWritePrivateProfileString(section, key, QString::asprintf("%lf", def), defaultFile());
    return def;
}

QString xfGetProfileString(const QString& section, const QString& key, const QString& def)
{
    return getString(defaultFile(), section, key, def);
}

bool xfGetProfileBool(const QString& section, const QString& key, bool def)
{
    // The default travels as text, so a missing key and a stored one go through the same test.
    return isTrueText(getString(defaultFile(), section, key, boolText(def)));
}

void xfWriteProfileInt(const QString& section, const QString& key, int value)
{
    xfWritePrivateProfileString(section, key, QString::number(value), defaultFile());
}

void xfWriteProfileBool(const QString& section, const QString& key, bool value)
{
    xfWritePrivateProfileString(section, key, boolText(value), defaultFile());
}

void xfWriteProfileString(const QString& section, const QString& key, const QString& value)
{
    xfWritePrivateProfileString(section, key, value, defaultFile());
}

int xfGetProfileIntFromFile(const QString& file, const QString& section, const QString& key, int def)
{
    return getInt(file, section, key, def, 64);
}

QString xfGetProfileStringFromFile(const QString& file, const QString& section, const QString& key,
                                   const QString& def)
{
    return getString(file, section, key, def);
}

bool xfGetProfileBoolFromFile(const QString& file, const QString& section, const QString& key, bool def)
{
    return isTrueText(getString(file, section, key, boolText(def)));
}

void xfWriteProfileIntToFile(const QString& file, const QString& section, const QString& key, int value)
{
    xfWritePrivateProfileString(section, key, QString::number(value), file);
}

void xfWriteProfileBoolToFile(const QString& file, const QString& section, const QString& key, bool value)
{
    xfWritePrivateProfileString(section, key, boolText(value), file);
}

void xfWriteProfileStringToFile(const QString& file, const QString& section, const QString& key,
                                const QString& value)
{
    xfWritePrivateProfileString(section, key, value, file);
}

// --- one-time copy ---------------------------------------------------------

void xfCopyProfileToRegistry(int machineWide, const QString& iniPath)
{
    QString path = iniPath;
    if (path.isEmpty()) {
        QString folder;
        xfGetWindowsFolder(folder);
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        path = folder + QLatin1String(xfSettings::kDefaultProfile);
    }
    QFile file(path);
    // Without a readable file nothing is copied and no marker is set.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;

    const QString application = applicationName();
    const QString own = application.toUpper();
    QString other;
    // The two applications can share one file, so the section of the other one is left out. Under
    // any other application name nothing is copied.
    if (own == QLatin1String("QUOVANE400"))
        other = QStringLiteral("QUOSPIFX");
    else if (own == QLatin1String("QUOSPIFX"))
        other = QStringLiteral("QUOVANE400");
    else
        return;

    QString root;
    xfFormatProductKeyPath(root, application);
    QString section;
    QString sectionUpper;
    // Lines ahead of the first section header have no place in the registry and are dropped.
    bool haveSection = false;
    QString lastHost;
    bool haveHost = false;
    int copied = 0;

    while (!file.atEnd()) {
        QString line = QString::fromLocal8Bit(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            section = line;
            section.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            sectionUpper = section.toUpper();
            haveSection = true;
            continue;
        }
        if (!haveSection || sectionUpper == other)
            continue;
        const bool ownSection = sectionUpper == own;
        // Split at the first "=", so "Key=a=b" gives the value "a=b". Neither side is trimmed.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        QString target = root;
        // Entries of the application's own section go straight under the root, other sections get
        // their own level, as settingPath lays them out.
        if (!ownSection) {
            target += QLatin1Char('\\') + section;
            // Line order matters: "Hostname=alpha" followed by "Parametro1=X" stores X as
            // "LastInformationSystem-alpha". With no Hostname seen before it, Parametro1 keeps its
            // name.
            if (key == QLatin1String("Hostname")) {
                lastHost = value;
                haveHost = true;
            } else if (key == QLatin1String("Parametro1") && haveHost) {
                key = QStringLiteral("LastInformationSystem-%1").arg(lastHost);
            }
        }
        // Chosen after the renaming, because the final key decides the hive.
        const Hive hive = xfGetProfileRootKey(key);
        if (!machineWide && hive == Hive::Machine)
            continue;
        if (isSecretKey(key)) {
            // Secrets found in an old file go to the secret store only.
            xfAddTraceSecret(value);
            // For the own section the application name stands in as section, which gives the name
            // a later read asks for.
            qv::platform::writeSecret(secretName(application, ownSection ? application : section, key), value);
            ++copied;
            continue;
        }
        xfRegistryValue reg;
        reg.Open(target + QLatin1Char('\\') + key, QString(), 0, hive);
        reg.SetValue(value);
        ++copied;
    }
    // The marker goes into both hives once at least one entry was copied; a file with nothing to
    // copy leaves none.
    if (copied > 0) {
        const QString marker = root + QLatin1Char('\\') + QLatin1String(xfSettings::kRegistryCopyCreated);
        xfRegistryValue machine;
        machine.Open(marker, QString(), 0, Hive::Machine);
        machine.SetValue(QStringLiteral("TRUE"));
        xfRegistryValue user;
        user.Open(marker, QString(), 0, Hive::User);
        user.SetValue(QStringLiteral("TRUE"));
    }
}
