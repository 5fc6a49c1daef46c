// Quitting, by the window or by SIGTERM / SIGINT, saves the session first and
// then ends the process within a bounded time, whatever media work is still
// stuck on a file: a session with clips that are pipes, work that never ends,
// a GUI thread that no longer answers.
#include "support/SignalChild.h"
#include "AppTestSupport.h"
#include "app/ui/ProcessEnd.h"
#include "app/ui/QuitWatchdog.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/AppCommands.h"
#include "app/ui/MainWindow.h"
#include "app/ui/TriagonApp.h"
#include "app/widgets/RenameTextField.h"
#include "app/widgets/SheetPresenter.h"
#include "grid/ClipGridView.h"
#include "grid/ClipThumbnailView.h"
#include "media/ui/PlayerView.h"
#include "organize/ui/ExportView.h"
#include "settings/TourManager.h"
#include "window/ContentView.h"
#include "window/GridAreaView.h"
#include "window/WindowSheets.h"
#include "audiotriage/LoudnessQueue.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/sound/WaveformCache.h"
#include "support/StallingDisk.h"
#include "support/TestFifo.h"
#include "support/TestMedia.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

// Generous: only there so that a process that never ends fails the test
// instead of hanging it.
constexpr int guardMs = 60000;

// Media work that never ends: a thread waiting in the open of a pipe that
// nobody writes, joined when its owner is destroyed (as the engines join
// theirs), like a decode stuck on a network mount that hangs.
class StuckWork : public QObject
{
public:
    StuckWork(const QByteArray &pipe, QObject *parent) : QObject(parent)
    {
        m_thread = std::thread([pipe] {
            const int fd = ::open(pipe.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~StuckWork() override { m_thread.join(); }

private:
    std::thread m_thread;
};

bool readUntil(QProcess &process, QByteArray &seen, const QByteArray &text, bool standardError = false)
{
    return QTest::qWaitFor(
               [&] {
                   seen += standardError ? process.readAllStandardError() : process.readAllStandardOutput();
                   return seen.contains(text) || process.state() == QProcess::NotRunning;
               },
               guardMs)
           && seen.contains(text);
}

QJsonObject savedSession(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Ends a child that is still running when the test gives up on it.
struct ChildReaper
{
    QProcess &process;
    ~ChildReaper()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(guardMs);
        }
    }
};

} // namespace

// Run only as the child of the tests below (TRIAGON_QUIT_CHILD names the
// pipe and the way the application gets stuck): the real application with
// one clip, which it rates once the session is restored; then the quit the
// parent asks for by a signal.
TEST(QuitChild, DISABLED_RateThenWaitForTheSignal)
{
    const QByteArray pipe = qgetenv("TRIAGON_QUIT_CHILD");
    const QByteArray stuck = qgetenv("TRIAGON_QUIT_STUCK");
    ASSERT_FALSE(pipe.isEmpty());
    QuitWatchdog::install();
    // The clip's disk stops answering before the launch.
    std::optional<StallingDisk> disk;
    if (stuck == "disk") {
        disk.emplace(QFileInfo(pipe).absolutePath());
        disk->stall();
    }
    {
        TriagonApp app;
        QObject::connect(&app, &TriagonApp::launchFinished, &app, [&] {
            ClipStore &store = app.store();
            ASSERT_EQ(store.clips().size(), 1);
            const Clip clip = store.clips().first();
            store.setRating(3, clip.id);
            if (stuck == "teardown")
                new StuckWork(pipe, &store);
            if (disk) {
                // A poster for the screen, the sound peaks and the loudness
                // of the clip, and its recording date (never read): the disk
                // holds each one's read, and the restore's check of the file.
                store.thumbnailGenerator()->thumbnail(clip.path(), 1.0, QSize(320, 180));
                store.waveformCache()->peaks(clip.path(), nullptr, {});
                LoudnessQueue::of(store).measure(clip.id, clip.path());
                store.probeRecordingDates();
                ASSERT_TRUE(QTest::qWaitFor([&] { return disk->stalledCalls() >= 5; }, guardMs));
            }
            std::printf("rated\n");
            std::fflush(stdout);
            if (stuck == "gui") {
                // The GUI thread itself blocks for good.
                QTimer::singleShot(0, &app, [pipe] {
                    const int fd = ::open(pipe.constData(), O_RDONLY | O_CLOEXEC);
                    if (fd >= 0)
                        ::close(fd);
                });
            }
        });
        app.start();
        app.exec();
    }
    if (disk) {
        std::printf("files of the disk called on the window's thread: %d\n", disk->callsOnWindowThread());
        std::fflush(stdout);
        // Ends the process at once: the readers are still held.
        ProcessEnd::afterApplication(0);
    }
    ADD_FAILURE() << "the stuck work ended by itself";
}

class QuitChildProcess : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        pipe = folder.filePath(QStringLiteral("stuck.mp4"));
        ASSERT_TRUE(fifo.make(pipe));
        ASSERT_TRUE(plantSession({plantedClip(folder.filePath(QStringLiteral("A001.mov")))}, {QStringLiteral("Dunk")},
                                 QStringLiteral("By Tag"), 3));
    }

