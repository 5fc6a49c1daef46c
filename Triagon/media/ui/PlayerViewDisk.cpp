// The full player and the clip's disk: waiting for a read that does not
// answer, and a file or disk that is gone.
#include "media/ui/PlayerView.h"

#include "app/widgets/SheetPresenter.h"
#include "media/playback/ShuttleController.h"
#include "media/playback/VideoPlayer.h"
#include "media/ui/ScrubPlayerView.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>

void PlayerView::refreshWaiting()
{
    const bool waiting = m_player && m_player->isWaitingForDisk();
    m_waitingNotice->setVisible(waiting);
    if (waiting) {
        m_waitingNotice->raise();
        placeWaitingNotice();
    }
    refreshShuttleState();
}

void PlayerView::placeWaitingNotice()
{
    m_waitingNotice->adjustSize();
    QRect box(QPoint(), m_waitingNotice->sizeHint());
    box.moveCenter(m_video->rect().center());
    m_waitingNotice->setGeometry(box);
}

void PlayerView::onFileLost(int error)
{
    const bool beforeOpening = !m_player->hasOpened();
    // Stopped where the picture stands, and told so.
    m_shuttle->shuttleStop();
    m_shuttle->setCurrentTime(m_player->currentFrameTime());
    refreshWaiting();
    refreshTime();
    if (m_actions.onFileLost)
        m_actions.onFileLost();
    if (beforeOpening && error == ENOENT) {
        // Offline, moved or deleted since: back to the grid, silently, with
        // no player left. A speed carried to this clip goes with it, so that
        // it never starts another. Later, so that neither the player nor the
        // view is deleted from within the player's signal.
        ShuttleController::carriedSpeedIndex.reset();
        QTimer::singleShot(0, this, [this] {
            closeClip();
            if (m_actions.onClose)
                m_actions.onClose();
        });
        return;
    }
    const QString name = QFileInfo(m_clip.url.toLocalFile()).fileName();
    const QString why = error == ENOENT ? QStringLiteral("The file was moved or deleted")
                                        : QStringLiteral("Its disk was disconnected or stopped working");
    SheetPresenter::Alert alert{
        .objectName = QStringLiteral("fileLostAlert"),
        .icon = SheetPresenter::Alert::Icon::warning,
        .title = QStringLiteral("Clip Went Offline"),
        .text = QStringLiteral("“%1” can no longer be read.").arg(name),
        .textFormat = Qt::PlainText,
        .informativeText = QStringLiteral("%1 (%2). The clip keeps its rating and tags: reconnect the drive and check again, "
                                          "or locate the file, in Locate Offline Files.")
                               .arg(why, QString::fromLocal8Bit(std::strerror(error)))};
    QPointer<PlayerView> self(this);
    SheetPresenter::showAlert(alert, this, [self] {
        if (self)
            self->setFocus(Qt::OtherFocusReason);
    });
}
