#include "media/container/CuelessIndex.h"

#include "media/base/FileRegistry.h"

#include <chrono>

namespace {

// How often a reader waiting for another's reading looks whether it is to stop.
constexpr std::chrono::milliseconds waitSlice(20);

FileRegistry<CuelessIndex> &registry()
{
    static auto *const instance = new FileRegistry<CuelessIndex>(16); // never destroyed: used until the very end
    return *instance;
}

} // namespace

std::shared_ptr<CuelessIndex> CuelessIndex::forFile(const QString &path)
{
    return registry().forFile(path);
}

std::shared_ptr<CuelessIndex> CuelessIndex::existing(const QString &path)
{
    return path.isEmpty() ? nullptr : registry().existing(path);
}

CuelessIndex::Known CuelessIndex::known() const
{
    std::lock_guard lock(m_mutex);
    return m_known;
}

bool CuelessIndex::readOnUnless(const std::function<bool(const Known &)> &enough,
                                const std::function<std::optional<Known>(const Known &)> &readOn, const std::function<bool()> &stop)
{
    if (enough(known()))
        return true;
    std::unique_lock reading(m_reading, std::defer_lock);
    while (!reading.try_lock_for(waitSlice)) {
        if (stop && stop())
            return false;
    }
    const Known now = known();
    if (enough(now))
        return true; // read by the reader waited for
    std::optional<Known> further = readOn(now);
    if (!further)
        return !(stop && stop());
    std::lock_guard lock(m_mutex);
    further->version = m_known.version + 1;
    m_known = std::move(*further);
    return !(stop && stop());
}
