/*
 * Adds the owner-only descriptor to shared memory creation: the base Create makes the segment and
 * calls OnMappingCreated, which applies the descriptor before the view is mapped.
 */
#include "foundation/CSecuredSharedMemory.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void* CSecuredSharedMemory::Create(const QString& fileName, const QString& mappingName, std::size_t size)
{
    BuildSharedDescriptor();
    return CSharedMemory::Create(fileName, mappingName, size);
}

void CSecuredSharedMemory::OnMappingCreated()
{
    // A failure here leaves the segment as created (already 0600).
    ApplySecurity();
}

int CSecuredSharedMemory::ApplySecurity()
{
    if (m_mappingFd < 0) {
        // Both bases have an m_lastError, so the name must be qualified.
        CSecureableObject::m_lastError = EBADF;
        return 0;
    }
    xfEnableSecurityPrivilege(1);
    if (!HasDescriptor())
        BuildSharedDescriptor();
    const int dup = ::fcntl(m_mappingFd, F_DUPFD_CLOEXEC, 0);
    int ok = 0;
    if (dup >= 0) {
        ok = ApplyToHandle(dup);
        ::close(dup);
    } else {
        CSecureableObject::m_lastError = errno;
        // ApplyToHandle frees the descriptor itself, so the path that never reaches it must do so
        // here.
        FreeDescriptor();
    }
    xfEnableSecurityPrivilege(0);
    return ok;
}

int CSecuredSharedMemory::ReadSecurity()
{
    if (m_mappingFd < 0) {
        CSecureableObject::m_lastError = EBADF;
        return 0;
    }
    return ReadFromHandle(m_mappingFd);
}
