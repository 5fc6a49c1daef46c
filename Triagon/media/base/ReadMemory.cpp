/*
 * Keeps the byte ranges that a thread read from one file in a map ordered by first byte. A
 * thread-local pointer that Bind saves and restores makes it current, and nested work on the same
 * path shares the outer memory.
 */
#include "media/base/ReadMemory.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

thread_local ReadMemory *t_current = nullptr;

} // namespace

ReadMemory::Bind::Bind(const QString &path) : m_previous(t_current)
{
    // The same path is bound already, so this Bind owns nothing and its destructor only puts back
    // the same pointer.
    if (currentFor(path))
        return;
    m_own.reset(new ReadMemory(path));
    t_current = m_own.get();
}

ReadMemory::Bind::~Bind()
{
    t_current = m_previous;
}

ReadMemory *ReadMemory::currentFor(const QString &path)
{
    return t_current && t_current->m_path == path ? t_current : nullptr;
}

int ReadMemory::copy(qint64 at, uint8_t *buffer, int size) const
{
    // The range that can hold `at` is the last one starting at or before it. Example: with ranges
    // at 0 (100 bytes) and at 500, `at` 50 copies up to 50 bytes, while `at` 200 finds the range
    // at 0 already ended and returns 0.
    auto range = m_ranges.upper_bound(at);
    if (range == m_ranges.begin() || size <= 0)
        return 0;
    --range;
    const qint64 end = range->first + range->second.size();
    if (at >= end)
        return 0;
    const int count = int(std::min<qint64>(size, end - at));
    std::memcpy(buffer, range->second.constData() + (at - range->first), size_t(count));
    return count;
}

qint64 ReadMemory::keptFrom(qint64 at) const
{
    const auto next = m_ranges.upper_bound(at);
    return next == m_ranges.end() ? std::numeric_limits<qint64>::max() : next->first;
}

void ReadMemory::keep(qint64 at, const uint8_t *bytes, int count)
{
    // Once maxKeptBytes are kept, later bytes are not; a read that crosses the limit keeps only
    // its first bytes.
    const int kept = int(std::clamp<qint64>(maxKeptBytes - m_kept, 0, count));
    if (kept <= 0)
        return;
    m_kept += kept;
    // Read on from where the last read ended: one range grows.
    auto before = m_ranges.upper_bound(at);
    // Grows a range only when it ends exactly at `at`; new bytes never overlap kept ones, since
    // read() stops at keptFrom.
    if (before != m_ranges.begin() && (--before)->first + before->second.size() == at) {
        before->second.append(reinterpret_cast<const char *>(bytes), kept);
        return;
    }
    m_ranges.emplace(at, QByteArray(reinterpret_cast<const char *>(bytes), kept));
}
