#include "model/xfRowMemory.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <new>
#include <thread>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define XF_ROW_MEMORY_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XF_ROW_MEMORY_HEAP 1
#endif
#endif

namespace
{
#ifdef XF_ROW_MEMORY_HEAP
constexpr bool kInBlocks = false;
#else
constexpr bool kInBlocks = true;
#endif

constexpr std::size_t kBlockSize = std::size_t(2) << 20;
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestSlot = 512;
constexpr std::size_t kClasses = kLargestSlot / kGrain;
// Empty blocks kept for the next rows (16 MiB): a subfile of ten thousand
// records that is read again, page after page or at a refresh, finds its
// memory ready instead of having every page of it faulted in afresh.
constexpr std::size_t kSpareBlocks = 8;

struct Slot
{
    Slot* next;
};

// The head of a block, in its first bytes; the slots follow.
struct Block
{
    Block* previous = nullptr; // in its class's list of blocks with room
    Block* next = nullptr;
    Slot* freed = nullptr; // slots given back, reused first
    std::size_t slotSize = 0;
    std::size_t used = 0;
    std::size_t carved = 0; // slots handed out from the end so far
    std::size_t capacity = 0;
    bool listed = false;
};

constexpr std::size_t kHeadSize = (sizeof(Block) + kGrain - 1) / kGrain * kGrain;

std::size_t classOf(std::size_t size)
{
    return (size + kGrain - 1) / kGrain - 1;
}

Block* blockOf(void* object)
{
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(object) & ~(kBlockSize - 1));
}

class Spin
{
public:
    void lock()
    {
        while (m_flag.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() { m_flag.clear(std::memory_order_release); }

private:
    std::atomic_flag m_flag = ATOMIC_FLAG_INIT;
};

struct Guard
{
    explicit Guard(Spin& s) : spin(s) { spin.lock(); }
    ~Guard() { spin.unlock(); }
    Spin& spin;
};

// A block aligned on its size, so that an object finds its block's head by
// masking its address; the system is asked to back it with large pages.
void* mapBlock()
{
    void* area = mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + kBlockSize - 1) & ~(kBlockSize - 1);
    if (aligned > start)
        munmap(area, aligned - start);
    const std::uintptr_t end = start + 2 * kBlockSize;
    if (end > aligned + kBlockSize)
        munmap(reinterpret_cast<void*>(aligned + kBlockSize), end - (aligned + kBlockSize));
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), kBlockSize, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

class Memory
{
public:
    void* allocate(std::size_t size)
    {
        const std::size_t index = classOf(size);
        Guard guard(m_spin);
        Block* block = m_withRoom[index];
        if (!block) {
            block = newBlock((index + 1) * kGrain);
            if (!block)
                return nullptr;
            link(index, block);
        }
        void* object;
        if (block->freed) {
            object = block->freed;
            block->freed = block->freed->next;
        } else {
            object = reinterpret_cast<char*>(block) + kHeadSize + block->carved * block->slotSize;
            ++block->carved;
        }
        if (++block->used == block->capacity)
            unlink(index, block);
        m_usedBytes += block->slotSize;
        return object;
    }

    void release(void* object)
    {
        Block* block = blockOf(object);
        const std::size_t index = classOf(block->slotSize);
        Guard guard(m_spin);
        m_usedBytes -= block->slotSize;
        if (--block->used == 0) {
            if (block->listed)
                unlink(index, block);
            dropBlock(block);
            return;
        }
        auto* slot = static_cast<Slot*>(object);
        slot->next = block->freed;
        block->freed = slot;
        if (!block->listed)
            link(index, block);
    }

    std::size_t blockCount()
    {
        Guard guard(m_spin);
        return m_blocks;
    }

    std::size_t usedBytes()
    {
        Guard guard(m_spin);
        return m_usedBytes;
    }

private:
    Block* newBlock(std::size_t slotSize)
    {
        void* area = m_spareCount > 0 ? m_spare[--m_spareCount] : mapBlock();
        if (!area)
            return nullptr;
        ++m_blocks;
        auto* block = new (area) Block;
        block->slotSize = slotSize;
        block->capacity = (kBlockSize - kHeadSize) / slotSize;
        return block;
    }

    // Empty blocks are kept up to the spare count (their pages stay), later
    // ones go back to the system.
    void dropBlock(Block* block)
    {
        --m_blocks;
        block->~Block();
        if (m_spareCount < kSpareBlocks) {
            m_spare[m_spareCount++] = block;
            return;
        }
        munmap(block, kBlockSize);
    }

    // A block with room goes to the front: the newest rows' neighbours are
    // filled first.
    void link(std::size_t index, Block* block)
    {
        block->previous = nullptr;
        block->next = m_withRoom[index];
        if (block->next)
            block->next->previous = block;
        m_withRoom[index] = block;
        block->listed = true;
    }

    void unlink(std::size_t index, Block* block)
    {
        if (block->previous)
            block->previous->next = block->next;
        else
            m_withRoom[index] = block->next;
        if (block->next)
            block->next->previous = block->previous;
        block->previous = block->next = nullptr;
        block->listed = false;
    }

    Spin m_spin;
    std::array<Block*, kClasses> m_withRoom {};
    std::array<void*, kSpareBlocks> m_spare {};
    std::size_t m_spareCount = 0;
    std::size_t m_blocks = 0;
    std::size_t m_usedBytes = 0;
};

// Never destroyed: objects may still go after the end of main.
Memory& memory()
{
    static Memory* const instance = new Memory;
    return *instance;
}
} // namespace

namespace xfRowMemory
{
void* Allocate(std::size_t size)
{
    if (kInBlocks && size > 0 && size <= kLargestSlot) {
        if (void* object = memory().allocate(size))
            return object;
        throw std::bad_alloc();
    }
    return ::operator new(size);
}

void Release(void* object, std::size_t size) noexcept
{
    if (!object)
        return;
    if (kInBlocks && size > 0 && size <= kLargestSlot) {
        memory().release(object);
        return;
    }
    // The unsized form: it pairs with ::operator new(size) as well, and
    // compilers that leave sized deallocation off (clang 14) take it too.
    ::operator delete(object);
}

// Both are 0 where the general heap serves every object.
std::size_t BlockCount()
{
    return memory().blockCount();
}

std::size_t UsedBytes()
{
    return memory().usedBytes();
}

bool InBlocks()
{
    return kInBlocks;
}

std::size_t LargestSlot()
{
    return kLargestSlot;
}
} // namespace xfRowMemory
