#pragma once

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <optional>

// One recording date read for a clip: which clip, the file it was read
// from, and the date (none when the file has no readable one).
struct RecordingDateResult
{
    QUuid clipID;
    QUrl url;
    std::optional<QDateTime> date;
};
