// A crash in the middle of a steady stream of ratings (one every 0.25 s, so
// that the 0.5 s save delay is restarted before it ever runs out) loses no
// decision older than 2.5 s: the session is written no later than 2 s after
// its first unsaved edit however long the stream goes on.
//
// Each trial is a child process of this test program that rates one clip
// after another and is killed with SIGKILL. To judge the file without timing
// the kill from outside, the child sets itself a stop time on its own event
// loop, prints it, and when it is reached stops in place until the parent's
// SIGKILL arrives: the file then holds what the saves wrote before that
// moment. A save is due at most 2 s after the first unsaved edit, and the
// event loop runs timers in the order they are due, so every edit made 2.5 s
// or more before the stop time must be in the file however late a loaded
// machine runs the timers.
#include "support/SignalChild.h"
#include "StoreTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>

using namespace StoreTest;

namespace {

constexpr int kClips = 64;
constexpr int kEditIntervalMs = 250;
constexpr qint64 kBoundNs = 2'500'000'000;
constexpr int kTrials = 20;
constexpr int kTogether = 10;

qint64 monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Edit i gives clip i this rating, never 0, so a rated clip is a saved edit.
qint64 ratingOf(qsizetype edit)
{
    return edit % 5 + 1;
}

struct Trial
{
    QTemporaryDir home;
    qint64 stopAfterMs = 0;
    std::unique_ptr<QProcess> child = std::make_unique<QProcess>();
    QByteArray output;
};

} // namespace

// Run only as the child of the test below: rates clip after clip, printing
// "session <path>", then "edit <i> <ns>" after each edit and "due <ns>" for
// the stop time (a time the stop cannot come before), then "stopped", and
// waits to be killed.
TEST(SessionBurstKill, DISABLED_RatingBurst)
{
    const qint64 stopAfterMs = qEnvironmentVariable("TRIAGON_BURST_STOP_MS").toLongLong();
    ASSERT_GT(stopAfterMs, 0);
    ClipStore store;
    QList<Clip> list;
    for (int i = 0; i < kClips; ++i)
        list.append(clip(QStringLiteral("C%1.MOV").arg(i, 3, 10, QLatin1Char('0'))));
    store.setClips(list);
    store.saveSessionImmediately();
    ASSERT_FALSE(store.sessionSaveError().has_value());
    std::printf("session %s\n", qUtf8Printable(ClipStore::sessionFilePath()));

    qsizetype next = 0;
    QTimer edits;
    edits.setTimerType(Qt::PreciseTimer);
    edits.setInterval(kEditIntervalMs);
    QObject::connect(&edits, &QTimer::timeout, [&] {
        if (next >= store.clips().size())
            return;
        store.setRating(ratingOf(next), store.clips()[next].id);
        std::printf("edit %lld %lld\n", static_cast<long long>(next), static_cast<long long>(monotonicNs()));
        std::fflush(stdout);
        ++next;
    });
    QTimer stop;
    stop.setSingleShot(true);
    stop.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stop, &QTimer::timeout, [] {
        std::printf("stopped\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    const qint64 due = monotonicNs() + stopAfterMs * 1'000'000;
    stop.start(int(stopAfterMs));
    edits.start();
    std::printf("due %lld\n", static_cast<long long>(due));
    std::fflush(stdout);
    QEventLoop().exec();
}

TEST(SessionBurstKill, AKillDuringARatingBurstLosesNoDecisionOlderThanTwoAndAHalfSeconds)
{
    QRandomGenerator random(20261210);
    qint64 oldestLostNs = 0;
    qint64 editsChecked = 0;
    for (int first = 0; first < kTrials; first += kTogether) {
        std::vector<std::unique_ptr<Trial>> trials;
        for (int k = 0; k < kTogether; ++k) {
            auto trial = std::make_unique<Trial>();
            ASSERT_TRUE(trial->home.isValid());
            // Long enough for several 2 s windows, at any phase of the edits.
            trial->stopAfterMs = random.bounded(3000, 6000);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TRIAGON_TEST_HOME"), trial->home.path());
            environment.insert(QStringLiteral("TRIAGON_BURST_STOP_MS"), QString::number(trial->stopAfterMs));
            trial->child->setProcessEnvironment(environment);
            trial->child->start(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--gtest_filter=SessionBurstKill.DISABLED_RatingBurst"),
                                 QStringLiteral("--gtest_also_run_disabled_tests")});
            ASSERT_TRUE(trial->child->waitForStarted(10000));
            trials.push_back(std::move(trial));
        }
        for (const auto &trial : trials) {
            QProcess &child = *trial->child;
            while (!trial->output.contains("stopped\n") && child.state() == QProcess::Running) {
                child.waitForReadyRead(1000);
                trial->output += child.readAllStandardOutput();
            }
            ASSERT_TRUE(trial->output.contains("stopped\n")) << trial->output.toStdString() << child.readAllStandardError().toStdString();
            signalChild(child, SIGKILL);
            ASSERT_TRUE(child.waitForFinished(10000));
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

            qint64 due = -1;
            QList<qint64> editTimes;
            QString sessionPath;
            for (const QByteArray &line : trial->output.split('\n')) {
                if (line.startsWith("session "))
                    sessionPath = QString::fromUtf8(line.mid(8));
                const QList<QByteArray> words = line.split(' ');
                if (words.size() == 2 && words[0] == "due")
                    due = words[1].toLongLong();
                if (words.size() == 3 && words[0] == "edit") {
                    EXPECT_EQ(words[1].toLongLong(), editTimes.size());
                    editTimes.append(words[2].toLongLong());
                }
            }
            ASSERT_GT(due, 0);

            ASSERT_TRUE(sessionPath.startsWith(trial->home.path())) << sessionPath.toStdString();
            QFile file(sessionPath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QString error;
            const auto saved = ClipStore::decodeSessionFile(file.readAll(), &error);
            ASSERT_TRUE(saved.has_value()) << error.toStdString();
            ASSERT_EQ(saved->clips.size(), kClips);
            for (qsizetype i = 0; i < kClips; ++i) {
                const qint64 rating = saved->clips[i].rating;
                if (i >= editTimes.size()) {
                    EXPECT_EQ(rating, 0) << "clip " << i << " was never rated";
                    continue;
                }
                const qint64 age = due - editTimes[i];
                if (rating == 0)
                    oldestLostNs = std::max(oldestLostNs, age);
                else
                    EXPECT_EQ(rating, ratingOf(i));
                if (age >= kBoundNs) {
                    ++editsChecked;
                    EXPECT_EQ(rating, ratingOf(i))
                        << "trial " << first << ": edit " << i << " made " << age / 1'000'000 << " ms before the stop is not in the file";
                }
            }
        }
    }
    EXPECT_GT(editsChecked, 0);
    RecordProperty("oldest_lost_decision_ms", int(oldestLostNs / 1'000'000));
}
