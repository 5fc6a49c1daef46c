#pragma once

// The end of the process once the application has quit: the session is
// saved and given up, its window gone. Readers let go (DetachedThreads) end
// within moments when no disk holds them; one that a disk holds must not
// find what it touches destroyed under it when its call returns, so the
// process then ends at once (_exit) with the application's status, as far
// as the kernel lets it (a read the disk has in hand keeps it until it
// returns).
namespace ProcessEnd {

// How long the end waits for readers let go.
inline constexpr int letGoPatienceMs = 500;

// Returns the status when nothing let go is still out; else never returns.
int afterApplication(int status);

} // namespace ProcessEnd
