#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// INI files with the semantics of the Windows private-profile calls: section
// and key names compare case-insensitively, blanks around names and values are
// ignored, a value wrapped in one pair of double quotes loses them on reading,
// and a write keeps every other line of the file (comments included) as it
// stands. Host packets and several client files arrive in this form.
//
// A relative file name is taken below profileFolder(), as the system's calls
// take a bare name in the system folder. Files are written through a
// temporary file and renamed, so a crash never leaves half a file.
namespace qv::platform {

// The folder that holds profile files named without a folder: the client's
// config folder ("$XDG_CONFIG_HOME/Quovane400").
QString profileFolder();
QString resolveProfilePath(const QString& file);

// The value of section/key, or nullopt when the file, the section or the key
// is missing.
std::optional<QString> readProfileValue(const QString& file, const QString& section, const QString& key);

// GetPrivateProfileString: the value (or `def` when missing) cut to
// `capacity - 1` characters. `copied` receives the number of characters
// copied (0 when missing, as the system call answers).
QString getPrivateProfileString(const QString& section, const QString& key, const QString& def,
                                const QString& file, int capacity = 8192, int* copied = nullptr);

// Names of the sections of a file, or of the keys of one section, in file order.
QStringList profileSectionNames(const QString& file);
QStringList profileKeyNames(const QString& file, const QString& section);

// WritePrivateProfileString: sets section/key to `value`, creating the file
// and the section as needed. A null `value` deletes the key; a null `key`
// deletes the whole section. Returns false when the file cannot be written.
bool writePrivateProfileString(const QString& section, const std::optional<QString>& key,
                               const std::optional<QString>& value, const QString& file);

} // namespace qv::platform
