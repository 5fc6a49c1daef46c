/*
 * Tests HandMarkerScan, which measures a list of candidate clips batch by batch and ends with one
 * result per clip, and MarkerDetector::metrics, which measures a single clip. HeldPosters is the
 * poster source: it keeps each frame request pending behind a started QPromise until the test
 * answers it, so the test decides when frames arrive and in what order. ScanRecorder starts a scan
 * and records its progress signals, its result and how many times finished fired. It holds the
 * scan through a QPointer because the scan deletes itself once it has ended.
 */
#include "markers/HandMarkerScan.h"

#include "Printers.h"

#include <QPointer>
#include <QPromise>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace {

using Metrics = MarkerDetector::Metrics;

// A poster source whose answers the test gives by hand.
class HeldPosters
{
public:
    // Each call of the returned function records the request and returns the future of a started
    // promise, so the caller waits until answer() is called with that request's index. The lambda
    // captures this, so the HeldPosters must outlive every request made through it.
    MarkerDetector::PosterSource source()
    {
        return [this](const QString &path, double seconds, QSize size) {
            auto promise = std::make_shared<QPromise<QImage>>();
            promise->start();
            requests.append(Request{path, seconds, size, promise});
            return promise->future();
        };
    }
    // Answers may come in any order; one test answers last to first to show that results still
    // keep candidate order.
    void answer(qsizetype i, const QImage &image)
    {
        requests[i].promise->addResult(image);
        requests[i].promise->finish();
    }
    struct Request
    {
        QString path;
        double seconds;
        QSize size;
        // QPromise cannot be copied and QList needs copyable elements, so the promise is held
        // through a shared pointer.
        std::shared_ptr<QPromise<QImage>> promise;
    };
    QList<Request> requests;
};

QImage filled(QColor color)
{
    // 480×270 is the poster size the scan asks for. A single colour over the whole frame makes the
    // dark fraction exactly 1 for black and 0 for the mid grey used below.
    QImage image(480, 270, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

Clip clipNamed(const QString &name, double duration)
{
    Clip clip;
    // Each clip gets a new id, because results are matched to candidates by id and the cached
    // callback looks metrics up by id.
    clip.id = QUuid::createUuid();
    clip.url = QUrl::fromLocalFile(QStringLiteral("/shoot/") + name);
    clip.filename = name;
    clip.duration = duration;
    return clip;
}

QList<Clip> clips(int count, double duration)
{
    QList<Clip> result;
    for (int i = 1; i <= count; ++i)
        result.append(clipNamed(QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0')), duration));
    return result;
}

// Runs a scan and records what it reports.
struct ScanRecorder
{
    // The scan is created with new and never deleted here. Both signals are connected before
    // start(), so no signal the start emits can be missed, including the immediate end of an empty
    // run.
    explicit ScanRecorder(HandMarkerScan::Inputs inputs) : scan(new HandMarkerScan(std::move(inputs)))
    {
        QObject::connect(scan, &HandMarkerScan::progress, [this](qsizetype done, const QString &name) { progress.append({done, name}); });
        QObject::connect(scan, &HandMarkerScan::finished, [this](const std::optional<HandMarkerScan::Result> &r) {
            result = r;
            ++finishCount;
        });
        scan->start();
    }
    // qWaitFor runs the event loop, which the scan needs in order to receive its frames and send
    // its signals; it returns false when finished has not fired within 20 s.
    bool waitForEnd()
    {
        return QTest::qWaitFor([this] { return finishCount > 0; }, 20000);
    }

    QPointer<HandMarkerScan> scan;
    QList<QPair<qsizetype, QString>> progress;
    std::optional<HandMarkerScan::Result> result;
    // A count rather than a flag, so that a test can check that finished fires only once, even
    // when frames still arrive after a cancel.
    int finishCount = 0;
};

} // namespace

// With no candidates and no poster source the scan still ends with a result, an empty one, and
// never reports progress.
TEST(HandMarkerScan, AnEmptyRunEndsWithAnEmptyList)
{
    ScanRecorder run(HandMarkerScan::Inputs{});
    ASSERT_TRUE(run.waitForEnd());
    ASSERT_TRUE(run.result);
    EXPECT_TRUE(run.result->isEmpty());
    EXPECT_TRUE(run.progress.isEmpty());
    // It deletes itself once it has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.scan.isNull(); }, 5000));
}

// Progress comes after each batch of eight and carries the count done so far and the name of the
// batch's last clip: 8, 16, then 20 for the short last batch of four. Each result keeps its
// duration but has no frame.
TEST(HandMarkerScan, ReportsProgressAfterEachBatchOfEight)
{
    HeldPosters posters;
    HandMarkerScan::Inputs inputs;
    inputs.candidates = clips(20, 25.0); // too long to sample: no frame asked for
    inputs.posters = posters.source();
    ScanRecorder run(inputs);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_TRUE(posters.requests.isEmpty());
    const QList<QPair<qsizetype, QString>> expected{
        {8, QStringLiteral("C0008.MP4")}, {16, QStringLiteral("C0016.MP4")}, {20, QStringLiteral("C0020.MP4")}};
    EXPECT_EQ(run.progress, expected);
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.result->size(), 20);
    for (qsizetype i = 0; i < 20; ++i) {
        EXPECT_EQ(run.result->at(i).clip.id, inputs.candidates[i].id);
        EXPECT_FALSE(run.result->at(i).metrics.frame);
        EXPECT_EQ(run.result->at(i).metrics.duration, 25.0);
    }
}

// The scan asks for all eight frames of the first batch at once and asks for the ninth and tenth
// only after all eight are answered, and by then one progress report has arrived. A null image
// yields a result without a frame.
TEST(HandMarkerScan, OneBatchAtATimeInCandidateOrder)
{
    HeldPosters posters;
    HandMarkerScan::Inputs inputs;
    inputs.candidates = clips(10, 1.0);
    inputs.posters = posters.source();
    ScanRecorder run(inputs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posters.requests.size() == 8; }, 5000));
    // The frame at the start, at the poster size.
    EXPECT_EQ(posters.requests[0].path, QStringLiteral("/shoot/C0001.MP4"));
    EXPECT_EQ(posters.requests[0].seconds, 0.0);
    EXPECT_EQ(posters.requests[0].size, QSize(480, 270));
    // Answered last to first: black for even positions, grey for odd ones.
    for (qsizetype i = 7; i >= 0; --i)
        posters.answer(i, filled(i % 2 == 0 ? Qt::black : QColor(128, 128, 128)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return posters.requests.size() == 10; }, 5000));
    EXPECT_EQ(run.progress.size(), 1);
    posters.answer(9, QImage()); // no picture
    posters.answer(8, filled(Qt::black));
    ASSERT_TRUE(run.waitForEnd());
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.result->size(), 10);
    for (qsizetype i = 0; i < 8; ++i) {
        EXPECT_EQ(run.result->at(i).clip.id, inputs.candidates[i].id);
        ASSERT_TRUE(run.result->at(i).metrics.frame);
        EXPECT_EQ(run.result->at(i).metrics.frame->darkFraction, i % 2 == 0 ? 1.0 : 0.0) << i;
    }
    EXPECT_TRUE(run.result->at(8).metrics.frame);
    EXPECT_FALSE(run.result->at(9).metrics.frame);
}