    void start(const QString &stuck)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TRIAGON_TEST_HOME"), qEnvironmentVariable("HOME"));
        environment.insert(QStringLiteral("TRIAGON_QUIT_CHILD"), pipe);
        environment.insert(QStringLiteral("TRIAGON_QUIT_STUCK"), stuck);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=QuitChild.DISABLED_RateThenWaitForTheSignal"),
                                                              QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForStarted(guardMs));
    }

    // Once the child rated its clip, the signal; then the child's end.
    void quitOnceRated(QByteArray &output)
    {
        ASSERT_TRUE(readUntil(child, output, "rated\n")) << output.toStdString() << child.readAllStandardError().toStdString();
        signalChild(child, GetParam());
        ASSERT_TRUE(child.waitForFinished(guardMs)) << "the process did not end";
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        output += child.readAllStandardOutput();
    }

    static void expectRatingSaved()
    {
        const QJsonArray clips = savedSession(ClipStore::sessionFilePath()).value(QStringLiteral("clips")).toArray();
        ASSERT_EQ(clips.size(), 1);
        EXPECT_EQ(clips[0].toObject().value(QStringLiteral("rating")).toInt(), 3);
    }

    QTemporaryDir folder;
    TestFifo fifo;
    QString pipe;
    QProcess child;
    ChildReaper reaper{child};
};

TEST_P(QuitChildProcess, ASignalSavesTheSessionAndEndsTheProcessThoughMediaWorkIsStuck)
{
    start(QStringLiteral("teardown"));
    QByteArray output;
    ASSERT_NO_FATAL_FAILURE(quitOnceRated(output));
    EXPECT_EQ(child.exitCode(), 0);
    const QByteArray errors = child.readAllStandardError();
    EXPECT_TRUE(errors.contains("Work still running did not end within 2 s of quitting; ending now")) << errors.toStdString();
    expectRatingSaved();
}

TEST_P(QuitChildProcess, ASignalEndsTheProcessWhenTheGuiThreadIsStuck)
{
    start(QStringLiteral("gui"));
    QByteArray output;
    ASSERT_NO_FATAL_FAILURE(quitOnceRated(output));
    EXPECT_EQ(child.exitCode(), 128 + GetParam());
    const QByteArray errors = child.readAllStandardError();
    EXPECT_TRUE(errors.contains("The application did not respond to the request to quit within 2 s; ending now")) << errors.toStdString();
}

// Readers that a disk holds (a poster's read, the peaks and the loudness;
// the importer's check of the file and read of its recording
// date) are let go at the quit: the process ends within moments of
// saving, without the watchdog, and the window's thread never called on
// the clip's file, not even to close it.
TEST_P(QuitChildProcess, ASignalEndsTheProcessAtOnceWhenADiskHoldsReads)
{
    const QString path = TestMedia::copyTo(QStringLiteral("pattern_1080p30.mp4"), folder.filePath(QStringLiteral("disk")));
    ASSERT_TRUE(plantSession({plantedClip(path)}, {QStringLiteral("Dunk")}, QStringLiteral("By Tag"), 3));
    pipe = path;
    start(QStringLiteral("disk"));
    QByteArray output;
    ASSERT_NO_FATAL_FAILURE(quitOnceRated(output));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(output.contains("files of the disk called on the window's thread: 0\n")) << output.toStdString();
    const QByteArray errors = child.readAllStandardError();
    EXPECT_FALSE(errors.contains("did not end within 2 s")) << errors.toStdString();
    expectRatingSaved();
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitChildProcess, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int> &info) { return info.param == SIGTERM ? "Term" : "Int"; });

