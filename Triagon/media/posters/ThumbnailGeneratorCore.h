#pragma once

#include "media/base/ForegroundReads.h"
#include "media/base/ReadWatch.h"
#include "media/decode/DecodeThreadAllotment.h"
#include "media/posters/PosterAssetPool.h"
#include "media/posters/PosterCache.h"
#include "media/posters/ThumbnailGenerator.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QPromise>
#include <QSet>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// The state of a ThumbnailGenerator that its decodes share: the request
// queues, the running decodes, the poster cache and the kept files. Held by
// the generator and by every running decode.
struct ThumbnailGenerator::Core : std::enable_shared_from_this<ThumbnailGenerator::Core>
{
    struct Waiter
    {
        std::shared_ptr<QPromise<QImage>> promise;
        QPointer<QObject> receiver;
        bool hasReceiver = false;
        Callback callback;
        Ticket ticket = 0; // callbacks only: withdraw() finds it by this
        bool background = false;
    };
    struct Job
    {
        QString key;
        QString path;
        double frameTime = 0;
        QSize maxSize;
        bool background = false;
    };

    // A file being opened for a decode: when that takes longer than
    // slowOpenMs, the decode's slot goes to the next request.
    struct Opening
    {
        QDeadlineTimer slowAt;
        bool slotGivenBack = false;
        const ReadWatch *watch = nullptr; // the decode's
    };

    Core(DecodeFunction decode, ThumbnailGenerator *owner);
    ~Core();

    void request(const QString &path, double seconds, QSize maxSize, Priority priority, Waiter waiter);
    bool withdraw(Ticket ticket);
    // Forgets the tickets of waiters that are answered or dropped.
    void forgetTicketsLocked(const QList<Waiter> &waiters);
    void startWaitingLocked();
    void runDecode(const Job &job);
    // The generator's own decode. *holdsSlot tells whether the decode still
    // holds its slot when it ends; *requeued that the request waits for a
    // slot again (its file, opened slowly, is kept in the asset pool).
    QImage decodeFromPool(const Job &job, bool *holdsSlot, bool *requeued);
    // Takes the file's asset, opened now when it is not kept; false in
    // *holdsSlot when the slot was given back meanwhile.
    FFmpegFormat openAsset(const QString &path, bool *holdsSlot, QString *error);
    // Logs why a poster of path cannot be made, once a file.
    void logFailure(const QString &path, const QString &reason);
    // Puts a request whose slot was given back first in line again; false
    // when the generator is stopping.
    bool requeue(const Job &job);
    // The watching thread: gives the slots of slow openings back.
    void watchOpenings();
    void deliver(const QList<Waiter> &waiters, const QImage &poster);
    // Whether a poster of path waits for a disk: a call of its decode has not
    // answered for waitingForDiskMs, or it waits in line while each decode
    // that holds a slot is held so.
    bool waitsOnDiskLocked(const QString &path) const;
    void shutDown();
    // Waits until no decode made ahead of time runs, at most `milliseconds`.
    void waitForBackground(int milliseconds);
    // Waits until no decode runs at all, however long (the caller's decoder).
    void waitForDecodes();

    const DecodeFunction decode;     // empty: decodeFromPool
    ThumbnailGenerator *const owner; // for deliveries; valid until stopping is set
    PosterCache cache{maxCacheSize, maxCacheBytes};
    PosterAssetPool assets;
    DecodeThreadAllotment threads;
    std::atomic_bool stopping{false};
    // Guards everything below and the cache-check-then-start sequence. The
    // standard library's, not Qt's: QWaitCondition releases and retakes a
    // QMutex inside Qt's library, out of sight of the lock annotations Qt's
    // inline code makes in a ThreadSanitizer build, which then sees the
    // lock still held and reports a double lock.
    std::mutex mutex;
    std::condition_variable decodeEnded; // a decode ended, or one made ahead of time
    QHash<QString, QList<Waiter>> inFlight;
    // The reads of the running decodes, by file.
    QMultiHash<QString, std::shared_ptr<ReadWatch>> watches;
    // The foreground tokens of the running decodes for the screen: nobody
    // waits for them once the generator stops.
    QSet<ForegroundReads::Token *> foregroundReads;
    QSet<QString> failuresLogged; // files whose failed poster was logged
    // The key each withdrawable waiter of inFlight waits for.
    QHash<Ticket, QString> tickets;
    Ticket lastTicket = 0;
    std::deque<Job> waiting[2]; // by Priority
    int running = 0;            // decodes that hold a slot
    int backgroundRunning = 0;
    int decodeThreads = 0; // threads handed a decode that have not ended it
    // Openings under way (iterators stay valid), those among them that gave
    // their slot back, and the thread that watches them (made on first use).
    std::list<Opening> openings;
    int slowOpens = 0;
    std::condition_variable openingsChanged;
    std::thread watcher;
    bool watcherStop = false;
};
