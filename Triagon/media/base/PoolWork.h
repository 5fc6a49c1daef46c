#pragma once

#include <QFuture>

#include <functional>

class QThreadPool;

// Runs `work` on one of `pool`'s threads, as QThreadPool::start does, but
// hands it over through a table of its own under a standard mutex: the
// pool's runnable carries only a number, and takes its work from the table.
// What the starter made before the call is then seen by the work through a
// lock that ThreadSanitizer sees, not only through the pool's queue, which
// Qt guards out of its sight.
//
// Thread-safe. The pool must live until its work has run, as with start().
namespace PoolWork {

void start(QThreadPool &pool, std::function<void()> work);
// start(), with a future that finishes once `work` has run (or was dropped,
// then also cancelled): what a QFutureWatcher waits for. It carries no
// result: Qt would hand one over out of ThreadSanitizer's sight, so the work
// leaves its result in state of the caller's, under a lock of its own.
QFuture<void> run(QThreadPool &pool, std::function<void()> work);
// QThreadPool::clear(): drops the work handed to `pool` that has not begun,
// destroyed on the calling thread.
void clear(QThreadPool &pool);

} // namespace PoolWork
