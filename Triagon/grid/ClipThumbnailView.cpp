/*
 * The card of one clip in the grid. The grid hands it a bundle of inputs through setInputs. The
 * card lays out its poster, info rows, stars, tag button and hover buttons from its own width, and
 * asks the shared CardMedia for a poster image and audio peaks. A change of the clip's path or
 * offline state marks a load as pending, and the load starts once the card has a width, from
 * setInputs, resizeEvent or showEvent. Each poster request carries a ticket, a generation and a
 * serial, so a late answer for an earlier clip, file or size is dropped. The drawing is kept and
 * made anew after invalidate, which settings, player and shuttle signals call.
 */
#include "grid/ClipThumbnailView.h"

#include "app/AppSettings.h"
#include "app/HoverScrub.h"
#include "app/ThemeColor.h"
#include "app/widgets/GridPainting.h"
#include "app/widgets/RenameTextField.h"
#include "app/widgets/TagPickerPopup.h"
#include "app/widgets/WidgetStyle.h"
#include "grid/CardMedia.h"
#include "media/playback/ShuttleController.h"
#include "media/playback/VideoPlayer.h"

#include <QFrame>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace GridPainting;
using WidgetStyle::sizedFont;

ClipThumbnailView::ClipThumbnailView(std::shared_ptr<CardMedia> media, AppSettings *settings, QWidget *parent)
    : QWidget(parent), m_media(std::move(media)), m_settings(settings)
{
    // Moves without a pressed button also reach the card, so its hover state can follow the
    // pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    // Opaque: the card paints its margins in the grid's background colour
    // itself, so the grid never paints beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // The card never takes keyboard focus; a click on it leaves focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    installAccessibility();
    // The kept drawing also shows settings that are no input: the accent
    // colour (ring, hovered stars, buttons), the audio peaks and the scrub
    // modifiers' hints. When one of them changes, the drawing is made anew.
    if (m_settings) {
        connect(m_settings, &AppSettings::themeColorRawChanged, this, &ClipThumbnailView::invalidate);
        connect(m_settings, &AppSettings::showAudioPeaksChanged, this, &ClipThumbnailView::invalidate);
        connect(m_settings, &AppSettings::scrubModifiersChanged, this, &ClipThumbnailView::invalidate);
    }
}

ClipThumbnailView::~ClipThumbnailView()
{
    // The popup is a window of its own; closing it here would call back into
    // a half-destroyed card, so its signals are cut first.
    if (m_popup) {
        m_popup->disconnect(this);
        delete m_popup;
    }
    if (m_isHovering && m_media)
        m_media->stopSnippets();
    // Nobody will see the poster: a decode not yet started is not made.
    if (m_posterTicket && m_media)
        m_media->withdrawPoster(m_posterTicket);
    // The kept drawing goes back through returnCardImage rather than dying with the card.
    returnCardImage(std::move(m_cache));
}

// ---- inputs and geometry ---------------------------------------------------

int ClipThumbnailView::bodyHeightForWidth(qreal width, double tileAspectRatio)
{
    // A zero, negative or non-finite aspect falls back to 16:9, and a negative width counts as 0,
    // so the result is at least infoHeight. Example: width 320 at 16:9 gives ceil(180) = 180, plus
    // infoHeight.
    const double a = tileAspectRatio > 0 && std::isfinite(tileAspectRatio) ? tileAspectRatio : 16.0 / 9.0;
    const double w = std::max<qreal>(width, 0);
    return static_cast<int>(std::ceil(w / a)) + infoHeight;
}

int ClipThumbnailView::heightForWidth(int width) const
{
    // The margins on both sides are taken off before the body is measured and added back
    // afterwards, so the whole widget keeps its ratio.
    return bodyHeightForWidth(width - 2 * margin, m_in.tileAspectRatio) + 2 * margin;
}

QSize ClipThumbnailView::sizeHint() const
{
    const int w = 320 + 2 * margin;
    return QSize(w, heightForWidth(w));
}

QString ClipThumbnailView::loadingIdentity() const
{
    // Only the file's path and the offline flag count. A rating or tag change leaves this identity
    // as it is, so it starts no new load.
    return m_in.clip.path() + QLatin1Char('|') + (m_in.clip.isMissing ? QStringLiteral("true") : QStringLiteral("false"));
}

