#include "media/posters/ThumbnailGenerator.h"

#include "app/Loggers.h"
#include "media/base/DetachedThreads.h"
#include "media/base/ForegroundReads.h"
#include "media/posters/ThumbnailGeneratorCore.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <pthread.h>

namespace {

// The decoder has no frame before its first one; asking for 0 s (or less)
// means the first frame.
constexpr double earliestFrameTime = 0.01;

QString twoDecimals(double seconds)
{
    return QString::asprintf("%.2f", seconds);
}

int index(ThumbnailGenerator::Priority priority)
{
    return priority == ThumbnailGenerator::Priority::Background ? 1 : 0;
}

// Decodes made ahead of time by the generator's own decoder are waited for
// this long at its end, no longer.
constexpr int backgroundWaitMs = 100;

} // namespace

ThumbnailGenerator::ThumbnailGenerator(QObject *parent) : ThumbnailGenerator(DecodeFunction(), parent)
{
}

ThumbnailGenerator::ThumbnailGenerator(DecodeFunction decode, QObject *parent) : QObject(parent)
{
    m_core = std::make_shared<Core>(std::move(decode), this);
}

ThumbnailGenerator::~ThumbnailGenerator()
{
    shutDown();
    // A decoder of the caller's (tests) may not outlive the generator: wait
    // for it. The generator's own decodes keep what they use alive.
    if (m_core->decode)
        m_core->waitForDecodes();
    else
        m_core->waitForBackground(backgroundWaitMs);
    // The files kept open close with the shared state, never on this thread
    // (the window's): a disk that stalls may hold a close as long as a read.
    DetachedThreads::start([core = std::move(m_core)]() mutable { core.reset(); });
}

void ThumbnailGenerator::shutDown()
{
    m_core->shutDown();
}

int ThumbnailGenerator::cachedCount() const
{
    return m_core->cache.count();
}

qint64 ThumbnailGenerator::cachedBytes() const
{
    return m_core->cache.totalBytes();
}

const PosterAssetPool &ThumbnailGenerator::assetPool() const
{
    return m_core->assets;
}

int ThumbnailGenerator::peakDecodeThreads() const
{
    return m_core->threads.peak();
}

bool ThumbnailGenerator::isWaitingOnDisk(const QString &path) const
{
    std::unique_lock lock(m_core->mutex);
    return m_core->waitsOnDiskLocked(path);
}

int ThumbnailGenerator::openingCount() const
{
    std::unique_lock lock(m_core->mutex);
    return int(m_core->openings.size());
}

int ThumbnailGenerator::slowOpeningCount() const
{
    std::unique_lock lock(m_core->mutex);
    return m_core->slowOpens;
}

void ThumbnailGenerator::setFileOpener(PosterAssetPool::Opener opener)
{
    m_core->assets.setOpener(std::move(opener));
}

QString ThumbnailGenerator::posterKey(const QString &path, double seconds, QSize maxSize)
{
    // The height belongs to the key as much as the width does.
    return path + QLatin1Char('_') + twoDecimals(seconds) + QLatin1Char('_') + QString::number(maxSize.width()) + QLatin1Char('x')
           + QString::number(maxSize.height());
}

PosterCache &ThumbnailGenerator::posterCache()
{
    return m_core->cache;
}

QImage ThumbnailGenerator::cachedPoster(const QString &path, double seconds, QSize maxSize) const
{
    // The cache guards itself; a read needs none of the request lock.
    return m_core->cache.object(posterKey(path, seconds, maxSize));
}

QFuture<QImage> ThumbnailGenerator::thumbnail(const QString &path, double seconds, QSize maxSize)
{
    return thumbnail(path, seconds, maxSize, Priority::UserInitiated);
}

QFuture<QImage> ThumbnailGenerator::thumbnail(const QString &path, double seconds, QSize maxSize, Priority priority)
{
    Core::Waiter waiter;
    waiter.promise = std::make_shared<QPromise<QImage>>();
    waiter.promise->start();
    QFuture<QImage> future = waiter.promise->future();
    m_core->request(path, seconds, maxSize, priority, std::move(waiter));
    return future;
}

ThumbnailGenerator::Ticket ThumbnailGenerator::thumbnail(const QString &path, double seconds, QSize maxSize, QObject *receiver,
                                                         Callback done)
{
    return thumbnail(path, seconds, maxSize, receiver, std::move(done), Priority::UserInitiated);
}

