/*
 * Gives access to one registry hive and at most one open key in it. Connect picks the hive, Open
 * or CreateKey selects the key by its normalised name, and values are read and written there until
 * Close. Methods return 1 for success and 0 for failure.
 */
#include "foundation/CZQDSecureableRegistry.h"

CZQDSecureableRegistry::CZQDSecureableRegistry() = default;

CZQDSecureableRegistry::~CZQDSecureableRegistry() = default;

int CZQDSecureableRegistry::Connect(qv::platform::Hive hive)
{
    CZQDSecureableRegistry::Close();
    m_hiveId = hive;
    m_hive = std::make_unique<qv::platform::RegistryHive>(hive);
    return 1;
}

int CZQDSecureableRegistry::Open(const QString& subkey, quint32 access)
{
    // The state is reset first, so a failed Open also closes the key that was open before.
    m_open = false;
    m_openKey.clear();
    if (!m_hive || !m_hive->keyExists(subkey))
        return 0;
    // A right beyond kKeyRead in the low 16 bits needs a writable hive; higher bits play no part
    // in this test.
    if ((access & ~kKeyRead & 0xFFFF) != 0 && !m_hive->isWritable())
        return 0;
    m_openKey = qv::platform::RegistryHive::normaliseKey(subkey);
    m_access = access;
    m_open = true;
    return 1;
}

int CZQDSecureableRegistry::Close()
{
    m_open = false;
    m_openKey.clear();
    m_access = 0;
    return 1;
}

int CZQDSecureableRegistry::CreateKey(const QString& subkey)
{
    if (!m_hive || !m_hive->createKey(subkey))
        return 0;
    m_openKey = qv::platform::RegistryHive::normaliseKey(subkey);
    m_access = kKeyAllAccess;
    m_open = true;
    return 1;
}

int CZQDSecureableRegistry::DeleteKey(const QString& subkey)
{
    return m_hive && m_hive->deleteKey(subkey) ? 1 : 0;
}

int CZQDSecureableRegistry::QueryValue(const QString& name, QString& out)
{
    return m_open && m_hive->readString(m_openKey, name, out) ? 1 : 0;
}

int CZQDSecureableRegistry::SetValue(const QString& name, const QString& value)
{
    return m_open && m_hive->writeString(m_openKey, name, value) ? 1 : 0;
}

int CZQDSecureableRegistry::CreateSecuredKey(const QString& subkey)
{
    if (Open(subkey, kKeyRead)) {
        Close();
        return 0;
    }
    if (!m_hive)
        return 0;
    xfEnableSecurityPrivilege(1);
    BuildSharedDescriptor();
    bool created = false;
    const bool ok = m_hive->createKey(subkey, &created);
    FreeDescriptor();
    xfEnableSecurityPrivilege(0);
    // The key must have been made by this very call: if createKey succeeds but leaves created
    // false, the result is 0.
    return ok && created ? 1 : 0;
}
