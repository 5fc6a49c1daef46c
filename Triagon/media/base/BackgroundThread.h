#pragma once

// Processor priority of threads that do nothing but background work.
namespace BackgroundThread {

// The calling thread, and the threads it starts from now on, get the nice
// value `nice` (0 ordinary, 19 the lowest) unless they have a lower
// priority already: the window's thread is then served first whenever the
// processors are busy. An ordinary thread cannot raise its priority again,
// so only threads that do nothing else are lowered.
void lowerPriority(int nice);

} // namespace BackgroundThread