namespace {
bool sameClipForDisplay(const Clip &a, const Clip &b)
{
    // Clip equality is combined with the file and technical fields the card draws, so a change in
    // any of them counts as a new display.
    return a == b && a.url == b.url && a.duration == b.duration && a.width == b.width && a.height == b.height && a.codec == b.codec
           && a.frameRate == b.frameRate && a.fileSize == b.fileSize && a.isMissing == b.isMissing;
}
bool sameForDisplay(const ClipThumbnailView::Inputs &a, const ClipThumbnailView::Inputs &b)
{
    return sameClipForDisplay(a.clip, b.clip) && a.tileAspectRatio == b.tileAspectRatio && a.availableTags == b.availableTags
           && a.audioEnabled == b.audioEnabled && a.isSelected == b.isSelected && a.isKeyboardCurrent == b.isKeyboardCurrent
           && a.selectedTagsForPicker == b.selectedTagsForPicker && a.mixedTagsForPicker == b.mixedTagsForPicker
           && a.keyboardPlayer == b.keyboardPlayer && a.keyboardShuttle == b.keyboardShuttle && a.canSetMarkerFlag == b.canSetMarkerFlag
           && a.canReviewNumberingReset == b.canReviewNumberingReset && a.showTagPickerRequested == b.showTagPickerRequested
           && a.scrubSize == b.scrubSize && a.cardRadius == b.cardRadius;
}
} // namespace

void ClipThumbnailView::invalidate()
{
    // Marks the kept drawing stale and schedules a paint, where it is drawn again.
    m_cacheDirty = true;
    update();
}

void ClipThumbnailView::setInputs(const Inputs &inputs)
{
    // Equal inputs change nothing on screen: no load, no reconnection, no repaint.
    if (m_hasInputs && sameForDisplay(inputs, m_in))
        return;
    // A copy of the previous inputs, used below to find what changed and for the accessibility
    // announcements.
    const Inputs old = m_in;
    const bool first = !m_hasInputs;
    m_in = inputs;
    m_hasInputs = true;

    if (first || loadingIdentity() != m_loadedIdentity)
        m_loadPending = true;
    // Without a width there is no poster size to ask for; resizeEvent or showEvent starts the
    // pending load later.
    if (m_loadPending && width() > 0)
        startLoading();

    // The keyboard player's signals repaint the card only while no hover scrub player exists,
    // because shownPlayer prefers that one.
    if (first || old.keyboardPlayer != m_in.keyboardPlayer) {
        for (const QMetaObject::Connection &c : std::as_const(m_keyboardPlayerConnections))
            disconnect(c);
        m_keyboardPlayerConnections.clear();
        if (m_in.keyboardPlayer) {
            const auto repaint = [this] {
                if (!m_scrubPlayer)
                    invalidate();
            };
            m_keyboardPlayerConnections << connect(m_in.keyboardPlayer.get(), &VideoPlayer::frameReady, this, repaint)
                                        << connect(m_in.keyboardPlayer.get(), &VideoPlayer::waitingForDiskChanged, this, repaint);
        }
        // The newly shown player learns the poster's size in device pixels.
        updateTargetSize();
    }
    if (first || old.keyboardShuttle != m_in.keyboardShuttle)
        watchShuttle(m_in.keyboardShuttle);

    // The grid's request opens the picker when it turns on (also for a card
    // made while the request stands, so that it is never left without a picker).
    if (m_in.showTagPickerRequested && (first || !old.showTagPickerRequested) && !m_showTagPicker) {
        // The open is queued; the request and the picker's state are checked again when it runs,
        // since either may have changed by then.
        QPointer<ClipThumbnailView> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_in.showTagPickerRequested && !self->m_showTagPicker)
                self->openTagPicker(false);
        });
    }
    if (m_picker)
        refreshTagPicker();
    announceAccessibilityChanges(old, first);
    invalidate();
}

