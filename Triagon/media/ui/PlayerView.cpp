/*
 * Builds and runs the full player panel for one clip. The constructor lays out the header, the
 * video with its trackpad overlay and waiting notice, the timeline and the controls, then routes
 * the ShuttleController's signals to the refresh methods. Those methods rebuild labels and style
 * sheets from m_clip, m_accent and the palette, and applyPaletteColors reruns them whenever the
 * palette changes. The file opens on first show through openClip and is let go by closeClip, which
 * the destructor also calls. Every control seeks through seekExactly, which clamps the time and
 * moves the shuttle's time before the player's.
 */
#include "media/ui/PlayerView.h"

#include "app/widgets/FocusRing.h"
#include "app/HoverScrub.h"
#include "app/SymbolCatalog.h"
#include "app/TagColor.h"
#include "app/widgets/GridPainting.h"
#include "app/widgets/RenameTextField.h"
#include "app/widgets/Reveal.h"
#include "app/widgets/TagPickerPopup.h"
#include "app/widgets/TagPickerView.h"
#include "app/widgets/WidgetStyle.h"
#include "media/playback/ShuttleController.h"
#include "media/playback/VideoPlayer.h"
#include "media/ui/PlayerTimeline.h"
#include "media/ui/ScrubPlayerView.h"
#include "media/ui/TrackpadScrubOverlay.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace GridPainting;
using WidgetStyle::sizedFont;

namespace {

// The icon and text of one header fact.
QWidget *fact(const QIcon &icon, QLabel *text, QWidget *parent)
{
    // A margin-free row with 3 points of spacing: a 10×10 picture of the icon, then the given
    // label, both inside the returned box.
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    auto *picture = new QLabel(box);
    picture->setPixmap(icon.pixmap(QSize(10, 10)));
    row->addWidget(picture);
    row->addWidget(text);
    return box;
}

} // namespace

