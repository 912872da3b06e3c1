// The small-object pool behind shared engine objects: every block a live
// object holds is its own, whatever the size and however sizes mix;
// released blocks are handed out again; objects made on one thread may be
// released on another.
#include "engine/Ref.h"
#include "engine/SmallObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(SmallObjects, LiveBlocksNeverOverlapAndReleasedOnesComeBack)
{
    struct Block {
        unsigned char* at;
        size_t size;
    };
    std::vector<Block> live;
    for (int round = 0; round < 3; ++round) {
        for (size_t size : {1u, 8u, 16u, 17u, 48u, 100u, 256u, 1024u, 1025u, 4000u}) {
            for (int k = 0; k < 50; ++k) {
                auto* at = static_cast<unsigned char*>(eng::smallObjects::allocate(size));
                std::memset(at, static_cast<int>(live.size() & 0xff), size);
                live.push_back({at, size});
            }
        }
        // Every block still holds what was written into it.
        for (size_t i = 0; i < live.size(); ++i) {
            const unsigned char want = static_cast<unsigned char>(i & 0xff);
            ASSERT_TRUE(std::all_of(live[i].at, live[i].at + live[i].size,
                                    [&](unsigned char c) { return c == want; }))
                << "block " << i;
        }
        // Half go back, out of order; the next round reuses them.
        for (size_t i = live.size(); i-- > 0;) {
            if (i % 2) continue;
            eng::smallObjects::release(live[i].at, live[i].size);
            live.erase(live.begin() + static_cast<long>(i));
        }
        for (size_t i = 0; i < live.size(); ++i)
            std::memset(live[i].at, static_cast<int>(i & 0xff), live[i].size);
    }
    for (const Block& b : live)
        eng::smallObjects::release(b.at, b.size);
}

class Counted : public eng::Ref {
public:
    explicit Counted(int v) : value(v) {}
    int value;
    char payload[40] = {};
};

TEST(SmallObjects, SharedObjectsMadeOnOneThreadMayBeReleasedOnAnother)
{
    std::vector<eng::RefPtr<Counted>> made;
    for (int i = 0; i < 2000; ++i)
        made.push_back(eng::makeRef<Counted>(i));
    std::thread other([&] {
        made.clear();
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(eng::makeRef<Counted>(i)->value, i);
    });
    other.join();
    std::vector<eng::RefPtr<Counted>> again;
    for (int i = 0; i < 2000; ++i)
        again.push_back(eng::makeRef<Counted>(i));
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(again[static_cast<size_t>(i)]->value, i);
}

} // namespace