// The second clip's metrics come from cached, so only the first and third clips ask for a frame,
// and the second result is the cached value itself.
TEST(HandMarkerScan, KeptMetricsAreNotMeasuredAgain)
{
    HeldPosters posters;
    HandMarkerScan::Inputs inputs;
    inputs.candidates = clips(3, 1.0);
    const Metrics kept{1.0, MarkerDetector::FrameStats{0, 12, 0.5, 0.25, 3}};
    const QUuid keptID = inputs.candidates[1].id;
    inputs.cached = [&](const QUuid &id) -> std::optional<Metrics> {
        if (id == keptID)
            return kept;
        return std::nullopt;
    };
    inputs.posters = posters.source();
    ScanRecorder run(inputs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posters.requests.size() == 2; }, 5000));
    EXPECT_EQ(posters.requests[0].path, QStringLiteral("/shoot/C0001.MP4"));
    EXPECT_EQ(posters.requests[1].path, QStringLiteral("/shoot/C0003.MP4"));
    posters.answer(0, filled(Qt::black));
    posters.answer(1, filled(Qt::black));
    ASSERT_TRUE(run.waitForEnd());
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->at(1).metrics, kept);
}

// The scan is cancelled while the second batch waits, after one progress report. finished fires
// once with no result; the frames answered later must not cause a second finished or more
// progress, and the scan still deletes itself.
TEST(HandMarkerScan, CancellingMidRunEndsWithNothing)
{
    HeldPosters posters;
    HandMarkerScan::Inputs inputs;
    inputs.candidates = clips(12, 1.0);
    inputs.posters = posters.source();
    ScanRecorder run(inputs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posters.requests.size() == 8; }, 5000));
    for (qsizetype i = 0; i < 8; ++i)
        posters.answer(i, filled(Qt::black));
    ASSERT_TRUE(QTest::qWaitFor([&] { return posters.requests.size() == 12; }, 5000));
    run.scan->cancel();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_FALSE(run.result);
    // The frames that arrive afterwards change nothing.
    for (qsizetype i = 8; i < 12; ++i)
        posters.answer(i, filled(Qt::black));
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.scan.isNull(); }, 5000));
    // A short extra wait lets any late signal arrive before the counts are read.
    QTest::qWait(50);
    EXPECT_EQ(run.finishCount, 1);
    EXPECT_EQ(run.progress.size(), 1);
}

