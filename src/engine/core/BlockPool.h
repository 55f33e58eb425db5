#pragma once
// Memory for scripts: blocks of one size class carved one after another from large chunks, so
// scripts made one after another (a scene's, a batch of copies) lie one after another and the
// per-frame pass streams through them instead of hopping between heap blocks. Only the core's
// files include this.
#include <cstddef>
#include <mutex>
#include <vector>

namespace rt {

class BlockPool {
public:
    static constexpr size_t kGrain = 16;      // sizes are rounded up to this, the blocks' alignment
    static constexpr size_t kLargest = 1024;  // larger blocks come from the heap one by one
    static constexpr size_t kChunkBytes = 64 * 1024;

    BlockPool() = default;
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of at least `size` bytes, aligned to kGrain. Freed blocks of the same size class
    // are used again, the last freed first; then the next free space of the class's chunk.
    void* Allocate(size_t size);
    // `size` is the size it was allocated with.
    void Free(void* p, size_t size);

    // The pool the scripts' own operator new uses (one for the process, locked).
    static BlockPool& Scripts();

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct SizeClass {
        FreeBlock* freed = nullptr;
        char* next = nullptr;  // the chunk's space not yet handed out
        char* end = nullptr;
    };
    static size_t ClassOf(size_t size) { return (size + kGrain - 1) / kGrain; }
    std::mutex mutex_;
    SizeClass classes_[kLargest / kGrain + 1];
    std::vector<void*> chunks_;
};

}  // namespace rt
