/*
 * Shows one clip's poster in a widget of fixed size. The poster is taken at a fraction of the
 * clip's duration and at the import prewarm size. Painting uses the image this widget received, or
 * else whatever the generator already holds in its cache for the same path, time and size. The
 * first show asks for the poster once and repaints when it arrives.
 */
#include "markers/ui/CandidateThumbnail.h"

#include "library/ClipImporter.h"
#include "markers/ui/MarkerUiStyle.h"
#include "media/posters/ThumbnailGenerator.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

CandidateThumbnail::CandidateThumbnail(const Clip &clip, ThumbnailGenerator *generator, QWidget *parent)
    : QWidget(parent), m_clip(clip), m_generator(generator)
{
    setFixedSize(displaySize);
}

double CandidateThumbnail::posterTime(const Clip &clip)
{
    const double t = clip.duration * ClipImporter::prewarmPosterTimeFraction;
    // A non-finite or non-positive result, such as from an unknown duration, falls back to the
    // clip's start.
    return std::isfinite(t) && t > 0 ? t : 0.0;
}

QString CandidateThumbnail::posterKey(const Clip &clip)
{
    // Built from the same time and size as the requests here, so the key matches the poster this
    // widget asks for.
    return ThumbnailGenerator::posterKey(clip.path(), posterTime(clip), ClipImporter::prewarmPosterSize);
}

QImage CandidateThumbnail::shownImage() const
{
    if (!m_image.isNull() || !m_generator)
        return m_image;
    return m_generator->cachedPoster(m_clip.path(), posterTime(m_clip), ClipImporter::prewarmPosterSize);
}

void CandidateThumbnail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

void CandidateThumbnail::load()
{
    // m_requested keeps the request to one. A null poster is ignored and leaves the placeholder
    // fill.
    if (m_requested || !m_image.isNull() || !m_generator)
        return;
    m_requested = true;
    m_generator->thumbnail(m_clip.path(), posterTime(m_clip), ClipImporter::prewarmPosterSize, this, [this](const QImage &poster) {
        if (poster.isNull())
            return;
        m_image = poster;
        update();
    });
}

void CandidateThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    const QImage shown = shownImage();
    if (shown.isNull()) {
        painter.fillRect(rect(), MarkerUiStyle::secondary(this, 0.2));
        return;
    }
    // Fills the frame, keeping the aspect ratio; the overflow is cut off.
    QSizeF size = shown.size();
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatioByExpanding);
    // Centred, so the overflow is cut evenly on both sides. Example: a 160×90 image in a 100×100
    // widget scales to about 178×100 and is drawn about 39 px left of the edge.
    const QRectF target(QPointF(width() - size.width(), height() - size.height()) / 2, size);
    painter.drawImage(target, shown);
}
