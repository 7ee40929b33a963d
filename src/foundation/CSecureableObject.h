#pragma once

#include <QString>

#include <sys/types.h>

// Builds and holds the security descriptor the client gives to the objects it
// shares between its own processes (registry keys, shared memory). On this
// platform a descriptor is the owner, group and permission bits of a file
// object, and the shared descriptor is owner-only (0600): the channels are
// only ever used by the processes of one user.
class CSecureableObject {
public:
    // The descriptor as read from or applied to an object.
    struct Descriptor {
        mode_t mode = 0;
        uid_t owner = 0;
        gid_t group = 0;
    };

    CSecureableObject() = default;
    virtual ~CSecureableObject() = default;
    CSecureableObject(const CSecureableObject&) = delete;
    CSecureableObject& operator=(const CSecureableObject&) = delete;

    // Apply the held descriptor to the object the derived class stands for /
    // read that object's descriptor into this one.
    virtual int ApplySecurity() = 0;
    virtual int ReadSecurity() = 0;

    // Builds the shared descriptor unless already built; returns the last
    // system error (0 for success) and keeps it.
    int BuildSharedDescriptor();
    // Takes a descriptor read from an object; 1 on success (a descriptor
    // without permission bits counts as invalid: everything is freed, 0).
    int LoadSelfRelativeDescriptor(const Descriptor& descriptor);
    void FreeDescriptor();

    bool HasDescriptor() const { return m_hasDescriptor; }
    bool IsBuilt() const { return m_built; }
    const Descriptor& GetDescriptor() const { return m_descriptor; }
    int GetLastError() const { return m_lastError; }

    // The permission bits of the shared descriptor.
    static constexpr mode_t kSharedMode = 0600;

protected:
    Descriptor m_descriptor;
    bool m_hasDescriptor = false;
    bool m_built = false;
    int m_lastError = 0;
};

// A descriptor applied to and read from an open file descriptor (the kernel
// object handle of this platform).
class CKernelSecObject : public CSecureableObject {
public:
    // Sets the object's permission bits from the held descriptor; frees the
    // descriptor afterwards in any case; nonzero on success.
    virtual int ApplyToHandle(int fd);
    // Reads the object's owner, group and permission bits; 1 on success.
    virtual int ReadFromHandle(int fd);
};

// Privileges do not exist on this platform: the owner of an object may always
// set its permissions. Enabling the security privilege therefore succeeds;
// any other privilege name is unknown and fails.
int xfEnablePrivilege(const QString& privilege, int enable);
int xfEnableSecurityPrivilege(int enable);
