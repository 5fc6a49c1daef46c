// triagon-bench handover CLIP [SESSION] [HANDED]: the main window over a
// session of SESSION clips (6,000 by default; hard links of CLIP, imported
// as a folder through the window's intake), scrolled to the middle of its
// grid, takes over HANDED more (3,000 by default) whose names sort before
// every clip of the session, as a second launch hands over a folder. Prints
// for the first import and for the hand-over how long they took, how much
// processor time the window's thread spent, and the longest the window's
// thread was away from its event loop (how late a 5 ms timer came), with
// how many such stretches passed 100 ms.
#include "Bench.h"
#include "BenchWindow.h"
#include "LoopWatch.h"

#include "grid/ClipGridView.h"
#include "window/ContentView.h"
#include "window/GridAreaView.h"
#include "window/StoreIntake.h"

#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <unistd.h>

namespace {

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// `count` hard links of `clip` (copies where no link can be made) in a
// new folder, named PREFIX0001 and on.
bool makeFolder(const QString &clip, const QString &folder, const QString &prefix, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    const QString suffix = QFileInfo(clip).suffix();
    for (int i = 1; i <= count; ++i) {
        const QString path = folder + QLatin1Char('/') + prefix + QStringLiteral("%1.").arg(i, 4, 10, QLatin1Char('0')) + suffix;
        if (::link(QFile::encodeName(clip).constData(), QFile::encodeName(path).constData()) != 0 && !QFile::copy(clip, path)) {
            std::fprintf(stderr, "handover: could not make %s: %s\n", qUtf8Printable(path), std::strerror(errno));
            return false;
        }
    }
    return true;
}

// The hand-over or import `start` begins, until `done` holds: its wall
// time, the window's thread's processor time, and how late a 5 ms timer came.
struct Stretches
{
    double wallS = 0;
    double cpuMs = 0;
    qint64 longestMs = 0;
    double longestRunningMs = 0;
    double longestWaitingMs = 0;
    double mostRunningMs = 0;
    double longestBlockedMs = 0;
    int over100Ms = 0;
};

Stretches measure(const std::function<void()> &start, const std::function<bool()> &done)
{
    QElapsedTimer wall;
    const double cpuStart = threadCpuMs();
    wall.start();
    LoopWatch watch;
    start();
    bench::waitFor(done, 30 * 60 * 1000);
    watch.stop();
    return {wall.elapsed() / 1000.0,
            threadCpuMs() - cpuStart,
            watch.longestAwayMs,
            watch.longestAwaySchedule.runningNs / 1e6,
            watch.longestAwaySchedule.waitingNs / 1e6,
            watch.longestRunningNs / 1e6,
            double(watch.longestBlockedMs),
            watch.stretchesOver100Ms};
}

void print(const char *what, const Stretches &stretches)
{
    const QByteArray prefix(what);
    bench::print((prefix + "_s").constData(), stretches.wallS, 3);
    bench::print((prefix + "_gui_cpu_ms").constData(), stretches.cpuMs, 0);
    bench::print((prefix + "_stretches_over_100ms").constData(), stretches.over100Ms, 0);
    // Of the longest stretch: how much the thread ran, how much it waited
    // for a processor (a busy machine's share).
    bench::print((prefix + "_gui_longest_away_running_ms").constData(), stretches.longestRunningMs, 0);
    bench::print((prefix + "_gui_longest_away_waiting_for_cpu_ms").constData(), stretches.longestWaitingMs, 0);
    // The longest the thread was blocked (a lock, the disk) between two turns.
    bench::print((prefix + "_gui_longest_blocked_ms").constData(), stretches.longestBlockedMs, 0);
    // The most the thread ran between two turns of its loop: its own work.
    bench::print((prefix + "_gui_longest_running_ms").constData(), stretches.mostRunningMs, 0);
    bench::print((prefix + "_gui_longest_away_ms").constData(), double(stretches.longestMs), 0);
}

// Lets the window settle: cards built, posters asked for, animations over.
void settle(int ms)
{
    bench::runFor(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int run(const QStringList &arguments)
{
    const QString clip = QFileInfo(arguments.value(0)).absoluteFilePath();
    bool sessionOk = true, handedOk = true;
    const int sessionCount = arguments.size() > 1 ? arguments[1].toInt(&sessionOk) : 6000;
    const int handedCount = arguments.size() > 2 ? arguments[2].toInt(&handedOk) : 3000;
    if (!QFileInfo(clip).isFile() || !sessionOk || !handedOk || sessionCount < 1 || handedCount < 1) {
        std::fprintf(stderr, "usage: triagon-bench handover CLIP [SESSION] [HANDED]\n");
        return 2;
    }

    // Nothing of the user's: the session file, settings and tours stay in a
    // scratch folder (the session is saved there as it is in use).
    QTemporaryDir scratch(QFileInfo(clip).absolutePath() + QStringLiteral("/handover-XXXXXX"));
    if (!scratch.isValid())
        return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("data"))));
    const QString sessionFolder = scratch.filePath(QStringLiteral("session"));
    const QString handedFolder = scratch.filePath(QStringLiteral("handed"));
    // "0_…" sorts before "m_…": the handed clips join above the view.
    if (!makeFolder(clip, sessionFolder, QStringLiteral("m_"), sessionCount)
        || !makeFolder(clip, handedFolder, QStringLiteral("0_"), handedCount))
        return 1;

    BenchWindow app(scratch.path(), BenchWindow::Tours::finished);
    ClipStore &store = app.store;
    settle(500);
    StoreIntake &intake = app.window->contentView()->intake();

    // Until loading ends: the store loads from the moment a launch's items
    // are taken until the last of their imports ends.
    const auto loaded = [&store] { return !store.isLoading(); };
    const Stretches first = measure([&] { intake.importLaunchedItems({QUrl::fromLocalFile(sessionFolder)}, {}); }, loaded);
    if (store.clips().size() != sessionCount) {
        std::fprintf(stderr, "handover: the session holds %lld clips\n", static_cast<long long>(store.clips().size()));
        return 1;
    }
    settle(3000);
    ClipGridView *grid = app.window->contentView()->gridArea()->grid();
    if (!grid) {
        std::fprintf(stderr, "handover: the window shows no grid\n");
        return 1;
    }
    QScrollBar *scroll = grid->verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2);
    settle(3000);

    const Stretches handOver = measure([&] { intake.importLaunchedItems({QUrl::fromLocalFile(handedFolder)}, {}); }, loaded);
    if (store.clips().size() != sessionCount + handedCount) {
        std::fprintf(stderr, "handover: the session holds %lld clips\n", static_cast<long long>(store.clips().size()));
        return 1;
    }
    bench::print("session_clips", sessionCount, 0);
    bench::print("handed_clips", handedCount, 0);
    print("first_import", first);
    print("handover", handOver);
    return 0;
}

const BenchCommand command("handover", "CLIP [SESSION] [HANDED]   a second launch's folder joins a scrolled session in the main window",
                           run);

} // namespace
