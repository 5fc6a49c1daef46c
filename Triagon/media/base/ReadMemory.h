#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <map>
#include <memory>

// The bytes of one media file that the calling thread has read while the
// memory is bound to it: read again (another opening of the file reads its
// header, a search of the file's end widens over what it read), they come
// from memory, so that the disk is asked for each byte once. On a network
// share every read is a request; on any disk a second read is a seek.
//
// The media files' inputs (MediaFileInput) read through the memory bound to
// the thread they are read on, for the file it holds. It keeps at most
// maxKeptBytes; later bytes are read from the file as usual. A memory lives
// only as long as the work that binds it (a probe, the measure of a length),
// so a file that changes on disk is read afresh by the next one. One thread.
class ReadMemory
{
public:
    static constexpr qint64 maxKeptBytes = qint64(16) << 20;

    // Binds a memory of path to the calling thread while it lives, the one
    // already bound when it holds path (the outer work's), else a new one.
    class Bind
    {
    public:
        explicit Bind(const QString &path);
        ~Bind();
        Bind(const Bind &) = delete;
        Bind &operator=(const Bind &) = delete;

    private:
        std::unique_ptr<ReadMemory> m_own;
        ReadMemory *m_previous;
    };
    // The memory bound to the calling thread if it holds path, else none.
    static ReadMemory *currentFor(const QString &path);

    // Copies what is kept from byte `at` on, at most `size` bytes; the count
    // (0: nothing kept at `at`).
    int copy(qint64 at, uint8_t *buffer, int size) const;
    // Where the next kept bytes after `at` begin (a read from the file
    // stops there); the largest position when none do.
    qint64 keptFrom(qint64 at) const;
    // Keeps `count` bytes read from the file at `at` (not kept yet).
    void keep(qint64 at, const uint8_t *bytes, int count);

private:
    explicit ReadMemory(QString path) : m_path(std::move(path)) {}

    const QString m_path;
    std::map<qint64, QByteArray> m_ranges; // by first byte; apart from each other
    qint64 m_kept = 0;
};
