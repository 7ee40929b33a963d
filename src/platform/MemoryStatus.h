#pragma once

#include <QtGlobal>

namespace qv::platform {

// The machine's physical memory as the kernel reports it.
struct MemoryStatus
{
    quint64 totalBytes = 0;
    quint64 availableBytes = 0;
    // Percent of physical memory in use (0 to 100).
    int memoryLoad = 0;
};

// Reads the physical memory (sysinfo); false when it cannot be read.
bool ReadMemoryStatus(MemoryStatus& status);

// True when the machine is short of memory: a load above 60 percent with
// less than 260 megabytes of physical memory (rounded up).
bool IsShortOfMemory(const MemoryStatus& status);

} // namespace qv::platform
