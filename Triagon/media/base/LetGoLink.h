#pragma once

#include <atomic>
#include <memory>
#include <mutex>

// What media work let go (DetachedThreads) shares with the object that
// started it: a flag that the object is going, which the work's reads take
// as their cancel flag, and the hand-back of its results, which never
// reaches the object once it is gone. The work holds the link, never the
// object: the object goes without waiting for a read a disk may hold.
//
// Thread-safe.
class LetGoLink
{
public:
    static std::shared_ptr<LetGoLink> make() { return std::make_shared<LetGoLink>(); }

    // The owner's side, as it goes: from now on nothing is handed back, and
    // a hand-back under way has ended when this returns.
    void cut()
    {
        std::lock_guard lock(m_mutex);
        m_cut.store(true);
    }
    bool isCut() const { return m_cut.load(); }
    // The flag the work's reads stop at.
    const std::atomic_bool *cancelFlag() const { return &m_cut; }

    // The work's side: runs `handBack` (which posts to the owner) unless
    // the owner is going or gone; whether it ran.
    template <typename HandBack>
    bool handBack(HandBack &&deliver)
    {
        std::lock_guard lock(m_mutex);
        if (m_cut.load())
            return false;
        deliver();
        return true;
    }

private:
    std::mutex m_mutex;
    std::atomic_bool m_cut{false};
};
