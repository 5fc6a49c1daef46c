/*
 * Builds one shared index per file. make reads every packet once through a Recorder, which unwraps
 * each kept stream's times in read order. It then builds each stream's keyframe index and a list
 * of packets by position, and publishes them under m_mutex with m_made. m_making lets one maker
 * run at a time, and place and keyframes answer only once the index is made.
 */
#include "media/container/SeeklessIndex.h"

#include "media/base/FileRegistry.h"

#include <algorithm>
#include <chrono>

namespace {

// How often a reader waiting for another's index looks whether it is to stop.
constexpr std::chrono::milliseconds waitSlice(20);

bool byPosition(const SeeklessIndex::Packet &a, const SeeklessIndex::Packet &b)
{
    return a.position < b.position;
}

FileRegistry<SeeklessIndex> &registry()
{
    // Few files refuse seeks, and each index holds every packet of one.
    static auto *const instance = new FileRegistry<SeeklessIndex>(8); // never destroyed: used until the very end
    return *instance;
}

} // namespace

std::shared_ptr<SeeklessIndex> SeeklessIndex::forFile(const QString &path)
{
    return registry().forFile(path);
}

std::shared_ptr<SeeklessIndex> SeeklessIndex::madeFor(const QString &path)
{
    // Only looks up an index that already exists, never creating one. An empty path or an index
    // not yet made gives null.
    std::shared_ptr<SeeklessIndex> index = path.isEmpty() ? nullptr : registry().existing(path);
    return index && index->isMade() ? index : nullptr;
}

SeeklessIndex::Recorder::Recorder(std::vector<int> streams)
{
    for (const int stream : streams) {
        // operator[] creates the entry, so a stream is kept even when it gets no packets. Negative
        // indices are skipped, and duplicates collapse into one entry.
        if (stream >= 0)
            m_streams[stream];
    }
}

void SeeklessIndex::Recorder::record(int stream, qint64 position, qint64 pts, qint64 dts, qint64 duration, bool keyframe)
{
    const auto it = m_streams.find(stream);
    if (it == m_streams.end())
        return;
    const Times times = it->second.unwrapper.next(pts, dts, duration);
    it->second.packets.push_back(Packet{position, times, keyframe});
}

bool SeeklessIndex::make(const std::vector<int> &streams, const std::function<bool(Recorder &)> &read, const std::function<bool()> &stop)
{
    std::unique_lock making(m_making, std::defer_lock);
    // Waits in 20 ms slices so a waiter can give up through stop. A null stop waits until the lock
    // is free.
    while (!making.try_lock_for(waitSlice)) {
        if (stop && stop())
            return false;
    }
    // Checked again after locking, since the reader waited for may have finished.
    if (isMade())
        return true; // made by the reader waited for
    Recorder recorder(streams);
    // A failed read leaves m_made false, so the next caller reads again.
    if (!read(recorder))
        return false;
    std::map<int, Stream> made;
    for (auto &[index, recorded] : recorder.m_streams) {
        Stream &stream = made[index];
        // Every packet was read, from the start of the file to its end.
        for (const Packet &packet : recorded.packets) {
            // Packets without a byte position still enter byPosition, where -1 sorts first and
            // place never looks them up.
            if (packet.keyframe && packet.position >= 0)
                stream.keyframes->record(KeyframeIndex::fileStart, packet.times.decoded, packet.times.shown, packet.position, true);
        }
        stream.keyframes->recordEndOfFile(KeyframeIndex::fileStart);
        stream.byPosition = std::move(recorded.packets);
        // A stable sort keeps read order among packets at one position, which place's ordinal
        // depends on.
        std::stable_sort(stream.byPosition.begin(), stream.byPosition.end(), byPosition);
    }
    // Only the swap holds m_mutex, so place and keyframes are not blocked during the read.
    std::lock_guard lock(m_mutex);
    m_streams = std::move(made);
    m_made = true;
    return true;
}

bool SeeklessIndex::isMade() const
{
    std::lock_guard lock(m_mutex);
    return m_made;
}

const SeeklessIndex::Stream *SeeklessIndex::streamLocked(int stream) const
{
    const auto it = m_streams.find(stream);
    return m_made && it != m_streams.end() ? &it->second : nullptr;
}

std::optional<SeeklessIndex::Times> SeeklessIndex::place(int stream, qint64 position, int ordinal) const
{
    std::lock_guard lock(m_mutex);
    const Stream *packets = streamLocked(stream);
    if (!packets || position < 0 || ordinal < 0)
        return std::nullopt;
    // If three frames start at position 1000, ordinal 2 gives the third and ordinal 3 gives none.
    const auto first = std::lower_bound(packets->byPosition.begin(), packets->byPosition.end(), Packet{position, {}, false}, byPosition);
    if (packets->byPosition.end() - first <= ordinal || (first + ordinal)->position != position)
        return std::nullopt;
    return (first + ordinal)->times;
}

const KeyframeIndex *SeeklessIndex::keyframes(int stream) const
{
    std::lock_guard lock(m_mutex);
    const Stream *packets = streamLocked(stream);
    // m_streams is assigned only by make, which never reaches that assignment once the index is
    // made. The pointer therefore stays valid while the index lives.
    return packets ? packets->keyframes.get() : nullptr;
}
