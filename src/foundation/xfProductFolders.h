#pragma once

#include <QString>

#include <array>

// The five product folder values kept under the product root, their defaults
// (probed on disk when a value is missing), the folders derived from them,
// the searches for installed files and the expansion of folder placeholders.
//
// Every function returns "/"-separated local paths.

// Loads the five values from the registry. The client calls it once at
// start-up, before anything else reads a product folder; the first value
// found fixes the product root for the process.
void xfLoadProductFolderValues();
// Recomputes the five values from the registry or their defaults (used by
// root detection).
void xfRecomputeProductFolderValues();
// Forgets the values and the product root (a new start-up).
void xfResetProductFolderValues();

int xfGetProgramFilesFolder(QString& out, int store = 1);
int xfSetProgramFilesFolder(const QString& folder);
int xfGetMainInstallFolder(QString& out);
int xfSetMainInstallFolder(const QString& folder);
int xfGetMainAppDataFolder(QString& out, int store);
int xfGetAppDataFolder(QString& out);
int xfSetMainAppDataFolder(const QString& folder);
int xfGetMainProfileFolder(QString& out);
int xfGetApplicationProfileFolder(QString& out);
void xfGetSharedComponentsFolder(QString& out);
void xfGetSetupManagerFolder(QString& out);
void xfGetLogFolder(QString& out);
void xfGetUserDataRootFolder(QString& out);
void xfGetCommonDataFolder(QString& out);

// Raw values (after detection) and raw stores, without defaults.
QString xfRawMainInstallFolder();
QString xfRawProgramFilesFolder();
QString xfRawMainAppDataFolder();
void xfStoreMainInstallFolder(const QString& folder, int requestDetection);

// Application keys of the maker's run-time package, newer first.
inline constexpr const char* kRuntimeKeyNew = "ZQDRTL2";
inline constexpr const char* kRuntimeKeyOld = "ZQDRTL";

int xfGetRuntimeInstallFolder(QString& out);
int xfGetJvqInstallFolder(QString& out);
void xfGetJvqFolder(QString& out);
void xfGetTxResourcePackageFolder(QString& out);
void xfGetJvqResourceFolder(QString& out);
void xfGetTx16ResourceFolder(QString& out);
void xfGetJvqWorkingFolder(QString& out);
int xfSetJvqResourceFolder(const QString& folder);
int xfSetTx16ResourceFolder(const QString& folder);

void xfPrepareProductRoot();
// Registers the running program under its application key (its version
// record's internal name). `programPath` empty: the running program.
void xfRegisterRunningApplication(const QString& programPath = QString());

int xfFindProductFile(const QString& file, QString& out);
int xfFindFileInSearchFolders(const QString& name, const QString& folder, QString& out);
int xfFindFileInSystemFolders(const QString& name, const QString& folder, QString& outFolder, int skipCurrent);

// The catalog file the setup's application handler loads: "catalog.xml" in
// its default folder, or its configured path with placeholders expanded.
QString xfLocalCatalogPath(const QString& defaultFolder, const QString& configuredPath);

class xfPlaceholderFolders {
public:
    static constexpr int kCount = 12;
    static const char* const kPlaceholders[kCount];

    // Replaces every placeholder whose folder is known; placeholders are
    // matched with their case; an unknown folder leaves its placeholder.
    void Expand(QString& out, const QString& text);

    bool m_alwaysRefresh = false;

private:
    std::array<QString, kCount> m_folders;
};
