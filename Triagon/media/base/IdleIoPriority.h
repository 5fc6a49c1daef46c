#pragma once

// While one lives, the calling thread's disk reads are served only when no
// other reader wants the disk (Linux's idle I/O class, on schedulers that
// honour it: BFQ, and CFQ before it). The thread's own earlier priority comes
// back when it ends, so that a pooled thread leaves background work as it
// came to it. Made and ended on the same thread. Where the call is refused
// the thread keeps its priority and nothing else changes.
class IdleIoPriority
{
public:
    IdleIoPriority();
    ~IdleIoPriority();
    IdleIoPriority(const IdleIoPriority &) = delete;
    IdleIoPriority &operator=(const IdleIoPriority &) = delete;

    // Whether the thread is in the idle class now.
    bool isIdle() const { return m_applied; }

    // The calling thread's I/O priority as the kernel holds it (class in the
    // top bits), or -1 when it cannot be read.
    static int currentThreadPriority();
    static constexpr int idleClass = 3;
    static constexpr int classShift = 13;

private:
    int m_previous = -1;
    bool m_applied = false;
};