ThumbnailGenerator::Ticket ThumbnailGenerator::thumbnail(const QString &path, double seconds, QSize maxSize, QObject *receiver,
                                                         Callback done, Priority priority)
{
    Core::Waiter waiter;
    waiter.receiver = receiver;
    waiter.hasReceiver = receiver != nullptr;
    waiter.callback = std::move(done);
    {
        std::unique_lock lock(m_core->mutex);
        waiter.ticket = ++m_core->lastTicket;
    }
    const Ticket ticket = waiter.ticket;
    m_core->request(path, seconds, maxSize, priority, std::move(waiter));
    return ticket;
}

bool ThumbnailGenerator::withdraw(Ticket ticket)
{
    return m_core->withdraw(ticket);
}

int ThumbnailGenerator::inFlightCount() const
{
    std::unique_lock lock(m_core->mutex);
    return int(m_core->inFlight.size());
}

bool ThumbnailGenerator::isCachedOrInFlight(const QString &path, double seconds, QSize maxSize) const
{
    const QString key = posterKey(path, seconds, maxSize);
    std::unique_lock lock(m_core->mutex);
    return m_core->inFlight.contains(key) || m_core->cache.contains(key);
}

// ---- The shared state --------------------------------------------------------

ThumbnailGenerator::Core::Core(DecodeFunction decodeFunction, ThumbnailGenerator *generator)
    : decode(std::move(decodeFunction)), owner(generator), threads(QThread::idealThreadCount())
{
}

ThumbnailGenerator::Core::~Core()
{
    {
        std::unique_lock lock(mutex);
        watcherStop = true;
        openingsChanged.notify_all();
    }
    if (watcher.joinable())
        watcher.join();
}

void ThumbnailGenerator::Core::shutDown()
{
    QList<Waiter> dropped;
    // The watcher ends once it sees `stopping`; joined here rather than when
    // the last decode lets go of the shared state, which a process that
    // ends may never see. It never waits on a disk, so this is brief.
    std::thread watching;
    {
        std::unique_lock lock(mutex);
        stopping.store(true);
        openingsChanged.notify_all();
        watching = std::move(watcher);
        for (ForegroundReads::Token *reading : std::as_const(foregroundReads))
            reading->release();
        foregroundReads.clear();
        for (auto &queue : waiting) {
            for (const Job &job : queue)
                dropped += inFlight.take(job.key);
            queue.clear();
        }
        forgetTicketsLocked(dropped);
    }
    threads.cancel();
    if (watching.joinable())
        watching.join();
    // Waiting requests end without a poster; their callbacks are not called.
    for (const Waiter &waiter : std::as_const(dropped)) {
        if (waiter.promise) {
            waiter.promise->future().cancel();
            waiter.promise->finish();
        }
    }
}

void ThumbnailGenerator::Core::waitForBackground(int milliseconds)
{
    std::unique_lock lock(mutex);
    decodeEnded.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return backgroundRunning == 0; });
}

void ThumbnailGenerator::Core::waitForDecodes()
{
    std::unique_lock lock(mutex);
    decodeEnded.wait(lock, [this] { return decodeThreads == 0; });
}

void ThumbnailGenerator::Core::request(const QString &path, double seconds, QSize maxSize, Priority priority, Waiter waiter)
{
    const QString key = posterKey(path, seconds, maxSize);
    waiter.background = priority == Priority::Background;
    std::unique_lock lock(mutex);
    if (stopping.load()) {
        lock.unlock();
        deliver({waiter}, QImage());
        return;
    }
    // Checking the cache, joining a running decode and starting a new one
    // happen under one lock, so that one key never decodes twice at a time.
    const QImage cached = cache.object(key);
    if (!cached.isNull()) {
        lock.unlock();
        deliver({waiter}, cached);
        return;
    }
    if (waiter.ticket)
        tickets.insert(waiter.ticket, key);
    if (const auto running = inFlight.find(key); running != inFlight.end()) {
        running->append(std::move(waiter));
        if (priority == Priority::UserInitiated) {
            // Someone waits for a poster that was only made ahead of time:
            // it moves up to the requests made for the screen.
            auto &background = waiting[index(Priority::Background)];
            const auto job = std::find_if(background.begin(), background.end(), [&](const Job &j) { return j.key == key; });
            if (job != background.end()) {
                waiting[index(Priority::UserInitiated)].push_back(*job);
                waiting[index(Priority::UserInitiated)].back().background = false;
                background.erase(job);
            }
        }
        return;
    }
    inFlight.insert(key, QList<Waiter>{std::move(waiter)});
    const double frameTime = std::isfinite(seconds) ? std::max(earliestFrameTime, seconds) : earliestFrameTime;
    waiting[index(priority)].push_back(Job{key, path, frameTime, maxSize, priority == Priority::Background});
    startWaitingLocked();
}

