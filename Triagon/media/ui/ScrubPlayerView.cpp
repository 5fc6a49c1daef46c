/*
 * Paints a video player's current frame on black, scaled to fit and centred, with a poster image
 * drawn over it until the player says it is ready for display. Attaching a player connects its new
 * frames to repaints and gives it the widget's size in device pixels as the target size. Replacing
 * or dropping the player disconnects the old connections, and dropping it brings the poster back.
 * Each distinct poster image is converted to a pixmap once and reused at every paint.
 */
#include "media/ui/ScrubPlayerView.h"

#include "media/playback/VideoPlayer.h"

#include <QPainter>
#include <QResizeEvent>

namespace {
// Scales the content to fit the bounds, keeping its aspect ratio, and centres it. For example,
// 1920×1080 in 800×600 gives 800×450 at y 75. Empty content gives an empty rectangle, so nothing
// is drawn.
QRectF fitted(QSizeF content, const QRectF &bounds)
{
    if (content.isEmpty())
        return {};
    content.scale(bounds.size(), Qt::KeepAspectRatio);
    return QRectF(bounds.center() - QPointF(content.width() / 2, content.height() / 2), content);
}
} // namespace

ScrubPlayerView::ScrubPlayerView(QWidget *parent) : QWidget(parent)
{
    // The opaque attribute holds because paintEvent fills the whole rectangle with black on every
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

ScrubPlayerView::~ScrubPlayerView()
{
    disconnect(m_frameConnection);
    disconnect(m_readyConnection);
}

void ScrubPlayerView::setPlayer(std::shared_ptr<VideoPlayer> player)
{
    if (player == m_player)
        return;
    disconnect(m_frameConnection);
    disconnect(m_readyConnection);
    // Only removing a player brings the poster back; swapping in another player leaves the
    // poster's visibility as it was.
    if (!player && m_player)
        setPosterVisible(true);
    m_player = std::move(player);
    if (m_player) {
        m_frameConnection = connect(m_player.get(), &VideoPlayer::frameReady, this, qOverload<>(&QWidget::update));
        m_readyConnection = connect(m_player.get(), &VideoPlayer::readyForDisplayChanged, this, [this](bool ready) {
            if (ready)
                setPosterVisible(false);
        });
        // A player that is already ready will not signal the change, so the poster is hidden here.
        if (m_player->isReadyForDisplay())
            setPosterVisible(false);
        updateTargetSize();
    }
    update();
}

void ScrubPlayerView::setPosterImage(const QImage &poster)
{
    if (!poster.isNull()) {
        // An image with the same cache key as the current poster skips the conversion and the
        // repaint.
        if (poster.cacheKey() == m_posterKey && !m_posterSource.isNull())
            return;
        m_posterSource = poster;
        m_posterKey = poster.cacheKey();
        // Converted once per image, not at every paint.
        m_poster = QPixmap::fromImage(poster);
        ++m_posterConversions;
    } else {
        if (m_posterSource.isNull())
            return;
        m_posterSource = QImage();
        m_posterKey = 0;
        m_poster = QPixmap();
    }
    update();
}

void ScrubPlayerView::setPosterVisible(bool visible)
{
    if (m_posterVisible == visible)
        return;
    m_posterVisible = visible;
    update();
}

void ScrubPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTargetSize();
}

void ScrubPlayerView::updateTargetSize()
{
    // For example, 400×300 at a device pixel ratio of 2 asks the player for 800×600. An empty size
    // is not passed on.
    if (m_player && !size().isEmpty())
        m_player->setTargetSize(size() * devicePixelRatioF());
}

void ScrubPlayerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_player) {
        const QImage frame = m_player->currentFrame();
        if (!frame.isNull()) {
            // When the player reports a display size, the aspect comes from it; otherwise it comes
            // from the frame's own size.
            const QSizeF shown = m_player->displaySize().isEmpty() ? QSizeF(frame.size()) : QSizeF(m_player->displaySize());
            painter.drawImage(fitted(shown, rect()), frame);
        }
    }
    if (m_posterVisible && !m_poster.isNull())
        painter.drawPixmap(fitted(m_poster.deviceIndependentSize(), rect()), m_poster, QRectF(m_poster.rect()));
}
