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

// The process keeps up to 64 megabytes of freed heap memory for its next
// requests instead of giving each large buffer back to the system as it is
// freed: sorting, grouping and laying out a subfile of 100 000 records ask
// for buffers of a few megabytes again and again, and every page the system
// has to give anew costs a fault. Blocks under 32 megabytes come from the
// heap. Called once at start-up, before any thread.
void KeepFreedMemory();

} // namespace qv::platform