QString PlayerView::cssColor(const QColor &c)
{
    // Alpha is written as QColor's integer 0 … 255, so opaque red becomes "rgba(255, 0, 0, 255)".
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

PlayerView::PlayerView(const Clip &clip, const QStringList &availableTags, Actions actions, const QColor &accent, QWidget *parent)
    : QWidget(parent), m_clip(clip), m_availableTags(availableTags), m_actions(std::move(actions)), m_accent(accent)
{
    setObjectName(QStringLiteral("playerView"));
    setAccessibleName(QStringLiteral("Player"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    m_shuttle = new ShuttleController(this);

    auto *column = new QVBoxLayout(this);
    // The panel's edge stays clear of its content for the focus ring.
    column->setContentsMargins(FocusRing::room, FocusRing::room, FocusRing::room, FocusRing::room);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(divider(Qt::Horizontal));
    m_video = new ScrubPlayerView(this);
    m_video->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_video->setAccessibleName(QStringLiteral("Video"));
    // The overlay sits on the video and hands each horizontal swipe delta to scrubTrackpad.
    m_trackpad = new TrackpadScrubOverlay(m_video, [this](qreal delta) { scrubTrackpad(delta); });
    // A child of the video, so it lies over the picture; it starts hidden, and refreshWaiting
    // decides when it shows.
    m_waitingNotice = new QLabel(QStringLiteral("Waiting for the disk…"), m_video);
    m_waitingNotice->setObjectName(QStringLiteral("waitingForDisk"));
    m_waitingNotice->setAlignment(Qt::AlignCenter);
    m_waitingNotice->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 160); border-radius: 8px; padding: 8px 14px; }"));
    m_waitingNotice->hide();
    m_video->installEventFilter(this);
    // Stretch 1 gives the video all spare height while the other rows keep their hints, which
    // heightForWidth relies on.
    column->addWidget(m_video, 1);
    column->addWidget(buildTimeline());
    column->addWidget(divider(Qt::Horizontal));
    column->addWidget(buildControls());

    // Time changes move the timeline and time labels; play state, direction and speed changes all
    // redraw the same state label and play icon.
    connect(m_shuttle, &ShuttleController::currentTimeChanged, this, &PlayerView::refreshTime);
    connect(m_shuttle, &ShuttleController::isPlayingChanged, this, &PlayerView::refreshShuttleState);
    connect(m_shuttle, &ShuttleController::playbackDirectionChanged, this, &PlayerView::refreshShuttleState);
    connect(m_shuttle, &ShuttleController::speedIndexChanged, this, &PlayerView::refreshShuttleState);

    // The refreshers run last because they write into labels and layouts the builders above have
    // just created; applyPaletteColors also runs refreshHeader, which fills the facts row.
    applyPaletteColors();
    refreshStars();
    refreshTags();
    refreshTime();
}

PlayerView::~PlayerView()
{
    // The popup is disconnected and deleted first, so none of its signals reach this view while it
    // is torn down.
    if (m_popup) {
        m_popup->disconnect(this);
        delete m_popup;
        m_popup = nullptr;
    }
    closeClip();
}

// ---- inputs ----------------------------------------------------------------

void PlayerView::setClip(const Clip &clip)
{
    // The file stays open: only the shown parts are redrawn, and the picker, if one exists, gets
    // the clip's new tags.
    m_clip = clip;
    refreshHeader();
    refreshStars();
    refreshTags();
    refreshTime();
    if (m_picker)
        m_picker->setTags(m_availableTags, m_clip.tags, {});
}

void PlayerView::setAvailableTags(const QStringList &tags)
{
    // An unchanged list returns early, so the picker is not reset.
    if (tags == m_availableTags)
        return;
    m_availableTags = tags;
    if (m_picker)
        m_picker->setTags(m_availableTags, m_clip.tags, {});
}

void PlayerView::setAccent(const QColor &accent)
{
    m_accent = accent;
    // The accent reaches the timeline, the hover colour of the stars and the state label while
    // playing.
    m_timeline->setAccent(accent);
    refreshStars();
    refreshShuttleState();
}

QStringList PlayerView::facts() const
{
    QStringList out;
    // Each fact is left out when its value is unknown, so the list can be shorter: a clip without
    // a codec gives four entries.
    if (const QString length = m_clip.durationText(); !length.isEmpty())
        out << length;
    if (m_clip.width > 0 && m_clip.height > 0)
        out << QString::number(m_clip.width) + QStringLiteral("×") + QString::number(m_clip.height);
    if (!m_clip.codec.isEmpty())
        out << m_clip.codec;
    if (const QString rate = m_clip.frameRateText(); !rate.isEmpty())
        out << rate + QStringLiteral("fps");
    if (const QString size = m_clip.fileSizeText(); !size.isEmpty())
        out << size;
    return out;
}

void PlayerView::refreshHeader()
{
    m_title->setText(m_clip.filename);
    // The facts are few and change only with a relink: rebuilt each time.
    while (QLayoutItem *item = m_factsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_factTexts.clear();
    const QStringList texts = facts();
    // The icons follow facts()' order with the same tests for size, codec, rate and file size;
    // icons.value(i) gives an empty icon past the list's end.
    QList<QIcon> icons{SymbolCatalog::icon(QStringLiteral("clock"))};
    if (m_clip.width > 0 && m_clip.height > 0)
        icons << SymbolCatalog::icon(QStringLiteral("rectangle"));
    if (!m_clip.codec.isEmpty())
        icons << SymbolCatalog::icon(QStringLiteral("film"));
    if (!m_clip.frameRateText().isEmpty())
        icons << SymbolCatalog::icon(QStringLiteral("speedometer"));
    if (!m_clip.fileSizeText().isEmpty())
        icons << SymbolCatalog::icon(QStringLiteral("doc"));
    const QFont factFont = sizedFont(font(), 11);
    const QString secondary = secondaryStyle();
    QWidget *host = m_factsLayout->parentWidget();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto *text = new QLabel(texts.at(i), host);
        text->setFont(factFont);
        text->setStyleSheet(secondary);
        m_factsLayout->addWidget(fact(icons.value(i), text, host));
        m_factTexts.append(text);
    }
    // The trailing stretch keeps the facts packed to the left.
    m_factsLayout->addStretch(1);
}

QString PlayerView::secondaryStyle() const
{
    // The window text colour at 55% opacity.
    return QStringLiteral("color: %1;").arg(cssColor(withAlpha(palette().color(QPalette::WindowText), 0.55)));
}

void PlayerView::applyPaletteColors()
{
    // The secondary texts carry colours of the palette in style sheets: set
    // again whenever the palette changes (a switch of the appearance).
    m_timeLabel->setStyleSheet(secondaryStyle());
    // The header is rebuilt too, because its fact labels carry the same secondary style sheet.
    m_durationLabel->setStyleSheet(secondaryStyle());
    refreshHeader();
    refreshShuttleState();
    refreshStars();
}

void PlayerView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPaletteColors();
}

