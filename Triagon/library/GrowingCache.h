#pragma once

#include <QtGlobal>

#include <optional>

// A view derived from the clip list that takes in clips appended to the
// list one by one: it holds what the first `clips` clips give (nothing while
// unset), and its next read takes in the clips after those.
template <typename T>
struct GrowingCache
{
    std::optional<T> value;
    qsizetype clips = 0;

    void reset()
    {
        value.reset();
        clips = 0;
    }
};
