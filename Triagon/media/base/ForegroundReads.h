#pragma once

#include <atomic>
#include <chrono>

// Reads the user waits for (a poster of a card in view, a hover frame, the
// full player) against reads nobody waits for (a card's sound peaks, an
// unattended loudness run). The foreground paths hold a Token around their
// reads; background readers call waitForQuiet() between packets, and so stand
// still while any foreground read is in flight and for a short quiet after
// the last one ends (a hover or a timeline drag is a burst of reads, and
// each gap in it would otherwise let a background read queue up on the
// disk ahead of the next one).
//
// Process-wide: one disk head serves every reader of the process alike.
// Thread-safe; a token costs an atomic add when nobody waits.
namespace ForegroundReads {

// How long background readers keep still after the last foreground read.
inline constexpr std::chrono::milliseconds quietAfterRead{250};

class Token
{
public:
    Token();
    ~Token();
    Token(const Token &) = delete;
    Token &operator=(const Token &) = delete;

    // The read is no longer waited for (its reader was let go while a disk
    // holds it): background readers go on from now, not once it returns.
    // Any thread; the token's end then does nothing more.
    void release();

private:
    std::atomic_bool m_held{true};
};

// Foreground reads in flight now.
int inFlight();

// Returns once no foreground read has been in flight for `quietAfterRead`,
// or at once when `cancel` is set (checked at least every 50 ms). Returns
// true when it had to wait.
bool waitForQuiet(const std::atomic_bool *cancel = nullptr);

// For benchmarks comparing with the old behaviour: background readers do
// not wait at all while this is off.
void setPausingEnabled(bool enabled);

} // namespace ForegroundReads
