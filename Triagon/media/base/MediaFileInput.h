#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

extern "C" {
#include <libavformat/avio.h>
}

// The bytes of one media file as FFmpeg reads them: our own I/O over a file
// descriptor (read with pread), in place of FFmpeg's file protocol, so that
// every call on the file can be interrupted by its reader's owner and is
// timed and judged by the reader's ReadWatch (the watch bound to the thread
// that calls), and bytes the thread read already come from its ReadMemory.
// Only regular files are opened (MediaFileGate).
//
// A read that fails gives FFmpeg the system's error; one that finds the
// reader interrupted (the format's flag, or its watch stopped) gives
// AVERROR_EXIT without touching the file. The interrupt callback for the
// format context (AVIOInterruptCB) asks the same.
class MediaFileInput
{
public:
    // Opens path to read; none with *error when it is not a regular file or
    // cannot be opened. `interrupt` (may be null) is the reader's flag.
    static std::shared_ptr<MediaFileInput> open(const QString &path, const std::atomic_bool *interrupt, QString *error);
    ~MediaFileInput();
    MediaFileInput(const MediaFileInput &) = delete;
    MediaFileInput &operator=(const MediaFileInput &) = delete;

    AVIOContext *io() const { return m_io; }
    AVIOInterruptCB interruptCallback() { return AVIOInterruptCB{&MediaFileInput::interruptRequested, this}; }
    // Set on the thread that reads.
    void setInterruptFlag(const std::atomic_bool *flag) { m_interrupt = flag; }
    bool isInterrupted() const;

    // Stands in for the file system in tests: called on the calling thread
    // before every call on a media file (its look-up and open, each read,
    // its close) with the file's path; it may wait (a disk that does not answer), and
    // an errno value other than 0 makes the call fail with that error (a
    // disk pulled out; a close happens all the same). An empty function
    // removes it.
    using CallHook = std::function<int(const QString &path)>;
    static void setCallHook(CallHook hook);
    // The hook's answer for path (0 without a hook). Other calls on a
    // clip's file (whether it is there at all) ask it too, so that a test's
    // disk stands in for every look at the file.
    static int hookError(const QString &path);

private:
    MediaFileInput() = default;
    static int read(void *opaque, uint8_t *buffer, int size);
    static int64_t seek(void *opaque, int64_t offset, int whence);
    // The file's size now, or FFmpeg's error.
    int64_t size() const;
    static int interruptRequested(void *opaque);

    QString m_path;
    int m_fd = -1;
    qint64 m_position = 0;
    AVIOContext *m_io = nullptr;
    const std::atomic_bool *m_interrupt = nullptr;
};
