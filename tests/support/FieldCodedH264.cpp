/*
 * Makes a field-coded H.264 test clip in MPEG-TS by having the ffmpeg tool encode twice as many
 * frames at half the height, then rewriting their headers bit by bit. units() splits the Annex B
 * stream, unescaped() removes the emulation prevention bytes, and BitReader reads the syntax while
 * BitWriter writes it again; escaped() then restores the escapes, and a four-byte start code goes
 * in front of each unit. The sequence parameter set must come before the slices, because it sets
 * frameNumberBits, which every slice rewrite uses. A running field count gives each slice its
 * parity and its pair's frame number. A second ffmpeg run copies the rewritten stream into the
 * container.
 */
#include "support/FieldCodedH264.h"

#include "support/TestMedia.h"

#include <QByteArray>
#include <QFile>

#include <vector>

namespace {

// The bits of a NAL unit's payload, without its emulation prevention bytes.
class BitReader
{
public:
    explicit BitReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    int bit()
    {
        // Bits are read most significant first: position 10 is byte 1, shifted right by 7 - 2 = 5.
        const int value = (uchar(m_bytes[m_position >> 3]) >> (7 - (m_position & 7))) & 1;
        ++m_position;
        return value;
    }
    quint32 bits(int count)
    {
        quint32 value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | quint32(bit());
        return value;
    }
    quint32 ue()
    {
        int zeros = 0;
        while (bit() == 0)
            ++zeros;
        // Exp-Golomb: n leading zeros, a one, then n bits added to 2^n - 1; the bits 00111 give
        // zeros 2, then 3 + 3 = 6.
        return (1u << zeros) - 1 + bits(zeros);
    }
    qint64 position() const { return m_position; }
    // Where the payload's stop bit lies.
    qint64 stopBit() const
    {
        // Trailing zero bytes are skipped, and the lowest set bit of the last non-zero byte is the
        // stop bit; a last byte 0x80 at index 9 gives 9 * 8 + 7 - 7 = 72, so all syntax lies
        // before bit 72.
        qint64 at = m_bytes.size() - 1;
        while (at > 0 && m_bytes[at] == 0)
            --at;
        int trailing = 0;
        while (trailing < 7 && !((uchar(m_bytes[at]) >> trailing) & 1))
            ++trailing;
        return at * 8 + 7 - trailing;
    }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

class BitWriter
{
public:
    void bits(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            m_bits.push_back((value >> i) & 1);
    }
    void ue(quint32 value)
    {
        // The code is the value plus one in `length` bits, after `length - 1` zeros: 6 becomes 7,
        // length 3, written 00 111.
        const int length = 32 - __builtin_clz(value + 1);
        bits(0, length - 1);
        bits(value + 1, length);
    }
    void copyUpTo(BitReader &reader, qint64 end)
    {
        while (reader.position() < end)
            m_bits.push_back(reader.bit());
    }
    // The payload with its stop bit, in bytes.
    QByteArray bytes()
    {
        // A new stop bit and zero padding close the payload, because copyUpTo stops short of the
        // old stop bit and the rewritten fields change the bit count.
        m_bits.push_back(1);
        while (m_bits.size() % 8)
            m_bits.push_back(0);
        QByteArray out(qsizetype(m_bits.size() / 8), '\0');
        for (size_t i = 0; i < m_bits.size(); ++i)
            out[qsizetype(i / 8)] = char(uchar(out[qsizetype(i / 8)]) | (m_bits[i] << (7 - i % 8)));
        return out;
    }

private:
    std::vector<int> m_bits;
};

QByteArray unescaped(const QByteArray &nal)
{
    QByteArray out;
    int zeros = 0;
    for (const char byte : nal) {
        // A 0x03 after two zeros is an emulation prevention byte; dropping it and resetting the
        // count turns 00 00 03 00 into 00 00 00.
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        out.append(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
}

QByteArray escaped(const QByteArray &payload)
{
    QByteArray out;
    int zeros = 0;
    for (const char byte : payload) {
        // Any byte up to 0x03 after two zeros would read as a start code or an escape, so a 0x03
        // goes in first; the payload ends in its stop bit's non-zero byte, so no trailing zeros
        // need guarding.
        if (zeros >= 2 && uchar(byte) <= 3) {
            out.append(char(3));
            zeros = 0;
        }
        out.append(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
}

// The NAL units of an Annex B stream.
std::vector<QByteArray> units(const QByteArray &stream)
{
    std::vector<QByteArray> found;
    const QByteArray startCode("\0\0\1", 3);
    for (qsizetype at = stream.indexOf(startCode); at >= 0;) {
        const qsizetype next = stream.indexOf(startCode, at + 3);
        QByteArray unit = stream.mid(at + 3, next < 0 ? -1 : next - at - 3);
        // A four-byte start code leaves its leading zero at the end of the unit before it, and
        // chopping trailing zeros removes it.
        while (unit.endsWith('\0'))
            unit.chop(1);
        found.push_back(unit);
        at = next;
    }
    return found;
}

} // namespace

bool FieldCodedH264::make(const QString &path, int pictures, int width, int height)
{
    // Main profile, CAVLC, one slice, no B pictures: the order of the
    // pictures counted by their numbers (no order counts in the slices).
    const QString fields = path + QStringLiteral(".fields.h264");
    if (!TestMedia::runFfmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                          QStringLiteral("testsrc2=size=%1x%2:rate=25").arg(width).arg(height / 2),
                                          QStringLiteral("-frames:v"), QString::number(2 * pictures)}
                              + TestMedia::words("-pix_fmt yuv420p -c:v libx264 -profile:v main -threads 1 -x264-params "
                                                 "bframes=0:cabac=0:slices=1:keyint=1000:scenecut=0:ref=1 -f h264")
                              + QStringList{fields}))
        return false;
    QFile in(fields);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray out;
    int frameNumberBits = 0;
    int field = 0;
    for (const QByteArray &unit : units(in.readAll())) {
        // The low five bits of the first byte are the NAL unit type: 7 is a sequence parameter
        // set, 5 and 1 are slices of IDR and other pictures; every other unit passes unchanged.
        const int type = uchar(unit[0]) & 31;
        QByteArray rewritten = unit;
        if (type == 7 || type == 1 || type == 5) {
            BitReader reader(unescaped(unit.mid(1)));
            BitWriter writer;
            if (type == 7) {
                // Profile, constraints and level; the ID; the frame number's
                // size; the order count's type (2: none in the slices); the
                // references, gaps, width and height; frames of field pairs,
                // not frames of macroblock pairs.
                writer.bits(reader.bits(24), 24);
                writer.ue(reader.ue());
                const quint32 frameNumber = reader.ue();
                // The field holds the frame number's bit count minus four, so 0 means 4 bits.
                frameNumberBits = int(frameNumber) + 4;
                writer.ue(frameNumber);
                // Only order count type 2 has no further fields here, so any other type would
                // misplace every read that follows.
                if (reader.ue() != 2)
                    return false;
                writer.ue(2);
                writer.ue(reader.ue());
                writer.bits(reader.bit(), 1);
                writer.ue(reader.ue());
                writer.ue(reader.ue());
                if (reader.bit() != 1)
                    return false;
                // Frames-only is written as 0 and macroblock-pair adaptivity as 0. The height read
                // above in map units now counts macroblock pairs, so a field 32 high (value 1)
                // declares a picture 2 × (1 + 1) × 16 = 64 high.
                writer.bits(0, 2);
            } else {
                // First macroblock, type, picture set; the frame number, the
                // pair's; a field, top or bottom.
                writer.ue(reader.ue());
                writer.ue(reader.ue());
                writer.ue(reader.ue());
                // The old number is dropped because each half-height picture had its own: fields 0
                // and 1 share 0, fields 2 and 3 share 1, and the number wraps at
                // 2^frameNumberBits, so with 4 bits field 32 gets 0 again.
                reader.bits(frameNumberBits);
                writer.bits(quint32(field / 2) % (1u << frameNumberBits), frameNumberBits);
                writer.bits(1, 1);
                // Even counts become top fields and odd counts bottom, pairing consecutive encoder
                // pictures.
                writer.bits(quint32(field % 2), 1);
                ++field;
            }
            // The rest of the header and the slice data are copied bit for bit up to the old stop
            // bit; this works only because CAVLC slice data needs no byte alignment, unlike CABAC.
            writer.copyUpTo(reader, reader.stopBit());
            // The one-byte NAL header is kept; only the payload is rebuilt.
            rewritten = unit.left(1) + escaped(writer.bytes());
        }
        // Every unit, rewritten or not, gets a four-byte start code.
        out += QByteArray("\0\0\0\1", 4) + rewritten;
    }
    in.close();
    // The intermediate file is overwritten in place with the rewritten stream.
    QFile rewrittenFile(fields);
    if (!rewrittenFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || rewrittenFile.write(out) != out.size())
        return false;
    rewrittenFile.close();
    // A raw H.264 stream carries no times, so -framerate 25 supplies them for the copy into
    // MPEG-TS.
    const bool made = TestMedia::runFfmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("h264"), QStringLiteral("-framerate"),
                                                       QStringLiteral("25"), QStringLiteral("-i"), fields}
                                           + TestMedia::words("-c copy -f mpegts") + QStringList{path});
    QFile::remove(fields);
    return made;
}