bool ThumbnailGenerator::Core::withdraw(Ticket ticket)
{
    std::unique_lock lock(mutex);
    const auto found = tickets.constFind(ticket);
    if (found == tickets.constEnd())
        return false;
    const QString key = found.value();
    // Only a request still in a queue can go: a running decode finishes
    // into the cache and answers whoever waits for it.
    std::deque<Job>::iterator job;
    int queue = -1;
    for (int q = 0; q < 2 && queue < 0; ++q) {
        job = std::find_if(waiting[q].begin(), waiting[q].end(), [&](const Job &j) { return j.key == key; });
        if (job != waiting[q].end())
            queue = q;
    }
    if (queue < 0)
        return false;
    tickets.erase(found);
    QList<Waiter> &waiters = inFlight[key];
    waiters.removeIf([&](const Waiter &w) { return w.ticket == ticket; });
    if (waiters.isEmpty()) {
        inFlight.remove(key);
        waiting[queue].erase(job);
    } else if (queue == index(Priority::UserInitiated)
               && std::all_of(waiters.cbegin(), waiters.cend(), [](const Waiter &w) { return w.background; })) {
        // Only work ahead of time waits for it now: back behind the
        // requests for the screen, first of its kind (it was asked for
        // ahead of time before any of them).
        Job back = std::move(*job);
        waiting[queue].erase(job);
        back.background = true;
        waiting[index(Priority::Background)].push_front(std::move(back));
    }
    return true;
}

void ThumbnailGenerator::Core::forgetTicketsLocked(const QList<Waiter> &waiters)
{
    for (const Waiter &waiter : waiters) {
        if (waiter.ticket)
            tickets.remove(waiter.ticket);
    }
}

void ThumbnailGenerator::Core::startWaitingLocked()
{
    // At most decodeSlots decodes run; waiting ones start first come, first
    // served, those for the screen before those made ahead of time.
    while (running < decodeSlots && !stopping.load()) {
        const int queue = !waiting[0].empty() ? 0 : !waiting[1].empty() ? 1 : -1;
        if (queue < 0)
            return;
        Job job = std::move(waiting[queue].front());
        waiting[queue].pop_front();
        ++running;
        if (job.background)
            ++backgroundRunning;
        // Nobody joins a decode (a disk may hold its read for as long as it
        // likes): it runs on a thread of its own, counted with the work let
        // go, and holds the shared state until it ends, whose kept files
        // then close on its thread. A thread a decode, not a pool's: the
        // lowest priority a background decode gives its thread stays with it.
        try {
            DetachedThreads::start([self = shared_from_this(), job] {
                pthread_setname_np(pthread_self(), job.background ? "PosterAhead" : "PosterForScreen");
                self->runDecode(job);
                std::lock_guard lock(self->mutex);
                --self->decodeThreads;
                self->decodeEnded.notify_all();
            });
        } catch (const std::system_error &error) {
            // No thread to be had now: the decode waits first in line for
            // the next one that ends.
            qCWarning(sessionLogger, "Could not start a poster decode: %s", error.what());
            --running;
            if (job.background)
                --backgroundRunning;
            waiting[queue].push_front(std::move(job));
            return;
        }
        ++decodeThreads;
    }
}

void ThumbnailGenerator::Core::runDecode(const Job &job)
{
    // A poster for the screen is waited for: background readers give way,
    // until the generator stops (then nobody waits for it).
    std::optional<ForegroundReads::Token> reading;
    if (!job.background) {
        reading.emplace();
        std::unique_lock lock(mutex);
        if (stopping.load())
            reading->release();
        else
            foregroundReads.insert(&*reading);
    }
    const auto readEnds = qScopeGuard([&] {
        if (!reading)
            return;
        std::unique_lock lock(mutex);
        foregroundReads.remove(&*reading);
    });
    QImage poster;
    bool holdsSlot = true;
    bool requeued = false;
    if (!stopping.load()) {
        // Its reads are watched, so that a card can tell a poster that
        // waits on its disk from one being made.
        const auto watch = std::make_shared<ReadWatch>();
        {
            std::unique_lock lock(mutex);
            watches.insert(job.path, watch);
        }
        try {
            const ReadWatch::Bind bind(watch);
            poster = decode ? decode(job.path, job.frameTime, job.maxSize) : decodeFromPool(job, &holdsSlot, &requeued);
        } catch (...) {
            // Nothing may leave a pool thread; a failed decode is no poster.
            poster = QImage();
        }
        std::unique_lock lock(mutex);
        watches.remove(job.path, watch);
    }
    if (requeued)
        return;
    QList<Waiter> waiters;
    {
        std::unique_lock lock(mutex);
        waiters = inFlight.take(job.key);
        forgetTicketsLocked(waiters);
        if (!poster.isNull() && !stopping.load())
            cache.insert(job.key, poster);
        if (holdsSlot)
            --running;
        if (job.background && --backgroundRunning == 0)
            decodeEnded.notify_all();
        startWaitingLocked();
    }
    deliver(waiters, stopping.load() ? QImage() : poster);
}

