#pragma once

#include <cstddef>

// Memory for the many small objects a subfile's rows are made of (the rows
// and their cells): a list of 100 000 records holds over half a million of
// them. Objects of one size share 2 MiB blocks of their own, carved in the
// order they are made, so that a page of rows is a few pages of memory, the
// system can back a block with one large page (one fault where there would
// be hundreds), and no object carries the general heap's bookkeeping.
// A block goes back to the system when its last object goes, but for a few
// empty ones kept for the next rows. Safe from any thread.
//
// Sizes above the largest slot, and builds for the address sanitizer (which
// must see every object), use the general heap; Release must be given the
// size Allocate was given, as a class's sized operator delete is.
namespace xfRowMemory
{
void* Allocate(std::size_t size);
void Release(void* object, std::size_t size) noexcept;

// For tests and benchmarks: the blocks that hold objects now (not the kept
// empty ones), the bytes in use, whether this build uses blocks at all, and
// the largest size a block serves.
std::size_t BlockCount();
// The bytes of the slots handed out and not given back (the objects'
// sizes rounded up to their slots), as the general heap counts its own.
std::size_t UsedBytes();
bool InBlocks();
std::size_t LargestSlot();
} // namespace xfRowMemory

// The class operators that put a class's objects in the row memory; the
// size a virtual destructor passes to operator delete is that of the object
// made, so derived classes are served alike.
#define XF_ROW_MEMORY_OPERATORS                                                                                        \
    static void* operator new(std::size_t size) { return xfRowMemory::Allocate(size); }                                \
    static void operator delete(void* object, std::size_t size) noexcept { xfRowMemory::Release(object, size); }

// The same memory for a row's small lists (its fields, its cells), as a
// standard allocator.
template <class T>
struct xfRowAllocator
{
    using value_type = T;
    xfRowAllocator() noexcept = default;
    template <class U>
    xfRowAllocator(const xfRowAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(xfRowMemory::Allocate(n * sizeof(T))); }
    void deallocate(T* items, std::size_t n) noexcept { xfRowMemory::Release(items, n * sizeof(T)); }
    template <class U>
    bool operator==(const xfRowAllocator<U>&) const noexcept
    {
        return true;
    }
};