QColor PlayerView::starColor(int star) const
{
    const QColor gray = withAlpha(QColor(142, 142, 147), 0.25);
    // A hover preview wins over the rating: with star 3 hovered, stars 1–3 take the accent and 4–5
    // are grey whatever the rating. Without hover, stars up to the rating are yellow, and a rating
    // of 0 leaves all five grey.
    if (m_hoveredStar > 0)
        return star <= m_hoveredStar ? m_accent : gray;
    return m_clip.rating > 0 && star <= m_clip.rating ? QColor(255, 204, 0) : gray;
}

void PlayerView::refreshStars()
{
    // Stars are numbered 1 … 5; the list is indexed from 0.
    for (int n = 1; n <= m_stars.size(); ++n) {
        QToolButton *star = m_stars.at(n - 1);
        // The star under the pointer grows a little.
        const int size = n == m_hoveredStar ? 16 : 14;
        // A style sheet draws no focus frame of the style's: Tab's ring is its own.
        star->setStyleSheet(
            QStringLiteral("QToolButton { border: none; background: transparent; color: %1; font-size: %2px; font-weight: 500; }"
                           "QToolButton:focus { border: %3px solid %4; border-radius: 5px; }")
                .arg(cssColor(starColor(n)))
                .arg(size)
                .arg(FocusRing::width)
                .arg(cssColor(FocusRing::color(palette()))));
    }
    // For example, a rating of 4 reads "4 of 5 stars".
    m_ratingRow->setAccessibleDescription(m_clip.rating > 0 ? QString::number(m_clip.rating) + QStringLiteral(" of 5 stars")
                                                            : QStringLiteral("unrated"));
}

