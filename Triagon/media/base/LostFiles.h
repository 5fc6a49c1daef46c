#pragma once

#include <QObject>
#include <QString>

// Where every reader of a media file says that a call on it failed because
// the file or its disk is gone (ReadWatch::meansGone: the file removed, the
// disk pulled, its share gone). The media files' inputs report it
// (MediaFileInput), whichever reader calls: the probe, posters, the scrub
// players, sound peaks, loudness and the player alike. The session listens
// and takes the clip offline. Thread-safe: fileLost is sent on the thread
// that read, so that a receiver elsewhere gets it queued.
class LostFiles : public QObject
{
    Q_OBJECT
public:
    static LostFiles &instance();

    // A call on path failed with `error` (an errno value); only errors that
    // mean the file or its disk is gone are passed on.
    static void report(const QString &path, int error);

Q_SIGNALS:
    void fileLost(const QString &path, int error);

private:
    LostFiles() = default;
};
