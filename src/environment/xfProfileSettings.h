#pragma once

#include "platform/RegistryHive.h"

#include <QString>

// The client's settings, addressed as an INI profile (file, section, key).
// The default profile "xf400.ini" (any file name ending in "XF400.INI") lives
// in the registry hives under {product root}\{application}[\{section}]: the
// machine hive for the machine-wide keys, the user's hive for all others.
// Any other file goes to the INI reader and writer of qv::platform. Every
// getter that finds its key missing writes the default back (an empty
// default creates nothing).
//
// The password of the gateway's system user ("SystemPassword") is kept in
// the secret store instead of a hive; it reads and writes through the same
// calls and never reaches a settings file.

// The machine hive for the fourteen machine-wide key names (exact case),
// the user's hive for every other.
qv::platform::Hive xfGetProfileRootKey(const QString& key);
void xfGetDefaultProfileName(QString& name);
// True when `file` names the redirected default profile.
bool xfIsDefaultProfileFile(const QString& file);

// GetPrivateProfileString: `out` receives the value (or `def`) cut to
// size - 1 characters. Returns 0 when the setting is missing; for the
// redirected profile min(size, length + 1) otherwise (so a present empty
// value gives 1); for other files the number of characters copied.
int xfGetPrivateProfileString(const QString& section, const QString& key, const QString& def, QString& out,
                              int size, const QString& file);
// WritePrivateProfileString. For the redirected profile nothing is written
// when the stored value already equals `value`.
void xfWritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                                 const QString& file);

// On the default profile.
int xfGetProfileInt(const QString& section, const QString& key, int def);
double xfGetProfileDouble(const QString& section, const QString& key, double def);
QString xfGetProfileString(const QString& section, const QString& key, const QString& def);
bool xfGetProfileBool(const QString& section, const QString& key, bool def);
void xfWriteProfileInt(const QString& section, const QString& key, int value);
void xfWriteProfileBool(const QString& section, const QString& key, bool value);
void xfWriteProfileString(const QString& section, const QString& key, const QString& value);

// On a named profile file.
int xfGetProfileIntFromFile(const QString& file, const QString& section, const QString& key, int def);
QString xfGetProfileStringFromFile(const QString& file, const QString& section, const QString& key,
                                   const QString& def);
bool xfGetProfileBoolFromFile(const QString& file, const QString& section, const QString& key, bool def);
void xfWriteProfileIntToFile(const QString& file, const QString& section, const QString& key, int value);
void xfWriteProfileBoolToFile(const QString& file, const QString& section, const QString& key, bool value);
void xfWriteProfileStringToFile(const QString& file, const QString& section, const QString& key,
                                const QString& value);

// The one-time copy of an old "xf400.ini" of the machine's settings folder
// into the hives; with `machineWide` off the machine-wide keys are skipped.
// `iniPath` overrides the file (tests); empty takes the default one.
void xfCopyProfileToRegistry(int machineWide, const QString& iniPath = QString());

// Conversions the getters use: leading blanks, a sign and digits, as the
// C run-time's atol (0 when there is no number), and a C-locale number.
long xfTextToLong(const QString& text);
double xfTextToDouble(const QString& text);
