// The scripts' pool: blocks made one after another lie one after another, a freed block is used
// again only by its own size class, and large or over-aligned blocks go to the heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

namespace {

using rt::BlockPool;

TEST(BlockPoolTest, BlocksOfAClassFollowEachOtherAndFreedOnesComeBackToTheirClassOnly) {
    struct Case {
        size_t size, stride;
    };
    for (Case c : {Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{48, 48}, Case{200, 208}, Case{1024, 1024}}) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        BlockPool pool;
        std::vector<char*> blocks;
        // More than one chunk's worth, so a new chunk is taken on the way.
        const size_t count = BlockPool::kChunkBytes / c.stride + 3;
        for (size_t i = 0; i < count; ++i) {
            auto* p = static_cast<char*>(pool.Allocate(c.size));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % BlockPool::kGrain, 0u);
            std::memset(p, int(i), c.size);  // the whole block is the caller's
            blocks.push_back(p);
        }
        for (size_t i = 1; i < BlockPool::kChunkBytes / c.stride; ++i)
            ASSERT_EQ(blocks[i] - blocks[i - 1], std::ptrdiff_t(c.stride)) << "block " << i;
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(blocks[i][c.size - 1], char(i)) << "blocks overlap at " << i;
        // Freed: the last freed comes back first, and another size class does not take it.
        pool.Free(blocks[3], c.size);
        pool.Free(blocks[5], c.size);
        void* other = pool.Allocate(c.size + BlockPool::kGrain);
        EXPECT_NE(other, blocks[5]);
        EXPECT_NE(other, blocks[3]);
        EXPECT_EQ(pool.Allocate(c.size), blocks[5]);
        EXPECT_EQ(pool.Allocate(c.size), blocks[3]);
        EXPECT_NE(pool.Allocate(c.size), blocks[3]);
        pool.Free(other, c.size + BlockPool::kGrain);  // from the heap when past the largest class
    }
}

TEST(BlockPoolTest, LargeBlocksComeFromTheHeapAndGoBackToIt) {
    BlockPool pool;
    void* a = pool.Allocate(BlockPool::kLargest + 1);
    void* b = pool.Allocate(BlockPool::kLargest + 1);
    ASSERT_NE(a, b);
    std::memset(a, 1, BlockPool::kLargest + 1);
    pool.Free(a, BlockPool::kLargest + 1);
    pool.Free(b, BlockPool::kLargest + 1);
    pool.Free(nullptr, 8);
}

// Scripts take their memory from the pool (made one after another, they lie side by side), and
// a class aligned beyond the pool's blocks still gets its alignment.
class PooledScript : public rt::Script {
    RT_COMPONENT(PooledScript)
public:
    int values[3] = {};
};
// 48 bytes: side by side in the pool, 64 apart from the heap (its 8-byte header rounded up).
static_assert(sizeof(PooledScript) == 48);
RT_REGISTER(PooledScript) { (void)c; }

class alignas(64) AlignedScript : public rt::Script {
    RT_COMPONENT(AlignedScript)
public:
    float lane[16] = {};
};
RT_REGISTER(AlignedScript) { (void)c; }

TEST(BlockPoolTest, ScriptsComeFromThePoolWithTheirAlignment) {
    rt::Engine engine;
    rt::SceneObject* o = engine.CreateObject("Holder");
    // A fresh run of blocks of this size: those freed earlier in the process are used first.
    std::vector<PooledScript*> scripts;
    for (int i = 0; i < 64; ++i) scripts.push_back(o->AddComponent<PooledScript>());
    const auto stride =
        std::ptrdiff_t((sizeof(PooledScript) + BlockPool::kGrain - 1) / BlockPool::kGrain * BlockPool::kGrain);
    int side = 0;
    for (size_t i = 1; i < scripts.size(); ++i)
        side += reinterpret_cast<char*>(scripts[i]) - reinterpret_cast<char*>(scripts[i - 1]) == stride;
    EXPECT_GE(side, 32) << "most scripts made in a row lie side by side";
    for (int i = 0; i < 4; ++i) {
        auto* a = o->AddComponent<AlignedScript>();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
    }
    engine.Destroy(o);
    engine.RunFrame(0);
}

}  // namespace
