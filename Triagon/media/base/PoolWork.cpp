#include "media/base/PoolWork.h"

#include <QPromise>
#include <QThreadPool>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Handed
{
    const QThreadPool *pool;
    std::function<void()> work;
};

struct Table
{
    std::mutex mutex;
    std::unordered_map<std::uint64_t, Handed> byNumber; // not yet begun
    std::uint64_t lastNumber = 0;
};

Table &table()
{
    // Never destroyed: work may still begin while the process ends.
    static Table *const shared = new Table;
    return *shared;
}

} // namespace

void PoolWork::start(QThreadPool &pool, std::function<void()> work)
{
    Table &t = table();
    std::uint64_t number = 0;
    {
        std::lock_guard lock(t.mutex);
        number = ++t.lastNumber;
        t.byNumber.emplace(number, Handed{&pool, std::move(work)});
    }
    pool.start([number] {
        Table &t = table();
        std::function<void()> taken;
        {
            std::lock_guard lock(t.mutex);
            const auto it = t.byNumber.find(number);
            // Dropped by clear() after the pool had begun this runnable.
            if (it == t.byNumber.end())
                return;
            taken = std::move(it->second.work);
            t.byNumber.erase(it);
        }
        taken();
    });
}

QFuture<void> PoolWork::run(QThreadPool &pool, std::function<void()> work)
{
    // Shared: the work is copied into a std::function. A promise dropped
    // unfinished (the work never ran) finishes its future as cancelled.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    start(pool, [promise, work = std::move(work)] {
        work();
        promise->finish();
    });
    return future;
}

void PoolWork::clear(QThreadPool &pool)
{
    pool.clear();
    Table &t = table();
    // Destroyed after the lock is let go: what the work holds may start more.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(t.mutex);
        for (auto it = t.byNumber.begin(); it != t.byNumber.end();) {
            if (it->second.pool == &pool) {
                dropped.push_back(std::move(it->second.work));
                it = t.byNumber.erase(it);
            } else {
                ++it;
            }
        }
    }
}
