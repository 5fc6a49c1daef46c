// The full player on a disk that does not answer or is pulled out: the
// window's thread makes no call on the clip's file, opening and closing
// never wait for the disk, a read that waits shows as waiting (not as
// playing), and a file or disk that is gone stops the player with an alert
// naming the file and takes the clip offline.
#include "media/base/DetachedThreads.h"
#include "media/container/MediaProbe.h"
#include "media/playback/ShuttleController.h"
#include "media/playback/VideoPlayer.h"
#include "media/ui/PlayerView.h"
#include "support/StallingDisk.h"
#include "support/TestMedia.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

constexpr int guardMs = StallingDisk::guardMs;

struct DiskPlayer
{
    QTemporaryDir dir;
    QString path = TestMedia::copyTo(QStringLiteral("pattern_1080p30.mp4"), dir.path());
    StallingDisk disk{dir.path()};
    int closes = 0;
    int lost = 0;
    std::unique_ptr<PlayerView> view;

    void open(const QString &file)
    {
        Clip clip;
        clip.id = QUuid::createUuid();
        clip.filename = QFileInfo(file).fileName();
        clip.url = QUrl::fromLocalFile(file);
        clip.duration = 4;
        clip.frameRate = 30;
        PlayerView::Actions actions;
        actions.onClose = [this] { ++closes; };
        actions.onFileLost = [this] { ++lost; };
        view = std::make_unique<PlayerView>(clip, QStringList{}, std::move(actions), QColor(249, 115, 22));
        view->resize(900, view->heightForWidth(900));
        view->show();
    }
    ~DiskPlayer()
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        disk.answer();
        DetachedThreads::waitUntilNone(guardMs);
    }
    void press(Qt::Key key, const QString &text)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    QMessageBox *alert() const { return view->findChild<QMessageBox *>(QStringLiteral("fileLostAlert")); }
};

} // namespace

TEST(PlayerViewDisk, OpeningAndClosingWhileTheDiskDoesNotAnswerNeverHoldTheWindow)
{
    ShuttleController::carriedSpeedIndex.reset();
    DiskPlayer f;
    f.disk.stall();
    f.open(f.path);
    // The player is there at once; its file's look-up waits off the window's thread.
    ASSERT_NE(f.view->player(), nullptr);
    ASSERT_TRUE(f.disk.waitForStalledCall());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->shuttleStateText() == QStringLiteral("Waiting for the disk"); }, guardMs));
    EXPECT_TRUE(f.view->waitingNotice()->isVisible());
    // Asked to play, it still says what it does: it waits.
    f.press(Qt::Key_L, QStringLiteral("l"));
    EXPECT_EQ(f.view->shuttleStateText(), QStringLiteral("Waiting for the disk"));
    // Closed while the look-up is held: the window goes on at once.
    f.view->closeClip();
    EXPECT_GT(f.disk.stalledCalls(), 0);
    EXPECT_FALSE(f.view->waitingNotice()->isVisible());
    EXPECT_FALSE(f.disk.guardReleased()) << "the window waited for the disk";

    // Opened again once the disk answers: the notice goes, the picture comes.
    f.disk.answer();
    f.view.reset();
    f.open(f.path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->player() && f.view->player()->isReadyForDisplay(); }, guardMs));
    EXPECT_FALSE(f.view->waitingNotice()->isVisible());
    EXPECT_EQ(f.view->shuttleStateText(), QStringLiteral("Paused"));
    EXPECT_EQ(f.disk.callsOnWindowThread(), 0) << "the window's thread called on the clip's file";
    EXPECT_EQ(f.lost, 0);
}

TEST(PlayerViewDisk, AFileOrDiskThatIsGoneStopsThePlayerWithAnAlertAndTakesTheClipOffline)
{
    ShuttleController::carriedSpeedIndex.reset();
    // Pulled out while the clip is open: a click on the timeline far from
    // the picture on show stops there, names the file and says why.
    {
        DiskPlayer f;
        f.open(f.path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->player() && f.view->player()->isReadyForDisplay(); }, guardMs));
        const QString shownTime = f.view->currentTimeText();
        f.disk.fail(ENOTCONN);
        f.view->dragTimeline(0.9);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.alert() != nullptr; }, guardMs));
        EXPECT_EQ(f.lost, 1);
        EXPECT_EQ(f.closes, 0);
        EXPECT_TRUE(f.alert()->isVisible());
        EXPECT_TRUE(f.alert()->text().contains(QStringLiteral("pattern_1080p30.mp4")));
        EXPECT_TRUE(f.alert()->informativeText().contains(QStringLiteral("Its disk was disconnected or stopped working")));
        EXPECT_EQ(f.view->shuttleStateText(), QStringLiteral("Offline"));
        EXPECT_EQ(f.view->currentTimeText(), shownTime) << "the time is the picture's, not the click's";
        f.alert()->close();
    }
    // Gone before it opens: back to the grid without a word, offline.
    {
        DiskPlayer f;
        f.disk.fail(ENOENT);
        f.open(f.path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.closes > 0; }, guardMs));
        QCoreApplication::processEvents();
        EXPECT_EQ(f.closes, 1);
        EXPECT_EQ(f.lost, 1);
        EXPECT_EQ(f.alert(), nullptr);
        EXPECT_EQ(f.view->player(), nullptr);
    }
}
