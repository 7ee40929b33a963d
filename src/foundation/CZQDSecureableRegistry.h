#pragma once

#include "foundation/CSecureableObject.h"
#include "platform/RegistryHive.h"

#include <QString>

#include <memory>

// The registry accessor every product key goes through: connect to a hive,
// open a key with an access mask, create, delete, read and write string
// values of the open key. Keys live in the hive files of qv::platform.
class CZQDSecureableRegistry : public CSecureableObject {
public:
    // Access masks, with the values the stored code has always used.
    static constexpr quint32 kKeyRead = 0x20019;
    static constexpr quint32 kKeyWrite = 0x20006;
    static constexpr quint32 kKeyAllAccess = 0xF003F;

    CZQDSecureableRegistry();
    ~CZQDSecureableRegistry() override;

    virtual int Connect(qv::platform::Hive hive);
    // Opens an existing key; with an access that includes writing, fails
    // when the hive is read-only.
    virtual int Open(const QString& subkey, quint32 access);
    virtual int Close();
    // Creates (with its parents) and opens the key.
    virtual int CreateKey(const QString& subkey);
    virtual int DeleteKey(const QString& subkey);
    virtual int QueryValue(const QString& name, QString& out);
    virtual int SetValue(const QString& name, const QString& value);
    // Creates the key unless it opens for reading; nonzero only when it was
    // created now.
    virtual int CreateSecuredKey(const QString& subkey);

    // A key has no descriptor of its own here: it takes the hive file's.
    int ApplySecurity() override { return 0; }
    int ReadSecurity() override { return 0; }

    bool IsConnected() const { return m_hive != nullptr; }
    QString OpenKeyPath() const { return m_openKey; }

protected:
    std::unique_ptr<qv::platform::RegistryHive> m_hive;
    qv::platform::Hive m_hiveId = qv::platform::Hive::Machine;
    QString m_openKey;
    bool m_open = false;
    quint32 m_access = 0;
};
