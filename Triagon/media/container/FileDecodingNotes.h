#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <mutex>
#include <optional>
#include <set>

// What reading and decoding a file taught its readers, shared by all of
// them (the probe, posters, scrub players, the full player, the reverse
// reader) while the file stays the same:
//   - the groups of pictures that come out damaged however far back
//     decoding starts (the damage is in the file), so that a later landing
//     there shows the best frame there is at once instead of paying again
//     to find that out;
//   - where the frames of a file that states no duration end, read from
//     its end once (a killed recording's last cluster may be megabytes);
//   - whether a Matroska file's stated duration ends where the blocks of
//     its last cluster do (read from its end once);
//   - the rate the pictures step at, where only reading packets tells it
//     (Matroska indexes its keyframes alone), and where MPEG-TS's first
//     pictures lie;
//   - the rate and span of the pictures an MP4's index lists, where only
//     reading told them (its fragments read as it plays, the length of its
//     last picture);
//   - the x264 build the file's first frame names. x264 writes it there
//     only, and H.264's decoder works around bugs of older builds by it: a
//     later keyframe decoded without knowing it comes out damaged.
// Times are presentation times in stream ticks. Thread-safe.
class FileDecodingNotes
{
public:
    static std::shared_ptr<FileDecodingNotes> forFile(const QString &path);

    // The group of pictures that begins at the container's keyframe
    // `keyframe` came out damaged from a keyframe before it too.
    void noteDamagedGroup(qint64 keyframe);
    bool isDamagedGroup(qint64 keyframe) const;

    // The x264 build named in the file's first frame: none until it was
    // read, -1 when the frame names none.
    std::optional<int> encoderBuild() const;
    void setEncoderBuild(int build);

    // Where the frames end, in seconds from the first picture, as read from
    // the file's end: none until it was read; a none inside when it could
    // not be found.
    std::optional<std::optional<double>> framesEnd() const;
    void setFramesEnd(std::optional<double> seconds);

    // Whether the duration the file states ends where its last pictures or
    // sound do, as read from its end: none until it was read.
    std::optional<bool> statedEndHolds() const;
    void setStatedEndHolds(bool holds);

    // What the file's first packets told, once read: the rate the pictures
    // step at (pictures a second, 0 for none), and whether they are field
    // pairs, with the earliest time a picture shown from the first keyframe
    // on has (an MPEG-TS file's pictures that come after the first keyframe
    // and are shown before it, which FFmpeg's start leaves out).
    struct FirstPictures
    {
        double rate = 0;
        bool fieldPairs = false;
        std::optional<qint64> earliest;
    };
    std::optional<FirstPictures> firstPictures() const;
    void setFirstPictures(FirstPictures pictures);

    // The rate and span (in seconds) of the pictures a container's index
    // lists, as read: none until it was read.
    struct IndexedPictures
    {
        double rate = 0;
        double span = 0;
    };
    std::optional<IndexedPictures> indexedPictures() const;
    void setIndexedPictures(IndexedPictures pictures);

private:
    mutable std::mutex m_mutex;
    std::set<qint64> m_damagedGroups;
    std::optional<int> m_encoderBuild;
    std::optional<std::optional<double>> m_framesEnd;
    std::optional<bool> m_statedEndHolds;
    std::optional<FirstPictures> m_firstPictures;
    std::optional<IndexedPictures> m_indexedPictures;
};
