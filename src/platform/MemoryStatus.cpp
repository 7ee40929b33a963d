/*
 * Turns the kernel's sysinfo counters into byte totals and a load percentage, judges from them
 * whether the machine is short of memory, and sets the glibc heap's thresholds.
 */
#include "platform/MemoryStatus.h"

#include <malloc.h>
#include <sys/sysinfo.h>

namespace qv::platform {

bool ReadMemoryStatus(MemoryStatus& status)
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0 || info.totalram == 0)
        return false;
    const quint64 unit = info.mem_unit ? info.mem_unit : 1;
    status.totalBytes = quint64(info.totalram) * unit;
    status.availableBytes = (quint64(info.freeram) + quint64(info.bufferram)) * unit;
    if (status.availableBytes > status.totalBytes)
        status.availableBytes = status.totalBytes;
    // The cap above keeps this unsigned subtraction from wrapping, and the early return on a zero
    // total keeps the division defined.
    status.memoryLoad = int((status.totalBytes - status.availableBytes) * 100 / status.totalBytes);
    return true;
}

bool IsShortOfMemory(const MemoryStatus& status)
{
    constexpr quint64 megabyte = 1024 * 1024;
    // Part of a megabyte counts as a whole one: 259.5 becomes 260, which is not below the limit.
    const quint64 megabytes = (status.totalBytes + megabyte - 1) / megabyte;
    return status.memoryLoad > 60 && megabytes < 260;
}

void KeepFreedMemory()
{
#ifdef __GLIBC__
    // Setting the thresholds also stops the library from moving them by
    // itself as buffers come and go.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace qv::platform
