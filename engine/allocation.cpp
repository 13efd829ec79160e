// The program's operator new: a failed allocation reaches the out-of-memory
// handler with the size that was asked for, which the standard new-handler
// never learns. Sanitizer builds keep the sanitizer's own operator new and
// delete, which pair their allocations and report failures themselves.
#include <cstdlib>
#include <new>

#include "engine/out_of_memory.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ROVAN_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ROVAN_SANITIZER_ALLOCATOR 1
#endif

#ifdef ROVAN_SANITIZER_ALLOCATOR

bool ownOperatorNew() {
    return false;
}

#else

bool ownOperatorNew() {
    return true;
}

namespace {
// Standard operator new: retries while a new-handler frees memory, throws
// when there is none; with the program's handler installed it ends instead.
void* allocate(std::size_t size) {
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        if (outOfMemoryHandlerInstalled()) outOfMemoryHandler(size);
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}
}  // namespace

// The library's operator delete ends in free, so these pair with it.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// A caller that asks for no exception checks the null itself (a picture of
// the size a file declares, say): outside data never reaches the fatal
// path through it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}

#endif
