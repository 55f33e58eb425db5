#include "engine/core/BlockPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Space not handed out and freed blocks stay poisoned, so a script used after its removal is
// still caught.
#define RT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define RT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define RT_POISON(p, n) ((void)(p), (void)(n))
#define RT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace rt {

BlockPool::~BlockPool() {
    for (void* chunk : chunks_) {
        RT_UNPOISON(chunk, kChunkBytes);
        ::operator delete(chunk, std::align_val_t(kGrain));
    }
}

void* BlockPool::Allocate(size_t size) {
    if (size == 0) size = 1;
    if (size > kLargest) return ::operator new(size, std::align_val_t(kGrain));
    const size_t bytes = ClassOf(size) * kGrain;
    std::lock_guard lock(mutex_);
    SizeClass& c = classes_[ClassOf(size)];
    void* p;
    if (c.freed) {
        p = c.freed;
        RT_UNPOISON(p, bytes);
        c.freed = c.freed->next;
    } else {
        if (size_t(c.end - c.next) < bytes) {
            chunks_.reserve(chunks_.size() + 1);
            c.next = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(kGrain)));
            c.end = c.next + kChunkBytes / bytes * bytes;
            chunks_.push_back(c.next);
            RT_POISON(c.next, kChunkBytes);
        }
        p = c.next;
        c.next += bytes;
    }
    RT_UNPOISON(p, bytes);
    return p;
}

void BlockPool::Free(void* p, size_t size) {
    if (!p) return;
    if (size == 0) size = 1;
    if (size > kLargest) return ::operator delete(p, std::align_val_t(kGrain));
    std::lock_guard lock(mutex_);
    SizeClass& c = classes_[ClassOf(size)];
    auto* block = static_cast<FreeBlock*>(p);
    block->next = c.freed;
    c.freed = block;
    RT_POISON(p, ClassOf(size) * kGrain);  // the link too: only the pool reads it, unpoisoned first
}

BlockPool& BlockPool::Scripts() {
    // Never destroyed: scripts of objects that outlive static destruction still give their
    // blocks back.
    static BlockPool* pool = new BlockPool;
    return *pool;
}

}  // namespace rt
