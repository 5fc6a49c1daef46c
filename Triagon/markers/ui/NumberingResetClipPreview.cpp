/*
 * Shows one clip for a numbering-reset decision: a heading, a 16:9 media area with a poster and a
 * play button, the file name, and the recording date. The poster is requested when the widget is
 * shown, and again after setClip moves to another file. A press of play builds a muted
 * VideoPlayer. stopPlayback tears it down on hide, on destruction, and on a change of file.
 * layoutMedia sizes the player view to the area, masks it to the rounded corners and centres the
 * play button. It runs on each resize and after each poster arrives.
 */
#include "markers/ui/NumberingResetClipPreview.h"

#include "app/SymbolCatalog.h"
#include "app/widgets/ElidedLabel.h"
#include "markers/MarkerDetector.h"
#include "markers/ui/MarkerUiStyle.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/playback/VideoPlayer.h"
#include "media/ui/ScrubPlayerView.h"

#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The 16:9 picture area: black, clipped to rounded corners, holding the
// player view and the play button centred over it.
class MediaArea : public QWidget
{
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return true; }
    // Integer division: a width of 280 gives 157.
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return {280, 158}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        // The radius of 8 matches the mask that layoutMedia puts on the player view.
        painter.fillPath(path, Qt::black);
    }
};

} // namespace

NumberingResetClipPreview::NumberingResetClipPreview(const Clip &clip, const QString &label, ThumbnailGenerator *generator, QWidget *parent)
    : QWidget(parent), m_clip(clip), m_generator(generator)
{
    using namespace MarkerUiStyle;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_heading = MarkerUiStyle::secondaryLabel(label, sizedFont(this, 11, QFont::Medium), this);
    column->addWidget(m_heading);

    m_mediaArea = new MediaArea(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets the layout ask heightForWidth, so the area keeps its 16:9 shape as its width changes.
    policy.setHeightForWidth(true);
    m_mediaArea->setSizePolicy(policy);
    // The view and the button are children of the area without a layout; layoutMedia places them.
    m_media = new ScrubPlayerView(m_mediaArea);
    m_playButton = new QToolButton(m_mediaArea);
    m_playButton->setAutoRaise(true);
    m_playButton->setIcon(SymbolCatalog::coloredIcon(QStringLiteral("play.fill/marker"), Qt::white, 16));
    m_playButton->setIconSize(QSize(16, 16));
    m_playButton->setFixedSize(40, 40);
    m_playButton->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0, 0, 0, 115); border: none; border-radius: 20px; }"));
    m_playButton->setCursor(Qt::PointingHandCursor);
    connect(m_playButton, &QToolButton::clicked, this, &NumberingResetClipPreview::startPlayback);
    column->addWidget(m_mediaArea);

    m_name = new ElidedLabel(Qt::ElideMiddle, this);
    m_name->setFont(sizedFont(this, 12, QFont::Medium));
    column->addWidget(m_name);
    m_date = MarkerUiStyle::secondaryLabel(QString(), sizedFont(this, 10), this);
    column->addWidget(m_date);
    // Fills in only the texts. The poster waits for showEvent.
    showClip();
}

NumberingResetClipPreview::~NumberingResetClipPreview()
{
    stopPlayback();
}

QString NumberingResetClipPreview::dateText(const QDateTime &date)
{
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
           + locale.toString(local.time(), QLocale::ShortFormat);
}

void NumberingResetClipPreview::setClip(const Clip &clip)
{
    // Compared before m_clip is replaced. For the same file, only the texts are refreshed, and
    // playback and the poster stay.
    const bool otherFile = clip.url != m_clip.url;
    m_clip = clip;
    showClip();
    if (otherFile) {
        stopPlayback();
        m_poster = QImage();
        m_media->setPosterImage(QImage());
        // Cleared so that loadPoster does not skip the new path. A hidden preview loads it later
        // in showEvent.
        m_posterPath.clear();
        if (isVisible())
            loadPoster();
    }
}

void NumberingResetClipPreview::showClip()
{
    m_name->setText(m_clip.filename);
    m_playButton->setAccessibleName(QStringLiteral("Play ") + m_clip.filename);
    m_playButton->setToolTip(QStringLiteral("Play ") + m_clip.filename);
    const bool dated = m_clip.recordedAt && m_clip.recordedAt->isValid();
    // Without a valid date, the date line is hidden rather than left empty.
    m_date->setVisible(dated);
    m_date->setText(dated ? dateText(*m_clip.recordedAt) : QString());
}

void NumberingResetClipPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadPoster();
}

void NumberingResetClipPreview::hideEvent(QHideEvent *event)
{
    // Stopped before the base handler, so no hidden preview keeps decoding.
    stopPlayback();
    QWidget::hideEvent(event);
}

void NumberingResetClipPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutMedia();
}

void NumberingResetClipPreview::layoutMedia()
{
    const QRect area = m_mediaArea->rect();
    m_media->setGeometry(area);
    // The picture keeps the area's rounded corners.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(area), 8, 8);
    // The rounded rectangle is flattened to a polygon, because a widget mask is a region.
    m_media->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    m_playButton->move(area.center() - QPoint(m_playButton->width() / 2, m_playButton->height() / 2));
}

void NumberingResetClipPreview::loadPoster()
{
    const QString path = m_clip.path();
    // A second show of the same file makes no new request.
    if (!m_generator || path == m_posterPath)
        return;
    m_posterPath = path;
    // The frame the hand-marker scan measures, so usually from the cache.
    m_generator->thumbnail(path, 0.0, MarkerDetector::frameRequestSize, this, [this, path](const QImage &poster) {
        // A poster that arrives after setClip moved to another file is dropped.
        if (path != m_clip.path())
            return;
        m_poster = poster;
        m_media->setPosterImage(poster);
        layoutMedia();
    });
}

void NumberingResetClipPreview::startPlayback()
{
    VideoPlayer::Options options;
    options.muted = true;
    // A fresh player for each press, muted both through its options and by setMuted.
    auto player = std::make_shared<VideoPlayer>(m_clip.path(), options);
    player->setMuted(true);
    m_player = player;
    m_playing = true;
    m_media->setPlayer(player);
    // The button stays hidden until stopPlayback shows it again.
    m_playButton->hide();
    player->play();
}

void NumberingResetClipPreview::stopPlayback()
{
    if (!m_player)
        return;
    m_player->pause();
    // The view lets go of the player before the player is closed.
    m_media->setPlayer(nullptr);
    // Released at once: the decoder and the file go with it.
    m_player->close();
    m_player.reset();
    // Pressing play again makes a fresh player.
    m_playButton->show();
}