// isCurrent turns false while the first batch is still out. When that batch completes, the scan
// ends with no result, sends no progress for it and never asks for the ninth clip's frame.
TEST(HandMarkerScan, AStaleRunEndsWithNothingAtItsNextCheckpoint)
{
    HeldPosters posters;
    bool current = true;
    HandMarkerScan::Inputs inputs;
    inputs.candidates = clips(9, 1.0);
    inputs.posters = posters.source();
    inputs.isCurrent = [&current] { return current; };
    ScanRecorder run(inputs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posters.requests.size() == 8; }, 5000));
    current = false;
    for (qsizetype i = 0; i < 8; ++i)
        posters.answer(i, filled(Qt::black));
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_FALSE(run.result);
    EXPECT_TRUE(run.progress.isEmpty());
    EXPECT_EQ(posters.requests.size(), 8);
}

namespace {

// One clip measured: `meanwhile` runs once it was asked for (to answer its
// poster); the metrics handed back, none when they never come.
std::optional<Metrics> measure(const Clip &clip, const MarkerDetector::PosterSource &source, MarkerDetector::CancelFlag flag = {},
                               const std::function<void()> &meanwhile = {})
{
    // The receiver is handed to metrics alongside the callback and lives only through this call,
    // so the result has to be waited for here, before returning.
    QObject receiver;
    std::optional<Metrics> result;
    MarkerDetector::metrics(clip, source, std::move(flag), &receiver, [&](const Metrics &metrics) { result = metrics; });
    // meanwhile runs after the frame was asked for but before the event loop runs again, so it can
    // answer the pending request or raise the flag first.
    if (meanwhile)
        meanwhile();
    // nullopt when the callback did not come within 5 s.
    return QTest::qWaitFor([&] { return result.has_value(); }, 5000) ? result : std::nullopt;
}

} // namespace

// A frame is asked for only when the length is above 0 and at most 10 s: 10.0 and 0.04 are
// sampled, while 10.01, 0, negatives, NaN and infinity are not. Every length still gets metrics,
// just without a frame when none was asked for.
TEST(MarkerMetrics, OnlyClipsUpToTenSecondsAreSampled)
{
    HeldPosters posters;
    // Tells whether a frame was asked for by comparing the number of requests before and after,
    // and answers a new request at once with black so that the measurement can end.
    const auto sampled = [&](double duration) {
        const qsizetype before = posters.requests.size();
        bool asked = false;
        const std::optional<Metrics> metrics = measure(clipNamed(QStringLiteral("a.mov"), duration), posters.source(), {}, [&] {
            asked = posters.requests.size() > before;
            if (asked)
                posters.answer(posters.requests.size() - 1, filled(Qt::black));
        });
        EXPECT_TRUE(metrics) << duration;
        EXPECT_EQ(metrics && metrics->frame.has_value(), asked) << duration;
        return asked;
    };
    EXPECT_TRUE(sampled(10.0));
    EXPECT_TRUE(sampled(0.04));
    EXPECT_FALSE(sampled(10.01));
    EXPECT_FALSE(sampled(0.0));
    EXPECT_FALSE(sampled(-1.0));
    EXPECT_FALSE(sampled(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(sampled(std::numeric_limits<double>::infinity()));
}

// A flag that is already set means no request at all. Set while the request is pending, it makes
// the answer be ignored, and the metrics keep only the duration. A future the source cancels also
// gives metrics without a frame, not a missing result.
TEST(MarkerMetrics, CancellingBeforeOrDuringTheRequestGivesNoFrame)
{
    HeldPosters posters;
    // The flag is shared with the measurement, so a store made here is seen while the request is
    // still pending.
    auto flag = std::make_shared<std::atomic_bool>(true);
    const std::optional<Metrics> before = measure(clipNamed(QStringLiteral("a.mov"), 1.0), posters.source(), flag);
    EXPECT_TRUE(posters.requests.isEmpty());
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->frame);

    flag->store(false);
    const std::optional<Metrics> during = measure(clipNamed(QStringLiteral("a.mov"), 1.0), posters.source(), flag, [&] {
        ASSERT_EQ(posters.requests.size(), 1);
        // The flag is raised before the answer, so the black image that then arrives must be
        // ignored.
        flag->store(true);
        posters.answer(0, filled(Qt::black));
    });
    ASSERT_TRUE(during);
    EXPECT_FALSE(during->frame);
    EXPECT_EQ(during->duration, 1.0);

    // A source that gives up on the request (shutting down) gives no frame either.
    const std::optional<Metrics> abandoned = measure(clipNamed(QStringLiteral("b.mov"), 1.0), [](const QString &, double, QSize) {
        QPromise<QImage> promise;
        promise.start();
        QFuture<QImage> future = promise.future();
        // The future is cancelled before the promise finishes, so the caller gets a cancelled
        // future that carries no image.
        future.cancel();
        promise.finish();
        return future;
    });
    ASSERT_TRUE(abandoned);
    EXPECT_FALSE(abandoned->frame);
}
