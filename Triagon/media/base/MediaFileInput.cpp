/*
 * Gives FFmpeg an AVIOContext that reads a media file with pread at a position of its own. Each
 * read first checks the reader's interrupt flag and its bound ReadWatch, is timed as a
 * ReadWatch::Call, asks the test hook, and is served from the thread's ReadMemory where that holds
 * the bytes. open() admits only regular files and hands this object to the context as its opaque
 * pointer, which read(), seek() and interruptRequested() cast back. A failing call is noted on the
 * watch and reported to LostFiles.
 */
#include "media/base/MediaFileInput.h"

#include "media/base/LostFiles.h"
#include "media/base/MediaFileGate.h"
#include "media/base/ReadMemory.h"
#include "media/base/ReadWatch.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

// FFmpeg's own file protocol reads in pieces of this size.
constexpr int bufferSize = 32 * 1024;

std::mutex g_hookMutex;
// Lets hookError skip the mutex when no hook is set; it is written under the mutex together with
// g_hook.
std::atomic_bool g_hookSet{false};
MediaFileInput::CallHook g_hook;

} // namespace

void MediaFileInput::setCallHook(CallHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
    g_hookSet.store(bool(g_hook));
}

int MediaFileInput::hookError(const QString &path)
{
    if (!g_hookSet.load())
        return 0;
    CallHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        // The hook is copied out and called after the lock is let go, so a hook that waits does
        // not block setCallHook or other threads' calls.
        hook = g_hook;
    }
    return hook ? hook(path) : 0;
}

std::shared_ptr<MediaFileInput> MediaFileInput::open(const QString &path, const std::atomic_bool *interrupt, QString *error)
{
    ReadWatch *watch = ReadWatch::current();
    const auto fail = [&](int code) {
        if (watch)
            watch->noteFailure(code, path);
        LostFiles::report(path, code);
        if (error)
            *error = QStringLiteral("Cannot open the file: ") + QString::fromLocal8Bit(std::strerror(code));
        return nullptr;
    };
    // A reader already interrupted, or one whose watch is stopped, makes no file call at all, and
    // nothing is reported as lost.
    if ((interrupt && interrupt->load()) || (watch && watch->isStopped())) {
        if (error)
            *error = QStringLiteral("Interrupted");
        return nullptr;
    }
    int fd = -1;
    {
        // The hook, the stat and the open are timed as one call, so a disk that holds any of them
        // shows in waitingMs.
        const ReadWatch::Call call;
        if (const int code = hookError(path))
            return fail(code);
        const QByteArray name = QFile::encodeName(path);
        struct stat info
        {
        };
        if (path.isEmpty() || ::stat(name.constData(), &info) != 0)
            return fail(path.isEmpty() ? ENOENT : errno);
        // Only regular files: opening a pipe waits for a writer, for ever.
        if (!S_ISREG(info.st_mode)) {
            // admits() fills *error with the path's kind and logs it once; fail() is not used
            // here, so the watch notes nothing and LostFiles hears nothing.
            MediaFileGate::admits(path, error);
            return nullptr;
        }
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
    }
    // From here the descriptor belongs to the object, so a failure below closes it through the
    // destructor.
    std::shared_ptr<MediaFileInput> input(new MediaFileInput);
    input->m_path = path;
    input->m_fd = fd;
    input->m_interrupt = interrupt;
    auto *buffer = static_cast<unsigned char *>(av_malloc(bufferSize));
    input->m_io = buffer ? avio_alloc_context(buffer, bufferSize, 0, input.get(), &MediaFileInput::read, nullptr, &MediaFileInput::seek)
                         : nullptr;
    if (!input->m_io) {
        av_free(buffer);
        if (error)
            *error = QStringLiteral("Out of memory");
        return nullptr;
    }
    return input;
}

MediaFileInput::~MediaFileInput()
{
    if (m_io) {
        // The buffer is freed on its own, because avio_context_free does not free it.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_fd >= 0) {
        // A disk that holds its calls holds the close too (a FUSE disk is
        // asked to flush the file): the hook sees it as one.
        hookError(m_path);
        ::close(m_fd);
    }
}

bool MediaFileInput::isInterrupted() const
{
    const ReadWatch *watch = ReadWatch::current();
    return (m_interrupt && m_interrupt->load()) || (watch && watch->isStopped());
}

int MediaFileInput::interruptRequested(void *opaque)
{
    return static_cast<const MediaFileInput *>(opaque)->isInterrupted() ? 1 : 0;
}

int MediaFileInput::read(void *opaque, uint8_t *buffer, int size)
{
    auto *self = static_cast<MediaFileInput *>(opaque);
    if (self->isInterrupted())
        return AVERROR_EXIT;
    // Bytes this thread read already come from memory; a read from the
    // file stops where the next kept ones begin.
    ReadMemory *memory = ReadMemory::currentFor(self->m_path);
    if (memory) {
        // Example: with bytes 0 to 4095 kept and the position at 1000, a request for 32768 bytes
        // copies 3096 from memory and does not touch the file.
        if (const int copied = memory->copy(self->m_position, buffer, size)) {
            self->m_position += copied;
            return copied;
        }
        // Nothing is kept at this position, so the file read is cut short where the next kept
        // range begins. Example: at position 0 with a range kept from 4096, a request for 32768
        // bytes reads 4096. With no later range, keptFrom gives the largest qint64 and the size
        // stays as asked.
        size = int(std::min<qint64>(size, memory->keptFrom(self->m_position) - self->m_position));
    }
    ReadWatch *watch = ReadWatch::current();
    ssize_t count = 0;
    int code = 0;
    {
        const ReadWatch::Call call;
        code = hookError(self->m_path);
        if (code == 0) {
            do
                count = ::pread(self->m_fd, buffer, size_t(size), self->m_position);
            while (count < 0 && errno == EINTR);
            if (count < 0)
                code = errno;
        }
    }
    if (code != 0) {
        // A failure that comes after the watch was stopped is not noted on it, but LostFiles still
        // hears of it.
        if (watch && !watch->isStopped())
            watch->noteFailure(code, self->m_path);
        LostFiles::report(self->m_path, code);
        return AVERROR(code);
    }
    if (count == 0)
        return AVERROR_EOF;
    // Only bytes that really came from the file are kept, and they are kept at the position they
    // were read from, before that position moves on.
    if (memory)
        memory->keep(self->m_position, buffer, int(count));
    self->m_position += count;
    return int(count);
}

int64_t MediaFileInput::size() const
{
    const ReadWatch::Call call;
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0)
        return AVERROR(errno);
    return info.st_size;
}

int64_t MediaFileInput::seek(void *opaque, int64_t offset, int whence)
{
    auto *self = static_cast<MediaFileInput *>(opaque);
    qint64 target = 0;
    // AVSEEK_FORCE is masked off, so a forced seek is handled like a plain one.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        // AVSEEK_SIZE asks for the size only; the position does not move.
        return self->size();
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = self->m_position + offset;
        break;
    case SEEK_END: {
        const int64_t size = self->size();
        if (size < 0)
            return size;
        target = size + offset;
        break;
    }
    default:
        return AVERROR(EINVAL);
    }
    // A target past the end is accepted, and the next pread then returns 0 (EOF). Example:
    // SEEK_END with offset -10 on a 1000-byte file sets the position to 990.
    if (target < 0)
        return AVERROR(EINVAL);
    self->m_position = target;
    return target;
}
