/*
 * Holds a file mode, owner and group as a descriptor and carries it to or from an open file.
 * ApplyToHandle sets only the mode and uses the descriptor up whether or not it succeeds, so each
 * call needs a new build or load before it.
 */
#include "foundation/CSecureableObject.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Returns an error code, so 0 means success, while the methods that load, apply and read return 1
// for success.
int CSecureableObject::BuildSharedDescriptor()
{
    if (m_built) {
        m_lastError = 0;
        return 0;
    }
    FreeDescriptor();
    m_built = true;
    m_descriptor.mode = kSharedMode;
    m_descriptor.owner = ::getuid();
    m_descriptor.group = ::getgid();
    m_hasDescriptor = true;
    m_lastError = 0;
    return m_lastError;
}

int CSecureableObject::LoadSelfRelativeDescriptor(const Descriptor& descriptor)
{
    FreeDescriptor();
    // Mode, owner and group all zero count as no descriptor.
    if ((descriptor.mode & 07777) == 0 && descriptor.owner == 0 && descriptor.group == 0)
        return 0;
    m_descriptor = descriptor;
    m_descriptor.mode &= 07777;
    m_hasDescriptor = true;
    return 1;
}

void CSecureableObject::FreeDescriptor()
{
    m_descriptor = {};
    m_hasDescriptor = false;
    m_built = false;
}

int CKernelSecObject::ApplyToHandle(int fd)
{
    int ok = 0;
    if (!m_hasDescriptor) {
        m_lastError = EINVAL;
    } else if (::fchmod(fd, m_descriptor.mode) != 0) {
        m_lastError = errno;
    } else {
        m_lastError = 0;
        ok = 1;
    }
    FreeDescriptor();
    return ok;
}

int CKernelSecObject::ReadFromHandle(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m_lastError = errno;
        FreeDescriptor();
        return 0;
    }
    return LoadSelfRelativeDescriptor({st.st_mode & 07777, st.st_uid, st.st_gid});
}

int xfEnablePrivilege(const QString& privilege, int /*enable*/)
{
    return privilege == QLatin1String("SeSecurityPrivilege") ? 1 : 0;
}

int xfEnableSecurityPrivilege(int enable)
{
    return xfEnablePrivilege(QStringLiteral("SeSecurityPrivilege"), enable);
}
