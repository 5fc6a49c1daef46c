// Work handed to a pool through its own table: it runs on the pool, in the
// order handed when the pool has one thread, and clearing one pool drops
// only that pool's work not yet begun, destroyed once, never run later by
// another pool.
#include "media/base/PoolWork.h"

#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// A gate the first piece of work waits at, so that the rest queues behind.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool reached = false;

    void waitHere()
    {
        std::unique_lock lock(mutex);
        reached = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void waitReached()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return reached; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

} // namespace

TEST(PoolWork, ClearingAPoolDropsOnlyItsWorkNotBegunAndNoOtherPoolRunsIt)
{
    std::mutex mutex;
    std::vector<int> ran;
    const auto record = [&](int n) {
        std::lock_guard lock(mutex);
        ran.push_back(n);
    };
    Gate gate;
    auto held = std::make_shared<int>(0); // held by the work that is dropped
    {
        QThreadPool cleared;
        cleared.setMaxThreadCount(1);
        QThreadPool other;
        other.setMaxThreadCount(1);
        PoolWork::start(cleared, [&] {
            gate.waitHere();
            record(1);
        });
        gate.waitReached();
        for (int n = 2; n <= 4; ++n)
            PoolWork::start(cleared, [&record, n, held] { record(n); });
        PoolWork::start(other, [&] { record(10); });
        PoolWork::start(other, [&] { record(11); });
        ASSERT_EQ(held.use_count(), 4);
        PoolWork::clear(cleared);
        EXPECT_EQ(held.use_count(), 1) << "the dropped work is destroyed at once";
        gate.release();
        cleared.waitForDone();
        other.waitForDone();
    }
    // A pool made now, perhaps at the same address, takes none of it.
    QThreadPool later;
    PoolWork::start(later, [&] { record(20); });
    later.waitForDone();
    std::lock_guard lock(mutex);
    std::vector<int> inOrder = ran;
    EXPECT_EQ(inOrder.size(), 4u);
    EXPECT_EQ(std::count(inOrder.begin(), inOrder.end(), 1), 1);
    const auto at = [&](int n) { return std::find(inOrder.begin(), inOrder.end(), n) - inOrder.begin(); };
    EXPECT_LT(at(10), at(11)) << "one thread takes its pool's work in the order handed";
    EXPECT_EQ(std::count(inOrder.begin(), inOrder.end(), 20), 1);
    EXPECT_EQ(std::count_if(inOrder.begin(), inOrder.end(), [](int n) { return n >= 2 && n <= 4; }), 0);
}
