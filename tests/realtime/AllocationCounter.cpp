/*
 * Replaces every global operator new and delete with versions built on malloc, aligned_alloc and
 * free. While allocationsDuring runs a function, each call to new on that thread adds to the
 * count. The flag and the counter are thread_local, so allocations on other threads are neither
 * counted nor able to disturb the count.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// Every allocation of this program passes through these replacements; while a counted call is
// under way on a thread, they count that thread's allocations. Both are constant-initialised, so
// reading them needs no allocation of its own.
namespace
{
thread_local bool armed = false;
thread_local int allocations = 0;

void* allocate (std::size_t size)
{
    if (armed)
        ++allocations;

    // malloc(0) may return null, which would look like a failed allocation, so a zero-size request
    // asks for one byte.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (armed)
        ++allocations;

    // aligned_alloc wants the size to be a multiple of the alignment and the alignment at least a
    // pointer's size, so 20 bytes at alignment 16 become 32.
    const auto align = std::max ((std::size_t) alignment, sizeof (void*));
    if (auto* memory = std::aligned_alloc (align, (size + align - 1) / align * align))
        return memory;

    throw std::bad_alloc();
}

} // namespace

int allocationsDuring (const std::function<void()>& function)
{
    // The count is reset before arming, so only allocations made during this call are counted.
    allocations = 0;
    armed = true;
    function();
    armed = false;
    return allocations;
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms turn bad_alloc into a null result rather than letting it leave the operator.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
// Every delete form goes to free, which also releases memory from aligned_alloc, so the sized and
// aligned forms need nothing extra.
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
