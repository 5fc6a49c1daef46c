#include "app/ui/LaunchPathCheck.h"

#include "media/base/DetachedThreads.h"
#include "window/NotOpenedItems.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Shared by the launch and the threads that ask: whichever lets go last
// frees it.
struct Asking
{
    std::mutex mutex;
    std::condition_variable answered;
    QStringList paths;
    std::vector<std::optional<QString>> reasons;
    qsizetype next = 0;
    qsizetype unanswered = 0;
    // The launch took the answers it had: the paths not asked yet are left.
    bool givenUp = false;
};

// Asks about the paths not taken yet, one at a time.
void askInTurn(Asking &asking)
{
    for (;;) {
        QString path;
        qsizetype at = 0;
        {
            const std::lock_guard lock(asking.mutex);
            if (asking.givenUp || asking.next >= asking.paths.size())
                return;
            at = asking.next++;
            path = asking.paths.at(at);
        }
        QString reason = NotOpenedItems::reason(path);
        {
            const std::lock_guard lock(asking.mutex);
            asking.reasons[static_cast<size_t>(at)] = std::move(reason);
            --asking.unanswered;
        }
        asking.answered.notify_all();
    }
}

} // namespace

QList<std::optional<QString>> LaunchPathCheck::ask(const QStringList &paths, int patience)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience);
    auto asking = std::make_shared<Asking>();
    asking->paths = paths;
    asking->reasons.resize(static_cast<size_t>(paths.size()));
    asking->unanswered = paths.size();
    for (qsizetype i = 0; i < std::min<qsizetype>(askers, paths.size()); ++i) {
        DetachedThreads::started();
        std::thread([asking]() mutable {
            askInTurn(*asking);
            asking.reset();
            DetachedThreads::ended();
        }).detach();
    }
    std::unique_lock lock(asking->mutex);
    asking->answered.wait_until(lock, deadline, [&] { return asking->unanswered == 0; });
    asking->givenUp = true;
    return QList<std::optional<QString>>(asking->reasons.begin(), asking->reasons.end());
}
