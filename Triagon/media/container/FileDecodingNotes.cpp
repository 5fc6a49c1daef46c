/*
 * Keeps what one file taught its readers, one instance per path: forFile hands back the instance a
 * FileRegistry sized keptFiles holds for that path, and each getter and setter takes the
 * instance's mutex, so readers on other threads see whole values. Getters return copies, and an
 * empty optional means not yet learnt.
 */
#include "media/container/FileDecodingNotes.h"

#include "media/base/FileRegistry.h"

namespace {
// Files whose notes are kept: those a session scrubs and plays lately.
constexpr int keptFiles = 64;
} // namespace

std::shared_ptr<FileDecodingNotes> FileDecodingNotes::forFile(const QString &path)
{
    // A function-local static is built once, on the first call, even when threads make that first
    // call together.
    static auto *const registry = new FileRegistry<FileDecodingNotes>(keptFiles); // never destroyed: used until the very end
    return registry->forFile(path);
}

void FileDecodingNotes::noteDamagedGroup(qint64 keyframe)
{
    std::lock_guard lock(m_mutex);
    // A set: noting the same keyframe twice keeps one entry.
    m_damagedGroups.insert(keyframe);
}

bool FileDecodingNotes::isDamagedGroup(qint64 keyframe) const
{
    std::lock_guard lock(m_mutex);
    return m_damagedGroups.count(keyframe) > 0;
}

std::optional<int> FileDecodingNotes::encoderBuild() const
{
    std::lock_guard lock(m_mutex);
    return m_encoderBuild;
}

void FileDecodingNotes::setEncoderBuild(int build)
{
    std::lock_guard lock(m_mutex);
    // A later call replaces the earlier build, including the -1 for none.
    m_encoderBuild = build;
}

std::optional<std::optional<double>> FileDecodingNotes::framesEnd() const
{
    std::lock_guard lock(m_mutex);
    return m_framesEnd;
}

void FileDecodingNotes::setFramesEnd(std::optional<double> seconds)
{
    std::lock_guard lock(m_mutex);
    // Passing std::nullopt still fills the outer optional: framesEnd() then returns an engaged
    // value holding none, telling readers the end was read and not found.
    m_framesEnd = seconds;
}

std::optional<bool> FileDecodingNotes::statedEndHolds() const
{
    std::lock_guard lock(m_mutex);
    return m_statedEndHolds;
}

void FileDecodingNotes::setStatedEndHolds(bool holds)
{
    std::lock_guard lock(m_mutex);
    m_statedEndHolds = holds;
}

std::optional<FileDecodingNotes::FirstPictures> FileDecodingNotes::firstPictures() const
{
    std::lock_guard lock(m_mutex);
    return m_firstPictures;
}

void FileDecodingNotes::setFirstPictures(FirstPictures pictures)
{
    std::lock_guard lock(m_mutex);
    m_firstPictures = pictures;
}

std::optional<FileDecodingNotes::IndexedPictures> FileDecodingNotes::indexedPictures() const
{
    std::lock_guard lock(m_mutex);
    return m_indexedPictures;
}

void FileDecodingNotes::setIndexedPictures(IndexedPictures pictures)
{
    std::lock_guard lock(m_mutex);
    m_indexedPictures = pictures;
}