// The real program on a session whose first clips are pipes: their posters
// are refused (each logged once) and the others made, and SIGTERM ends the
// program in order, with the session saved.
TEST(QuitProgram, ASessionWithPipesQuitsOnSigtermWithTheSessionSaved)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const char *sub : {"home", "data", "config", "cache", "media"})
        ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromLatin1(sub)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    const QString sessionFolder = home.filePath(QStringLiteral("data/Triagon"));
    ASSERT_TRUE(QDir().mkpath(sessionFolder));

    const QString media = home.filePath(QStringLiteral("media"));
    TestFifo fifo;
    QList<Clip> clips;
    for (int i = 0; i < 6; ++i) {
        const QString path = media + QStringLiteral("/A00%1.mp4").arg(i);
        ASSERT_TRUE(fifo.make(path));
        clips << plantedClip(path, 2);
    }
    for (int i = 0; i < 3; ++i)
        clips << plantedClip(TestMedia::copyTo(QStringLiteral("clip.mkv"), media, QStringLiteral("B00%1.mkv").arg(i)), 4);
    for (Clip &clip : clips)
        clip.recordingDateChecked = true;
    ClipStore::SessionData data;
    data.clips = clips;
    data.availableTags = {QStringLiteral("Dunk")};
    data.folderOrganization = QStringLiteral("By Tag");
    data.gridColumns = 3;
    QFile file(sessionFolder + QStringLiteral("/session.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QJsonObject planted = data.toJson();
    planted.insert(QStringLiteral("savedAt"), 0); // 2001: any save writes a later time
    file.write(QJsonDocument(planted).toJson(QJsonDocument::Compact));
    file.close();

    QProcess program;
    ChildReaper reaper{program};
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(TRIAGON_APP_BINARY), QStringList());
    ASSERT_TRUE(program.waitForStarted(guardMs));
    // The cards of the pipes asked for their posters: each pipe is refused once.
    QByteArray errors;
    const QByteArray refused = QStringLiteral("Not reading media from %1/A000.mp4: it is a pipe, not a regular file").arg(media).toUtf8();
    ASSERT_TRUE(readUntil(program, errors, refused, true)) << errors.toStdString();

    program.terminate(); // SIGTERM
    ASSERT_TRUE(program.waitForFinished(guardMs)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    errors += program.readAllStandardError();
    EXPECT_EQ(errors.count(refused), 1) << errors.toStdString();
    const QJsonObject saved = savedSession(sessionFolder + QStringLiteral("/session.json"));
    EXPECT_GT(saved.value(QStringLiteral("savedAt")).toDouble(), 0) << "the session was not saved at the quit";
    const QJsonArray savedClips = saved.value(QStringLiteral("clips")).toArray();
    ASSERT_EQ(savedClips.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(savedClips[i].toObject().value(QStringLiteral("rating")).toInt(), i < 6 ? 2 : 4);
}

namespace {

// The window that has the keys once it is up: a sheet, an alert or a window
// of its own, never the main window.
QWidget *coveringWindow(TriagonApp &app)
{
    QWidget *active = QApplication::activeWindow();
    return active && active != app.mainWindow() ? active : nullptr;
}

// Organizes the first clip into `destination` and waits for the result
// ("Clips Organized").
void organizeFirstClip(TriagonApp &app, const QString &destination)
{
    ContentView *view = app.mainWindow()->contentView();
    app.store().setSelectedClipIDs({app.store().clips().first().id});
    view->setShowCommit(true);
    auto *sheet = SheetPresenter::presented<ExportView>(view);
    ASSERT_NE(sheet, nullptr);
    sheet->setScope(ExportScope::selected);
    sheet->setExportURL(QUrl::fromLocalFile(destination));
    // Once the disks answered about the destination.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->canOrganize(); }, guardMs));
    sheet->startOrganize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->body() == ExportView::Body::result && !app.store().isExporting(); }, guardMs));
}

// Starts the application on its planted session, past the tour, with its
// window up and active.
void startWithWindowUp(TriagonApp &app)
{
    TourManager::shared().markCompleted(TourManager::onboardingTourID());
    QSignalSpy launched(&app, &TriagonApp::launchFinished);
    app.start();
    ASSERT_TRUE(launched.wait(guardMs));
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.mainWindow()));
}

// Ctrl+Q on the window `target` gives once the application runs; the clips
// of the session saved by the quit that follows.
QJsonArray clipsSavedByCtrlQ(const std::function<QWindow *()> &target)
{
    QTimer::singleShot(0, qApp, [&] { QTest::keyClick(target(), Qt::Key_Q, Qt::ControlModifier); });
    // Only there so that a key that does nothing fails the test instead of
    // hanging it; it ends with this round.
    QObject round;
    QTimer::singleShot(guardMs, &round, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(runApplicationUntilQuit(), 0) << "Ctrl+Q did not quit";
    return savedSession(ClipStore::sessionFilePath()).value(QStringLiteral("clips")).toArray();
}

} // namespace

