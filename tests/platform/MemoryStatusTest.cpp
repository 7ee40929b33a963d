#include "platform/MemoryStatus.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
// Under the client's heap policy a freed buffer of a few megabytes stays with
// the process for its next request: it comes from the heap, not a mapping of
// its own, and freeing it gives nothing back to the system.
TEST(MemoryPolicy, FreedBuffersStayWithTheProcess)
{
    qv::platform::KeepFreedMemory();
    malloc_trim(0);
    const size_t mappedBefore = mallinfo2().hblkhd;
    constexpr size_t kSize = 8 * 1024 * 1024;
    char* block = static_cast<char*>(std::malloc(kSize));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kSize);
    asm volatile("" : : "r"(block) : "memory");
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
    const size_t heap = mallinfo2().arena;
    std::free(block);
    EXPECT_EQ(mallinfo2().arena, heap);
}
#endif
