#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The keyframe index of a Matroska file without cues (a recording written to
// a pipe), or of an AVI that lost its index (a camera's file cut short),
// shared by the file's readers while the file stays the same. The demuxer
// of such a file knows only the packets it has read: its seek past them
// reads on through every packet up to its target (Matroska), or lands on
// the last one and leaves the decoder to read on (AVI), in each reader anew
// (a poster, each scrub player, each click on the full player's timeline).
// So the readers share what they read: each takes over the entries of the
// demuxer's index (AVIndexEntry) that others read, and the one that seeks
// past them reads on, packets only, and hands back what its demuxer listed.
// The file is read once, as far as its readers went. Times are stream
// ticks; `reach` is the video's. Thread-safe.
class CuelessIndex
{
public:
    struct Entry
    {
        qint64 position = -1; // of the cluster
        qint64 timestamp = 0;
        int size = 0;
        int distance = 0;
        int flags = 0;
        // Whether the packet shown at the entry's time was a keyframe (a
        // BlockGroup without a reference passes for one in the demuxer's
        // index whatever it holds).
        bool keyframe = false;
    };
    // What the readers read so far.
    struct Known
    {
        std::map<int, std::vector<Entry>> entries; // by stream, in order
        std::optional<qint64> reach;               // the last video time read in order from the start
        bool toEnd = false;                        // read to the end of the file
        quint64 version = 0;                       // grows with each reading on
    };

    static std::shared_ptr<CuelessIndex> forFile(const QString &path);
    // The one of the file at path when a reader made it, else null.
    static std::shared_ptr<CuelessIndex> existing(const QString &path);

    Known known() const;
    // Unless `enough` holds of what is known, `readOn` reads further from it
    // and returns what is known then (none when it could not read): one
    // reader at a time, the others wait for it while `stop` says nothing and
    // then look again. False when stopped.
    bool readOnUnless(const std::function<bool(const Known &)> &enough, const std::function<std::optional<Known>(const Known &)> &readOn,
                      const std::function<bool()> &stop);

private:
    std::timed_mutex m_reading;
    mutable std::mutex m_mutex;
    Known m_known;
};