// Ctrl+Q quits from whatever lies over the main window, as from the window:
// the session is saved first (a rating made a moment before, whose save was
// still waiting, is in the file). The organize result used to keep the
// application: its sheet refuses to close, and the quit stopped there.
TEST(QuitKey, CtrlQQuitsFromEverySheetAlertAndWindowAndSavesTheSessionFirst)
{
    const QList<QPair<const char *, std::function<void(TriagonApp &, const QString &)>>> covers{
        {"Clips Organized", [](TriagonApp &a, const QString &folder) { organizeFirstClip(a, folder + QStringLiteral("/Out")); }},
        {"Organize Clips form", [](TriagonApp &a, const QString &) { a.mainWindow()->contentView()->setShowCommit(true); }},
        {"Keyboard Shortcuts", [](TriagonApp &a, const QString &) { a.mainWindow()->contentView()->setShowKeyboardShortcuts(true); }},
        {"Start a new session?", [](TriagonApp &a, const QString &) { a.mainWindow()->contentView()->setShowResetConfirm(true); }},
        {"Items Not Opened",
         [](TriagonApp &a, const QString &) {
             a.mainWindow()->contentView()->sheets()->reportNotOpened({{QStringLiteral("/gone/x.ts")}});
         }},
        {"About Triagon", [](TriagonApp &a, const QString &) { a.mainWindow()->commands()->aboutAction()->trigger(); }},
        {"Settings", [](TriagonApp &a, const QString &) { a.mainWindow()->commands()->settingsAction()->trigger(); }},
    };
    for (const auto &[name, open] : covers) {
        SCOPED_TRACE(name);
        QTemporaryDir footage;
        const QString first = TestMedia::copyTo(QStringLiteral("counter.mp4"), footage.path(), QStringLiteral("A001.mp4"));
        const QString second = TestMedia::copyTo(QStringLiteral("counter.mp4"), footage.path(), QStringLiteral("A002.mp4"));
        ASSERT_TRUE(plantSession({plantedClip(first), plantedClip(second)}, {QStringLiteral("Dunk")}, QStringLiteral("By Rating"), 3));
        TriagonApp app;
        ASSERT_NO_FATAL_FAILURE(startWithWindowUp(app));
        open(app, footage.path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return coveringWindow(app) != nullptr; }, guardMs));
        const QUuid kept = app.store().clips().constLast().id;
        app.store().setRating(5, kept); // its save waits half a second

        const QJsonArray saved = clipsSavedByCtrlQ([&] { return coveringWindow(app)->windowHandle(); });
        ASSERT_FALSE(saved.isEmpty());
        EXPECT_EQ(saved.last().toObject().value(QStringLiteral("id")).toString(), kept.toString(QUuid::WithoutBraces).toUpper());
        EXPECT_EQ(saved.last().toObject().value(QStringLiteral("rating")).toInt(), 5);
    }
}

// A name typed on a card or in the player and not yet committed (no Return,
// no click elsewhere) is committed by Ctrl+Q before the session is saved.
TEST(QuitKey, CtrlQCommitsANameTypedButNotCommitted)
{
    for (const bool inPlayer : {false, true}) {
        SCOPED_TRACE(inPlayer ? "player" : "card");
        QTemporaryDir footage;
        const QString first = TestMedia::copyTo(QStringLiteral("counter.mp4"), footage.path(), QStringLiteral("A001.mp4"));
        ASSERT_TRUE(plantSession({plantedClip(first)}, {QStringLiteral("Dunk")}, QStringLiteral("By Rating"), 3));
        TriagonApp app;
        ASSERT_NO_FATAL_FAILURE(startWithWindowUp(app));
        ClipGridView *grid = app.mainWindow()->contentView()->gridArea()->grid();
        const Clip clip = app.store().clips().first();
        RenameTextField *field = nullptr;
        if (inPlayer) {
            grid->expandClip(clip);
            ASSERT_NE(grid->playerView(), nullptr);
            grid->playerView()->startRename();
            ASSERT_TRUE(QTest::qWaitFor([&] { return (field = grid->playerView()->renameField()) && field->hasFocus(); }, guardMs));
        } else {
            ClipThumbnailView *card = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (card = grid->cardFor(clip.id)) != nullptr; }, guardMs));
            card->startRename();
            ASSERT_TRUE(QTest::qWaitFor([&] { return (field = card->renameField()) && field->hasFocus(); }, guardMs));
        }
        QTest::keyClicks(field, QStringLiteral("Keeper"));

        const QJsonArray saved = clipsSavedByCtrlQ([&] { return app.mainWindow()->windowHandle(); });
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved.first().toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("Keeper.mp4"));
    }
}
