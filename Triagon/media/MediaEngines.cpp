/*
 * Creates the thumbnail, scrub-player, audio-scrub and waveform engines once, each parented to
 * this object so Qt deletes them when it is destroyed.
 */
#include "media/MediaEngines.h"

#include "media/sound/AudioScrubEngine.h"
#include "media/playback/ScrubPlayerPool.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/sound/WaveformCache.h"

MediaEngines::MediaEngines(QObject *parent)
    : QObject(parent), m_thumbnailGenerator(new ThumbnailGenerator(this)), m_scrubPlayerPool(new ScrubPlayerPool(24, this)),
      m_audioScrubEngine(new AudioScrubEngine(this)), m_waveformCache(new WaveformCache(500, 3, this))
{
}

MediaEngines::~MediaEngines() = default;
