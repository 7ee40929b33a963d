#pragma once

#include "foundation/CSecureableObject.h"
#include "foundation/CSharedMemory.h"

// Shared memory with the shared (owner-only) descriptor applied to its
// segment. The notification channel derives from it.
class CSecuredSharedMemory : public CSharedMemory, public CKernelSecObject {
public:
    void* Create(const QString& fileName, const QString& mappingName, std::size_t size) override;
    int ApplySecurity() override;
    int ReadSecurity() override;

protected:
    void OnMappingCreated() override;
};