void PlayerView::refreshTags()
{
    // All chips are removed and deleted, then built again from the clip's tags.
    for (QLabel *chip : std::as_const(m_chips)) {
        m_tagsLayout->removeWidget(chip);
        delete chip;
    }
    m_chips.clear();
    QStringList tags = m_clip.tags;
    // A sorted copy: the chips are alphabetical while m_clip.tags keeps the store's order.
    std::sort(tags.begin(), tags.end());
    const QFont chipFont = sizedFont(font(), 10, QFont::Medium);
    for (const QString &tag : std::as_const(tags)) {
        auto *chip = new QLabel(tag, m_tagsRow);
        // Plain text, so a tag containing markup shows literally.
        chip->setTextFormat(Qt::PlainText);
        chip->setFont(chipFont);
        chip->setStyleSheet(
            QStringLiteral("QLabel { color: white; background: %1; border-radius: 8px; padding: 3px 8px; }").arg(tagColor(tag).name()));
        // Each chip goes just before the layout's final item, which stays last; the chips keep
        // their sorted order.
        m_tagsLayout->insertWidget(m_tagsLayout->count() - 1, chip);
        m_chips.append(chip);
    }
    const bool none = m_clip.tags.isEmpty();
    // With no tags the button reads "Tag" beside its icon; with tags it shows the icon only. The
    // tooltip follows the accessible name, as in "Add tag (T)".
    m_tagButton->setText(none ? QStringLiteral("Tag") : QString());
    m_tagButton->setToolButtonStyle(none ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    m_tagButton->setAccessibleName(none ? QStringLiteral("Add tag") : QStringLiteral("Edit tags"));
    m_tagButton->setToolTip(m_tagButton->accessibleName() + QStringLiteral(" (T)"));
}

QStringList PlayerView::tagChipTexts() const
{
    QStringList out;
    for (const QLabel *chip : m_chips)
        out << chip->text();
    return out;
}

QToolButton *PlayerView::starButton(int star) const
{
    // Out of range, as with 0 or 6, gives nullptr.
    return star >= 1 && star <= m_stars.size() ? m_stars.at(star - 1) : nullptr;
}

void PlayerView::setHoveredStar(int star)
{
    // Skips restyling all five stars while the pointer stays on the same star.
    if (star == m_hoveredStar)
        return;
    m_hoveredStar = star;
    refreshStars();
}

QString PlayerView::shuttleStateText() const
{
    // Order of precedence: Offline, then waiting for the disk, then the shuttle's direction.
    if (m_player && m_player->lostError())
        return QStringLiteral("Offline");
    if (m_player && m_player->isWaitingForDisk())
        return QStringLiteral("Waiting for the disk");
    const int direction = m_shuttle->playbackDirection();
    if (direction == 0)
        return QStringLiteral("Paused");
    // The speed is truncated to a whole number: 2.0 reads "2x".
    const QString speed = QString::number(static_cast<int>(m_shuttle->currentSpeed())) + QStringLiteral("x");
    return (direction < 0 ? QStringLiteral("◀ ") : QStringLiteral("▶ ")) + speed;
}

void PlayerView::refreshShuttleState()
{
    const bool playing = m_shuttle->isPlaying();
    m_playButton->setIcon(playing ? SymbolCatalog::icon(QStringLiteral("pause.fill"), QStringLiteral("media-playback-pause"))
                                  : SymbolCatalog::icon(QStringLiteral("play.fill"), QStringLiteral("media-playback-start")));
    m_playButton->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_stateLabel->setText(shuttleStateText());
    // Paused uses the regular font in the secondary colour; moving uses a monospaced font in the
    // accent.
    if (m_shuttle->playbackDirection() == 0) {
        // "Paused" in the secondary colour: any fainter is unreadable on the
        // light panel.
        m_stateLabel->setFont(sizedFont(font(), 11));
        m_stateLabel->setStyleSheet(secondaryStyle());
    } else {
        m_stateLabel->setFont(monoFont(font(), 11, QFont::Medium));
        m_stateLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(m_accent)));
    }
}

QString PlayerView::currentTimeText() const
{
    return formatScrubTime(m_shuttle->currentTime());
}

QString PlayerView::durationTimeText() const
{
    return m_clip.isDurationKnown() ? formatScrubTime(m_clip.duration) : QString();
}

void PlayerView::refreshTime()
{
    const double duration = finiteDuration(m_clip.duration);
    const double t = m_shuttle->currentTime();
    // An unknown or zero duration, or a non-finite time, gives 0; 3 s into a 12 s clip gives 0.25.
    m_timeline->setFraction(duration > 0 && std::isfinite(t) ? t / duration : 0.0);
    m_timeLabel->setText(currentTimeText());
    m_durationLabel->setText(durationTimeText());
    const QString length = durationTimeText();
    // "<time> of <length>", or the time alone when the length is unknown.
    m_timeline->setValueText(length.isEmpty() ? currentTimeText() : currentTimeText() + QStringLiteral(" of ") + length);
}

// ---- the clip's file and playback ----------------------------------------

void PlayerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show opens the file; m_opened stays true, so later shows never reopen it, not
    // even after closeClip.
    if (!m_opened)
        openClip();
}