FFmpegFormat ThumbnailGenerator::Core::openAsset(const QString &path, bool *holdsSlot, QString *error)
{
    std::list<Opening>::iterator opening;
    {
        std::unique_lock lock(mutex);
        opening = openings.insert(openings.end(), Opening{QDeadlineTimer(slowOpenMs), false, ReadWatch::current()});
        if (!watcher.joinable() && !stopping.load())
            watcher = std::thread([this] { watchOpenings(); });
        openingsChanged.notify_all();
    }
    // The opening leaves the list however the open ends.
    const auto finish = [&] {
        std::unique_lock lock(mutex);
        *holdsSlot = !opening->slotGivenBack;
        if (opening->slotGivenBack)
            --slowOpens;
        openings.erase(opening);
        openingsChanged.notify_all();
    };
    FFmpegFormat format;
    try {
        format = assets.takeAsset(path, error);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return format;
}

bool ThumbnailGenerator::Core::requeue(const Job &job)
{
    std::unique_lock lock(mutex);
    if (stopping.load())
        return false;
    waiting[job.background ? 1 : 0].push_front(job);
    if (job.background && --backgroundRunning == 0)
        decodeEnded.notify_all();
    startWaitingLocked();
    return true;
}

void ThumbnailGenerator::Core::watchOpenings()
{
    std::unique_lock lock(mutex);
    while (!watcherStop && !stopping.load()) {
        QDeadlineTimer next(QDeadlineTimer::Forever);
        bool gaveBack = false;
        for (Opening &opening : openings) {
            if (opening.slotGivenBack)
                continue;
            if (!opening.slowAt.hasExpired()) {
                if (opening.slowAt.deadline() < next.deadline())
                    next = opening.slowAt;
                continue;
            }
            // Beyond the bound the slot stays taken: threads stuck in opens
            // are not multiplied without end.
            if (slowOpens >= maxSlowOpens)
                continue;
            opening.slotGivenBack = true;
            ++slowOpens;
            --running;
            gaveBack = true;
        }
        if (gaveBack)
            startWaitingLocked();
        if (next.isForever())
            openingsChanged.wait(lock);
        else
            openingsChanged.wait_for(lock, next.remainingTimeAsDuration());
    }
}

bool ThumbnailGenerator::Core::waitsOnDiskLocked(const QString &path) const
{
    const auto held = [](const std::shared_ptr<ReadWatch> &watch) { return watch->waitingMs() >= waitingForDiskMs; };
    const auto [first, last] = watches.equal_range(path);
    if (std::any_of(first, last, held))
        return true;
    // In line behind reads that the disks hold: the line moves again only
    // when one of them answers. A decode whose slow open gave its slot back
    // holds up nobody.
    const auto inLine = [&](const std::deque<Job> &queue) {
        return std::any_of(queue.cbegin(), queue.cend(), [&](const Job &job) { return job.path == path; });
    };
    if (running <= 0)
        return false;
    const auto gaveSlotBack = [&](const ReadWatch *watch) {
        return std::any_of(openings.cbegin(), openings.cend(), [&](const Opening &o) { return o.slotGivenBack && o.watch == watch; });
    };
    int heldSlots = 0;
    for (const std::shared_ptr<ReadWatch> &watch : watches) {
        if (held(watch) && !gaveSlotBack(watch.get()))
            ++heldSlots;
    }
    // The few running decodes first; the line, which may hold every clip
    // of a session, only when all of them are held.
    return heldSlots >= running && std::any_of(std::cbegin(waiting), std::cend(waiting), inLine);
}

void ThumbnailGenerator::Core::deliver(const QList<Waiter> &waiters, const QImage &poster)
{
    QList<Waiter> callbacks;
    for (const Waiter &waiter : waiters) {
        if (waiter.promise) {
            waiter.promise->addResult(poster);
            waiter.promise->finish();
        } else if (waiter.callback) {
            callbacks.append(waiter);
        }
    }
    if (callbacks.isEmpty())
        return;
    // Queued to the generator itself, checked and posted under the lock that
    // shutDown() takes before the generator goes (its posted calls go with
    // it); the receivers are checked on their own thread.
    std::unique_lock lock(mutex);
    if (stopping.load())
        return;
    QMetaObject::invokeMethod(
        owner,
        [callbacks, poster] {
            for (const Waiter &waiter : callbacks) {
                if (!waiter.hasReceiver || waiter.receiver)
                    waiter.callback(poster);
            }
        },
        Qt::QueuedConnection);
}