QRectF ClipThumbnailView::bodyRect() const
{
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

QRectF ClipThumbnailView::posterRect() const
{
    const QRectF body = bodyRect();
    const double a = m_in.tileAspectRatio > 0 ? m_in.tileAspectRatio : 16.0 / 9.0;
    // Same rule as bodyHeightForWidth: the poster takes the body's width and ceil(width / aspect)
    // of its height, and the info rows fill what is left.
    return QRectF(body.left(), body.top(), body.width(), std::ceil(body.width() / a));
}

ClipThumbnailView::InfoRows ClipThumbnailView::infoRows(const QRectF &poster)
{
    InfoRows rows;
    // The info area starts at the poster's bottom, inset by the padding. The name, technical and
    // rating rows are stacked in it with rowGap between them.
    rows.content = QRectF(poster.left() + infoPaddingX, poster.bottom() + infoPaddingY, poster.width() - 2 * infoPaddingX,
                          ClipThumbnailView::infoHeight - 2 * infoPaddingY);
    rows.nameRow = QRectF(rows.content.left(), rows.content.top(), rows.content.width(), nameRowHeight);
    rows.techRow = QRectF(rows.content.left(), rows.nameRow.bottom() + rowGap, rows.content.width(), techRowHeight);
    rows.ratingRow = QRectF(rows.content.left(), rows.techRow.bottom() + rowGap, rows.content.width(), ratingRowHeight);
    return rows;
}

qreal ClipThumbnailView::shownStarPitch() const
{
    // The five stars and the tag button share the rating row: on the
    // smallest cards the stars close up rather than run under the button.
    const qreal gap = starPitch - starWidth;
    const qreal room = infoRows(posterRect()).ratingRow.width() - tagIconWidth - 4 + gap;
    return std::clamp(room / 5, gap + 6, starPitch);
}

QRectF ClipThumbnailView::starRowRect() const
{
    const QRectF row = infoRows(posterRect()).ratingRow;
    // Five pitches minus the gap after the fifth star.
    return QRectF(row.left(), row.top(), 5 * shownStarPitch() - (starPitch - starWidth), row.height());
}

QRectF ClipThumbnailView::starRect(int star) const
{
    const QRectF row = starRowRect();
    const qreal pitch = shownStarPitch();
    // Stars are numbered 1 to 5; each is inset 2 points at top and bottom of the row.
    return QRectF(row.left() + (star - 1) * pitch, row.top() + 2, pitch - (starPitch - starWidth), row.height() - 4);
}

QRectF ClipThumbnailView::tagIconRect() const
{
    const QRectF row = infoRows(posterRect()).ratingRow;
    // Right-aligned in the rating row, 16 points high and centred vertically.
    return QRectF(row.right() - tagIconWidth, row.center().y() - 8, tagIconWidth, 16);
}

QRectF ClipThumbnailView::expandButtonRect() const
{
    const QRectF poster = posterRect();
    // A 26-point square left of the remove button, with 8 points between them.
    return QRectF(poster.right() - hoverButtonsHeight - 8 - 26, poster.top() + 2, 26, 26);
}

QRectF ClipThumbnailView::removeButtonRect() const
{
    const QRectF poster = posterRect();
    return QRectF(poster.right() - hoverButtonsHeight, poster.top(), hoverButtonsHeight, hoverButtonsHeight);
}

QRectF ClipThumbnailView::nameRect() const
{
    const QRectF row = infoRows(posterRect()).nameRow;
    const QFontMetricsF dm(monoFont(font(), 11, QFont::Medium));
    // The name ends 8 points before the duration text, which is measured in its own monospaced
    // font, and 26 points earlier still when the numbering reset button follows it.
    qreal right = row.right() - dm.horizontalAdvance(m_in.clip.durationText()) - 8;
    if (m_in.canReviewNumberingReset)
        right -= 18 + 8;
    const QFontMetricsF nm(sizedFont(font(), 13, QFont::DemiBold));
    const qreal natural = nm.horizontalAdvance(m_in.clip.filename) + 1;
    const qreal width = std::max<qreal>(0, right - row.left());
    // While renaming, the field gets all the room; otherwise the name is only as wide as its text,
    // so clicks past the text miss it.
    return QRectF(row.left(), row.top(), m_isRenaming ? width : std::min(width, natural), row.height());
}

QRectF ClipThumbnailView::numberingResetButtonRect() const
{
    if (!m_in.canReviewNumberingReset)
        return QRectF();
    const QRectF name = nameRect();
    // Just right of the name, 18 × 20 and centred on it; empty when the button is not offered.
    return QRectF(name.right() + 8, name.center().y() - 10, 18, 20);
}

QList<QRectF> ClipThumbnailView::controlRects() const
{
    const QRectF poster = posterRect();
    const QRectF body = bodyRect();
    // The grid's placeBackToTop keeps its button off these areas: the two hover buttons together,
    // and the whole info area below the poster.
    return {expandButtonRect().united(removeButtonRect()),
            QRectF(body.left(), poster.bottom(), body.width(), body.bottom() - poster.bottom())};
}

ClipThumbnailView::Hit ClipThumbnailView::hitTest(const QPointF &pos, int *star) const
{
    if (!bodyRect().contains(pos))
        return Hit::none;
    // The hover buttons lie on the poster, so they are tested first, and only while the card is
    // hovered.
    if (m_isCardHovered) {
        if (expandButtonRect().contains(pos))
            return Hit::expand;
        if (removeButtonRect().contains(pos))
            return Hit::remove;
    }
    const QRectF poster = posterRect();
    if (poster.contains(pos))
        return Hit::poster;
    if (m_in.canReviewNumberingReset && numberingResetButtonRect().contains(pos))
        return Hit::numberingReset;
    if (!m_isRenaming && nameRect().contains(pos))
        return Hit::name;
    for (int n = 1; n <= 5; ++n) {
        // Each star's area is widened by 1 point at the sides and 2 at top and bottom; star may be
        // null when the caller does not need the number.
        if (starRect(n).adjusted(-1, -2, 1, 2).contains(pos)) {
            if (star)
                *star = n;
            return Hit::star;
        }
    }
    // Anything else inside the body is Hit::info.
    if (tagIconRect().adjusted(-3, -4, 3, 4).contains(pos))
        return Hit::tagIcon;
    return Hit::info;
}

// ---- texts -----------------------------------------------------------------

QString ClipThumbnailView::technicalLine(const Clip &clip)
{
    QStringList parts;
    parts << clip.codec << clip.resolutionLabel();
    // An empty rate adds nothing, not a bare "fps".
    const QString rate = clip.frameRateText();
    if (!rate.isEmpty())
        parts << rate + QStringLiteral("fps");
    // An empty codec or resolution is dropped, so no separator is left dangling.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString ClipThumbnailView::timeChipText() const
{
    return formatScrubTime(m_currentTime);
}

QColor ClipThumbnailView::accent() const
{
    // Without settings, the card uses the brand accent.
    return m_settings ? themeColorValue(m_settings->themeColorRaw()) : brandAccentColor();
}

// ---- loading ---------------------------------------------------------------

double ClipThumbnailView::posterTime() const
{
    // A quarter of the way in: a 4-second clip gives its poster at 1.0 s.
    return finiteDuration(m_in.clip.duration) * 0.25;
}

QSize ClipThumbnailView::posterRequestSize() const
{
    // At least the size the store's prewarm asks for, and otherwise what the
    // card shows in device pixels, rounded up so that small resizes reuse
    // the poster already made.
    const qreal dpr = devicePixelRatioF();
    const QSizeF shown = posterRect().size() * dpr;
    // Rounds up to a multiple of 80: 81 becomes 160, 160 stays 160.
    auto roundUp = [](qreal v) { return static_cast<int>(std::ceil(v / 80.0) * 80); };
    // Example: with a scrub width of 320, a poster shown at 300 device pixels asks for 320, and
    // one shown at 500 asks for 560.
    const int w = std::max(static_cast<int>(std::lround(m_in.scrubSize.width())),
                           shown.width() > m_in.scrubSize.width() ? roundUp(shown.width()) : 0);
    const int h = std::max(static_cast<int>(std::lround(m_in.scrubSize.height())),
                           shown.height() > m_in.scrubSize.height() ? roundUp(shown.height()) : 0);
    return QSize(w, h);
}

void ClipThumbnailView::startLoading()
{
    m_loadPending = false;
    // The identity is recorded before the offline check, so an offline clip does not retry on
    // every resize.
    m_loadedIdentity = loadingIdentity();
    // The new generation makes every answer still in flight for an older load be dropped.
    ++m_loadGeneration;
    // An offline clip keeps what it had and loads nothing.
    if (m_in.clip.isMissing || !m_media)
        return;
    // A fresh load starts with no poster and no peaks, then asks without keeping the current
    // image.
    m_posterImage = QImage();
    m_posterPixmap = QPixmap();
    m_posterPixmapKey = -1;
    m_audioPeaks.reset();
    requestPoster(false);
}

void ClipThumbnailView::setPosterWanted(bool wanted)
{
    if (wanted == m_posterWanted)
        return;
    m_posterWanted = wanted;
    if (!wanted) {
        // A card that is not wanted gives up its waiting request.
        withdrawPoster();
        return;
    }
    // A request deferred earlier is sent only once the card has inputs and a width.
    if (m_posterDeferred && m_hasInputs && width() > 0) {
        m_posterDeferred = false;
        // With a poster shown already, the request only brings a larger one.
        requestPoster(!m_posterImage.isNull());
    }
}

void ClipThumbnailView::withdrawPoster()
{
    // When CardMedia does not confirm the withdrawal, ticket and size are kept, so the answer is
    // still accepted.
    if (!m_posterTicket || !m_media || !m_media->withdrawPoster(m_posterTicket))
        return;
    m_posterTicket = 0;
    // Deferred, so that setPosterWanted(true) sends it again; the empty size makes a late answer
    // fail the size check.
    m_posterDeferred = true;
    m_posterRequestedSize = QSize();
}

void ClipThumbnailView::requestPoster(bool keepCurrent)
{
    if (!m_media || m_in.clip.isMissing)
        return;
    // A request still waiting would only be answered to be dropped.
    if (m_posterTicket && m_media->withdrawPoster(m_posterTicket))
        m_posterTicket = 0;
    // Not wanted: nothing is sent, and the empty size means any earlier answer is dropped.
    if (!m_posterWanted) {
        m_posterDeferred = true;
        m_posterRequestedSize = QSize();
        return;
    }
    m_posterDeferred = false;
    const QSize size = posterRequestSize();
    m_posterRequestedSize = size;
    const quint64 generation = m_loadGeneration;
    const QString identity = m_loadedIdentity;
    const QUrl url = m_in.clip.url;
    const double time = posterTime();
    // Only the latest request's serial may clear the ticket when its answer arrives.
    const quint64 serial = ++m_posterSerial;
    QPointer<ClipThumbnailView> self(this);
    m_posterTicket = m_media->requestPoster(
        url, time, size, this, [self, generation, identity, size, keepCurrent, serial](const QImage &image) {
            if (self && self->m_posterSerial == serial) {
                self->m_posterTicket = 0;
                // A cleared ticket lets checkPosterDisk stop its timer and drop the
                // waiting-on-disk mark.
                self->checkPosterDisk();
            }
            // An answer for an earlier clip, file or size of this card is dropped.
            if (!self || self->m_loadGeneration != generation || self->m_loadedIdentity != identity)
                return;
            // After a resize asked for a larger poster, an answer at the old size is dropped.
            if (size != self->m_posterRequestedSize)
                return;
            // A null image never replaces a poster already shown; with keepCurrent, only a real
            // image gets through.
            if (!image.isNull() || !keepCurrent) {
                if (!image.isNull() || self->m_posterImage.isNull()) {
                    self->m_posterImage = image;
                    self->m_posterPixmapKey = -1;
                    self->invalidate();
                }
            }
            // Peaks are asked for once per fresh load, not for an enlarged poster, and are checked
            // against the same generation and identity.
            if (!keepCurrent && !self->m_audioPeaks.has_value() && self->m_media) {
                const QUrl peaksURL = self->m_in.clip.url;
                self->m_media->requestPeaks(peaksURL, self, [self, generation, identity](const QList<AudioPeak> &peaks) {
                    if (!self || self->m_loadGeneration != generation || self->m_loadedIdentity != identity)
                        return;
                    self->m_audioPeaks = peaks;
                    self->invalidate();
                });
            }
        });
    // The timer is made on the first request and polls every 500 ms while a ticket stands.
    if (m_posterTicket && !m_posterDiskCheck) {
        m_posterDiskCheck = new QTimer(this);
        m_posterDiskCheck->setInterval(500);
        connect(m_posterDiskCheck, &QTimer::timeout, this, &ClipThumbnailView::checkPosterDisk);
    }
    if (m_posterTicket)
        m_posterDiskCheck->start();
}

void ClipThumbnailView::checkPosterDisk()
{
    const bool requested = m_posterTicket && m_media;
    // With no request standing, polling stops.
    if (!requested && m_posterDiskCheck)
        m_posterDiskCheck->stop();
    const bool waiting = requested && m_media->isWaitingOnDisk(m_in.clip.url);
    // Repaints only when the waiting state actually flips.
    if (waiting == m_posterWaitsOnDisk)
        return;
    m_posterWaitsOnDisk = waiting;
    invalidate();
}

QImage ClipThumbnailView::shownPoster() const
{
    if (!m_posterImage.isNull())
        return m_posterImage;
    if (!m_media)
        return QImage();
    const double time = posterTime();
    // The poster at the size asked for, else the one made ahead of time (at the scrub size).
    QImage cached = m_media->cachedPoster(m_in.clip.url, time, posterRequestSize());
    if (cached.isNull())
        cached = m_media->cachedPoster(m_in.clip.url, time, m_in.scrubSize.toSize());
    return cached;
}

void ClipThumbnailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_hasInputs)
        return;
    // The first real size starts a pending load.
    if (m_loadPending) {
        startLoading();
    } else if (!m_in.clip.isMissing && posterRequestSize().width() > m_posterRequestedSize.width()) {
        requestPoster(true);
    }
    updateTargetSize();
    if (m_renameField)
        placeRenameField();
}

void ClipThumbnailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_hasInputs && m_loadPending && width() > 0)
        startLoading();
}

// ---- players ---------------------------------------------------------------

VideoPlayer *ClipThumbnailView::shownPlayer() const
{
    // The hover scrub player wins over the grid's keyboard player.
    if (m_scrubPlayer)
        return m_scrubPlayer.get();
    return m_in.keyboardPlayer.get();
}

bool ClipThumbnailView::isShuttleWaitingOnDisk() const
{
    // Only the keyboard player's disk wait counts, and only while no hover scrub is shown.
    return !m_scrubPlayer && m_in.keyboardPlayer && m_in.keyboardPlayer->isWaitingForDisk();
}

void ClipThumbnailView::updateTargetSize()
{
    const QSize size = (posterRect().size() * devicePixelRatioF()).toSize();
    // Before layout the size is empty, and no player is told.
    if (size.isEmpty())
        return;
    if (VideoPlayer *player = shownPlayer())
        player->setTargetSize(size);
}

void ClipThumbnailView::watchPlayer(const std::shared_ptr<VideoPlayer> &player)
{
    // Only one player's frames repaint the card at a time.
    if (m_playerConnection)
        disconnect(m_playerConnection);
    if (player)
        m_playerConnection = connect(player.get(), &VideoPlayer::frameReady, this, [this] { invalidate(); });
}

void ClipThumbnailView::watchShuttle(ShuttleController *shuttle)
{
    for (const QMetaObject::Connection &c : std::as_const(m_shuttleConnections))
        disconnect(c);
    m_shuttleConnections.clear();
    if (!shuttle)
        return;
    auto repaint = [this] {
        // While hovering, the card shows its own scrub, so the shuttle's changes need no repaint.
        if (!m_isHovering)
            invalidate();
    };
    m_shuttleConnections << connect(shuttle, &ShuttleController::currentTimeChanged, this, repaint)
                         << connect(shuttle, &ShuttleController::playbackDirectionChanged, this, repaint)
                         << connect(shuttle, &ShuttleController::speedIndexChanged, this, repaint);
}

RenameTextField *ClipThumbnailView::renameField() const
{
    // Null once the field has been deleted, since m_renameField is a guarded pointer.
    return m_renameField.data();
}
