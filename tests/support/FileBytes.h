#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <utility>

// Files patched in place where the ffmpeg tool cannot write the case: the
// bytes read, changed and written back, and the boxes of an MP4 found and
// their big-endian fields read and written.
class FileBytes
{
public:
    // Rewrites path with `change` applied to its bytes; false when the file
    // cannot be read or written, or `change` found nothing to change.
    static bool patch(const QString &path, const std::function<bool(QByteArray &)> &change)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = file.readAll();
        file.close();
        if (!change(bytes) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return file.write(bytes) == bytes.size();
    }

    // Where the boxes of `type` start in an MP4's bytes, at any depth.
    static QList<qint64> boxes(const QByteArray &bytes, const char *type, qint64 from = 0, qint64 to = -1)
    {
        static const QByteArrayList holders{"moov", "trak", "edts", "mdia", "minf", "stbl", "mvex", "moof", "traf"};
        QList<qint64> found;
        to = to < 0 ? bytes.size() : to;
        for (qint64 at = from; at + 8 <= to;) {
            const qint64 size = u32(bytes, at);
            const QByteArray name = bytes.mid(at + 4, 4);
            if (size < 8 || at + size > to)
                break;
            if (name == type)
                found << at;
            if (holders.contains(name))
                found << boxes(bytes, type, at + 8, at + size);
            at += size;
        }
        return found;
    }
    // The first box of `type`, or -1.
    static qint64 box(const QByteArray &bytes, const char *type) { return boxes(bytes, type).value(0, -1); }

    // Where the first `count` samples of an MP4 of one track start, one
    // after the other from its first chunk, and how long each is; fewer when
    // its tables list fewer.
    static QList<std::pair<qint64, qint64>> samples(const QByteArray &bytes, int count)
    {
        QList<std::pair<qint64, qint64>> found;
        const qint64 offsets = box(bytes, "stco"), sizes = box(bytes, "stsz");
        if (offsets < 0 || sizes < 0 || u32(bytes, offsets + 12) == 0)
            return found;
        qint64 at = u32(bytes, offsets + 16);
        const quint32 fixed = u32(bytes, sizes + 12);
        for (int i = 0; i < int(std::min<quint32>(quint32(count), u32(bytes, sizes + 16))); ++i) {
            const qint64 size = fixed ? fixed : u32(bytes, sizes + 20 + 4 * i);
            found.append({at, size});
            at += size;
        }
        return found;
    }
    // Cuts an MP4 (its header in front) inside its first sample.
    static bool cutInsideFirstSample(QByteArray &bytes)
    {
        const QList<std::pair<qint64, qint64>> first = samples(bytes, 1);
        if (first.isEmpty() || first[0].first + first[0].second > bytes.size())
            return false;
        bytes.truncate(first[0].first + first[0].second / 2);
        return true;
    }

    static quint32 u32(const QByteArray &bytes, qint64 at) { return qFromBigEndian<quint32>(bytes.constData() + at); }
    static void setU32(QByteArray &bytes, qint64 at, quint32 value) { qToBigEndian(value, bytes.data() + at); }
    static quint64 u64(const QByteArray &bytes, qint64 at) { return qFromBigEndian<quint64>(bytes.constData() + at); }
    static void setU64(QByteArray &bytes, qint64 at, quint64 value) { qToBigEndian(value, bytes.data() + at); }
};
