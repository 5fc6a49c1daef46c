// Work handed to a pool through its own table: clearing one pool drops only
// that pool's work not yet begun, destroyed at once, and no pool made later
// (perhaps at the same address) runs it. A future of run() finishes when its
// work has run, or as cancelled when the work was dropped.
#include "media/base/PoolWork.h"

#include <QThreadPool>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <set>

TEST(PoolWork, ClearingAPoolDropsOnlyItsWorkNotBegunAndNoOtherPoolRunsItAndFinishesItsFuture)
{
    std::mutex mutex;
    std::multiset<int> ran;
    const auto record = [&](int n) {
        std::lock_guard lock(mutex);
        ran.insert(n);
    };
    std::promise<void> reached, release;
    auto held = std::make_shared<int>(0); // held by the work that is dropped
    QFuture<void> dropped, ranToo;
    {
        QThreadPool cleared;
        cleared.setMaxThreadCount(1);
        QThreadPool other;
        // The first piece holds the only thread, so the rest waits behind it.
        PoolWork::start(cleared, [&] {
            reached.set_value();
            release.get_future().wait();
            record(1);
        });
        reached.get_future().wait();
        for (int n = 2; n <= 4; ++n)
            PoolWork::start(cleared, [&record, n, held] { record(n); });
        dropped = PoolWork::run(cleared, [&record] { record(5); });
        ranToo = PoolWork::run(other, [&] { record(10); });
        PoolWork::clear(cleared);
        EXPECT_TRUE(dropped.isFinished());
        EXPECT_TRUE(dropped.isCanceled());
        EXPECT_EQ(held.use_count(), 1) << "the dropped work is destroyed at once";
        release.set_value();
    }
    QThreadPool later;
    PoolWork::start(later, [&] { record(20); });
    later.waitForDone();
    EXPECT_EQ(ran, (std::multiset<int>{1, 10, 20}));
    ranToo.waitForFinished();
    EXPECT_FALSE(ranToo.isCanceled());
}
