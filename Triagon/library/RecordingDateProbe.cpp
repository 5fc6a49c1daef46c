/*
 * Collects the clips that are not missing and whose recording date was never checked, then reads
 * their files' dates on the pool one window at a time, answering on the context's thread. Each
 * window's results are written through the editor before the next window is started, so no more
 * than `window` reads run at once. A probe ends when its list is done, when it is cancelled, or
 * when the session's generation changed while a window was read; each end of a started probe calls
 * `finished`.
 */
#include "library/RecordingDateProbe.h"

#include "library/ConcurrentGroup.h"
#include "library/MediaAvailability.h"
#include "library/model/ClipEditor.h"
#include "media/container/MediaProbe.h"

#include <algorithm>
#include <utility>

struct RecordingDateProbe::Probe
{
    QUuid generation;
    QList<RecordingDateResult> candidates; // clip and URL; the date is filled by the read
    // Index of the first candidate not yet read; it moves on by one window after that window's
    // results are applied.
    qsizetype windowStart = 0;
    // Kept apart from the probe so that each read can be handed a plain pointer to the flag, which
    // the read lambdas keep alive.
    std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);
};

RecordingDateProbe::RecordingDateProbe(ClipEditor &editor, QThreadPool &pool, QObject &context, std::shared_ptr<LetGoLink> link,
                                       std::function<void()> finished)
    : m_editor(editor), m_pool(pool), m_context(context), m_link(std::move(link)), m_finished(std::move(finished)),
      m_date([](const QUrl &url, const std::atomic_bool *cancelled) {
          // A path that is no regular file gives no date without being opened, since opening a
          // pipe or device can block.
          const QString path = url.toLocalFile();
          return MediaAvailability::isRegularFile(path) ? MediaProbe::loadRecordingDate(path, cancelled) : std::nullopt;
      })
{
}

void RecordingDateProbe::start()
{
    // A probe under way is left alone rather than doubled.
    if (m_probe)
        return;
    auto probe = std::make_shared<Probe>();
    for (const Clip &clip : m_editor.clips()) {
        if (!clip.isMissing && clip.recordingDateChecked != true)
            probe->candidates.append({clip.id, clip.url, std::nullopt});
    }
    // With nothing to read, no probe is kept and `finished` is not called.
    if (probe->candidates.isEmpty())
        return;
    // Taken now, so that each window's answer can tell whether the session was replaced meanwhile.
    probe->generation = m_editor.sessionGeneration();
    m_probe = probe;
    readWindow(probe);
}

void RecordingDateProbe::cancel()
{
    if (m_probe) {
        m_probe->cancelled->store(true);
        m_probe.reset();
    }
}

void RecordingDateProbe::readWindow(const std::shared_ptr<Probe> &probe)
{
    if (probe->cancelled->load()) {
        end(probe);
        return;
    }
    // With 20 candidates and a window of 8, the windows are [0,8), [8,16) and [16,20).
    const qsizetype last = std::min(probe->windowStart + window, probe->candidates.size());
    // A copy of the slice, owned by the worker lambdas.
    const QList<RecordingDateResult> dates = probe->candidates.mid(probe->windowStart, last - probe->windowStart);
    runConcurrentGroup<RecordingDateResult>(
        &m_pool, &m_context, m_link, dates.size(),
        [dates, date = m_date, cancelled = probe->cancelled](qsizetype i) {
            RecordingDateResult result = dates[i];
            result.date = date(result.url, cancelled.get());
            return result;
        },
        [this, probe, last](std::vector<RecordingDateResult> results) {
            // A cancel, or a new session generation, drops the window's results without applying
            // them.
            if (probe->cancelled->load() || probe->generation != m_editor.sessionGeneration()) {
                end(probe);
                return;
            }
            apply(QList<RecordingDateResult>(results.begin(), results.end()));
            probe->windowStart = last;
            if (probe->windowStart >= probe->candidates.size())
                end(probe);
            else
                readWindow(probe);
        });
}

void RecordingDateProbe::end(const std::shared_ptr<Probe> &probe)
{
    // After a reset the field may already hold a newer probe: leave that alone.
    if (probe->generation == m_editor.sessionGeneration() && m_probe == probe)
        m_probe.reset();
    // Called on every end, cancelled and outdated ones included.
    m_finished();
}

void RecordingDateProbe::apply(const QList<RecordingDateResult> &results)
{
    // The whole list is edited as a copy and handed back in one setClips, so each window costs one
    // update and one scheduled save.
    QList<Clip> clips = m_editor.clips();
    for (const RecordingDateResult &result : results) {
        // Found by id, not by position: clips may have been removed or moved since the window
        // began, and a removed one is skipped.
        const std::optional<qsizetype> at = m_editor.indexOfClip(result.clipID);
        if (!at)
            continue;
        Clip &clip = clips[*at];
        // A clip relinked meanwhile keeps its new file's facts.
        if (clip.url != result.url)
            continue;
        clip.recordedAt = result.date;
        // Set even when no date was read, so that a later probe does not read this file again.
        clip.recordingDateChecked = true;
    }
    m_editor.setClips(std::move(clips));
    m_editor.scheduleSessionSave();
}