void PlayerView::openClip()
{
    if (m_opened)
        return;
    // Set before any exit, so a clip without a path closes the view once and is never retried.
    m_opened = true;
    const QString path = m_clip.url.toLocalFile();
    // Whether the file is there is the player's to find out, off the
    // window's thread (a disk may not answer): onFileLost.
    if (path.isEmpty()) {
        // No file at all: back to the grid, silently. A speed
        // carried to this clip goes with it, so that it never starts another.
        // Later, so that the grid never deletes the view from within its own show.
        ShuttleController::carriedSpeedIndex.reset();
        // Posted with this view as context, so the call is dropped if the view is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (m_actions.onClose)
                m_actions.onClose();
        });
        return;
    }
    // The player is created paused, with its waiting and lost signals connected, then given to the
    // video and to the shuttle with the clip's duration and frame rate. Any carried speed resumes,
    // and the view takes focus so keys land here.
    m_player = std::make_shared<VideoPlayer>(path, VideoPlayer::Options::fullPlayer());
    connect(m_player.get(), &VideoPlayer::waitingForDiskChanged, this, &PlayerView::refreshWaiting);
    connect(m_player.get(), &VideoPlayer::fileLost, this, &PlayerView::onFileLost);
    m_player->pause();
    m_video->setPlayer(m_player);
    m_shuttle->attach(m_player, m_clip.duration, m_clip.frameRate);
    m_shuttle->resumeCarriedSpeed();
    setFocus(Qt::OtherFocusReason);
}

void PlayerView::closeClip()
{
    // The shuttle lets go first. The player is then disconnected, paused, taken from the video,
    // closed and dropped, and refreshWaiting runs once m_player is empty.
    m_shuttle->detach();
    if (m_player) {
        m_player->disconnect(this);
        m_player->pause();
        m_video->setPlayer(nullptr);
        m_player->close();
        m_player.reset();
        refreshWaiting();
    }
}

void PlayerView::togglePlay()
{
    // Stops when playing; otherwise shuttles forward.
    if (m_shuttle->isPlaying())
        m_shuttle->shuttleStop();
    else
        m_shuttle->shuttleForward();
}

void PlayerView::stepFrames(int count)
{
    VideoPlayer *player = m_shuttle->player();
    if (!player)
        return;
    // The shuttle stops first, so frame steps happen on a still picture.
    m_shuttle->shuttleStop();
    player->stepByFrames(count);
}

void PlayerView::seekExactly(double seconds)
{
    VideoPlayer *player = m_shuttle->player();
    if (!player)
        return;
    // Setting the shuttle's time first moves the timeline and labels at once through
    // currentTimeChanged → refreshTime, ahead of the player's own seek.
    const double t = clampedTime(seconds, m_shuttle->duration());
    m_shuttle->setCurrentTime(t);
    player->seek(t, {}, 0, 0);
}

void PlayerView::jump(double seconds)
{
    VideoPlayer *player = m_shuttle->player();
    if (!player)
        return;
    // Relative to the player's time: at 10 s, jump(-5) seeks to 5 s, and seekExactly clamps the
    // result to the clip.
    seekExactly(player->currentTime() + seconds);
}

void PlayerView::dragTimeline(double fraction)
{
    // The shuttle stops even when there is no player.
    m_shuttle->shuttleStop();
    if (!m_shuttle->player())
        return;
    // A non-finite fraction counts as 0; 0.5 of a 20 s clip seeks to 10 s.
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    seekExactly(f * finiteDuration(m_clip.duration));
}

void PlayerView::scrubTrackpad(qreal delta)
{
    m_shuttle->shuttleStop();
    VideoPlayer *player = m_shuttle->player();
    if (!player || !std::isfinite(delta))
        return;
    // 200 points per second: a delta of 100 moves 0.5 s forward.
    seekExactly(player->currentTime() + delta / 200.0);
}

// ---- size and look ---------------------------------------------------------

int PlayerView::heightForWidth(int width) const
{
    // Everything but the video keeps its height; the video is 16:9.
    const int rows = layout()->sizeHint().height() - m_video->sizeHint().height();
    return rows + static_cast<int>(std::lround(std::max(width - 2 * FocusRing::room, 0) * 9.0 / 16.0));
}

QSize PlayerView::sizeHint() const
{
    // A preferred width of 1000 with the matching height.
    return QSize(1000, heightForWidth(1000));
}

void PlayerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The panel's corner radius of 12 matches the radius of the focus ring painted below.
    panel.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(panel, palette().color(QPalette::Window));
    // The player takes the keys as a whole (its buttons never take the
    // focus): the ring runs along the panel's edge.
    FocusRing::paintFor(p, this, 12);
}
