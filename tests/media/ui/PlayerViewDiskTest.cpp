// The full player on a disk that does not answer: the window's thread makes
// no call on the clip's file, opening and closing never wait for the disk,
// and a read that waits shows as waiting (not as playing).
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
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int guardMs = StallingDisk::guardMs;

struct DiskPlayer
{
    QTemporaryDir dir;
    QString path = TestMedia::copyTo(QStringLiteral("pattern_1080p30.mp4"), dir.path());
    StallingDisk disk{dir.path()};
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
    // The disk answers: the notice goes, the picture comes.
    f.disk.answer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->player()->isReadyForDisplay() && !f.view->waitingNotice()->isVisible(); }, guardMs));
    EXPECT_NE(f.view->shuttleStateText(), QStringLiteral("Waiting for the disk"));
    // Stalled again under a click on the timeline, and closed while the read
    // is held: the window goes on at once.
    f.disk.stall();
    f.view->dragTimeline(0.9);
    ASSERT_TRUE(f.disk.waitForStalledCall());
    f.view->closeClip();
    EXPECT_GT(f.disk.stalledCalls(), 0);
    EXPECT_FALSE(f.view->waitingNotice()->isVisible());
    EXPECT_EQ(f.disk.callsOnWindowThread(), 0) << "the window's thread called on the clip's file";
    EXPECT_EQ(f.lost, 0);
}
