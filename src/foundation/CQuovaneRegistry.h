#pragma once

#include "foundation/CZQDSecureableRegistry.h"

#include <QString>

// Product root keys of the machine hive. Two roots exist: the product root
// and the maker's older root, which earlier installations still carry. The
// root under which the first value is read (or that detection finds) stays
// current for the process.
inline constexpr const char* kProductRootPath = "Software\\Quovane";
inline constexpr const char* kMakerRootPath = "Software\\ZQD Srl";

// Reads and writes values of the current product root and of the
// application keys below it, always in the machine hive.
class CQuovaneRegistry : public CZQDSecureableRegistry {
public:
    CQuovaneRegistry();
    ~CQuovaneRegistry() override;

    int Connect(qv::platform::Hive hive) override;
    int CreateKey(const QString& subkey) override;
    // Reads a value of the root key (the product root while it is current or
    // none is chosen yet, else the maker's root).
    int QueryValue(const QString& name, QString& out) override;
    // KEY_READ: the product variant of the path, else the maker variant.
    // Other access: both variants must open; the product variant stays open.
    int Open(const QString& subkey, quint32 access) override;
    int CreateSecuredKey(const QString& subkey) override;

    virtual int CreateApplicationKey(const QString& application);
    virtual int KeyExists(const QString& subkey);
    virtual int RootValueExists(const QString& name);
    virtual int ApplicationValueExists(const QString& application, const QString& name);
    virtual int GetApplicationValue(const QString& application, const QString& name, QString& out);
    virtual int SetRootValue(const QString& name, const QString& value);
    virtual int SetApplicationValue(const QString& application, const QString& name, const QString& value);
    virtual int SetRootValueInBothRoots(const QString& name, const QString& value);

    // Plain reads and writes of one key of the machine hive (no root choice).
    int ReadValue(const QString& subkey, const QString& name, QString& out);
    int WriteValue(const QString& subkey, const QString& name, const QString& value);

private:
    int readUnderRoot(const QString& application, const QString& name, QString& out);
    int writeUnderRoot(const QString& rootPath, const QString& application, const QString& name,
                       const QString& value);

    QString m_productVariant;
    QString m_makerVariant;
};

QString xfGetProductRootPath();
QString xfGetProductRootName();
void xfSetProductRootPath(const QString& path);
void xfSetProductRootName(const QString& name);
void xfDetectProductRoot();
// <root path>\<relative>; build `relative` with QString::arg.
void xfFormatProductKeyPath(QString& out, const QString& relative);

int xfSetApplicationInstallInfo(const QString& application, const QString& installFolder, const QString& fileName);
int xfGetApplicationInstallDirectory(const QString& application, QString& out);
// Install folder and file name joined with "/".
int xfGetApplicationExecutablePath(const QString& application, QString& out);

// Registry virtualisation does not exist here; both answer 0 and do nothing.
int xfDisableRegistryVirtualization(const QString& keyPath);
int xfDisableRootVirtualization();

// Process-wide flags shared with the product folder values.
int xfProductFolderValuesComplete();
void xfSetProductFolderValuesComplete(int complete);
void xfRequestProductRootDetection(int request);
