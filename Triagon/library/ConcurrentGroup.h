#pragma once

#include "media/base/LetGoLink.h"
#include "media/base/PoolWork.h"

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Runs `count` jobs on a thread pool and hands all their results, in job
// order, to `done` on the thread of `context` once the last job has ended:
// the import's probe batches and the recording-date windows. The pool's
// thread count bounds how many jobs run at once.
//
// Jobs must not touch `context`; they get only their index. The results
// reach `context` only through `link`: once the owner of `context` cuts it
// as it goes, `done` is not called, and the owner need not wait for jobs
// that a disk holds.
template <typename Result>
void runConcurrentGroup(QThreadPool *pool, QObject *context, const std::shared_ptr<LetGoLink> &link, qsizetype count,
                        std::function<Result(qsizetype)> job, std::function<void(std::vector<Result>)> done)
{
    struct State
    {
        // Each result is stored and taken under the lock: the thread that
        // takes them runs after the last store anyway (the queued call
        // follows it), but Qt orders a queued call out of ThreadSanitizer's
        // sight, and this lock shows it the order.
        std::mutex mutex;
        std::vector<Result> results;
        std::atomic<qsizetype> remaining;
        std::function<Result(qsizetype)> job;
        std::function<void(std::vector<Result>)> done;
    };
    auto state = std::make_shared<State>();
    state->results.resize(static_cast<size_t>(count));
    state->remaining = count;
    state->job = std::move(job);
    state->done = std::move(done);

    auto deliver = [state, context, link] {
        link->handBack([&] {
            QMetaObject::invokeMethod(
                context,
                [state] {
                    std::vector<Result> results;
                    {
                        std::lock_guard lock(state->mutex);
                        results = std::move(state->results);
                    }
                    state->done(std::move(results));
                },
                Qt::QueuedConnection);
        });
    };
    if (count == 0) {
        deliver();
        return;
    }
    for (qsizetype i = 0; i < count; ++i) {
        // Each job writes only its own slot; the last one to finish delivers.
        PoolWork::start(*pool, [state, deliver, i] {
            Result result = state->job(i);
            {
                std::lock_guard lock(state->mutex);
                state->results[static_cast<size_t>(i)] = std::move(result);
            }
            if (state->remaining.fetch_sub(1, std::memory_order_acq_rel) == 1)
                deliver();
        });
    }
}
