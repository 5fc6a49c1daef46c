/*
 * Checks the texts a Clip shows for its length, picture size, frame rate and file size, the name
 * given to a codec tag, and the text for a total length. Each helper sets one field on a default
 * Clip and reads back the matching text. The tests pin the edges where a format switches: 60
 * seconds to minutes, 3660 seconds to hours, 1024 MB to gigabytes, and the longer side for the
 * resolution names. One test sets the default locale to German and then restores it.
 */
#include "library/model/Clip.h"
#include "library/model/ClipDisplayTexts.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <limits>

namespace {
// The length of a probed clip: its file was read.
QString duration(double d)
{
    // A nonzero fileSize marks the file as read, as the comment above says; the other helpers set
    // only the field their text reads.
    Clip c;
    c.duration = d;
    c.fileSize = 1;
    return c.durationText();
}
QString resolution(qint64 w, qint64 h)
{
    Clip c;
    c.width = w;
    c.height = h;
    return c.resolutionLabel();
}
QString rate(double f)
{
    Clip c;
    c.frameRate = f;
    return c.frameRateText();
}
QString size(qint64 bytes)
{
    Clip c;
    c.fileSize = bytes;
    return c.fileSizeText();
}
// One binary megabyte, 1024 × 1024 bytes, so 1536 * MB is exactly 1.5 binary gigabytes.
constexpr qint64 MB = 1048576;
// Packs the first four characters big-endian, the first in the top byte, so "avc1" gives 'a' << 24
// | 'v' << 16 | 'c' << 8 | '1'; the fifth array slot is the terminating NUL and is ignored. Each
// char goes through quint8 first so that bytes above 0x7F do not sign-extend into the upper bits.
quint32 fourCC(const char (&code)[5])
{
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) | (quint32(quint8(code[2])) << 8) | quint32(quint8(code[3]));
}
} // namespace

// Below 60 s the text has one decimal and a trailing s, so 59.96 still reads 60.0s because the
// switch follows the value and not the rounded text. From 60 s on it is minutes:seconds with the
// fraction cut, so 61.9 gives 1:01 and 3725 gives 62:05 with no hour field. Negative lengths keep
// the seconds form.
TEST(DisplayTexts, DurationSwitchesToMinutesAtSixtySeconds)
{
    EXPECT_EQ(duration(0), QStringLiteral("0.0s"));
    EXPECT_EQ(duration(12.34), QStringLiteral("12.3s"));
    EXPECT_EQ(duration(59.96), QStringLiteral("60.0s"));
    EXPECT_EQ(duration(60.0), QStringLiteral("1:00"));
    EXPECT_EQ(duration(61.9), QStringLiteral("1:01"));
    EXPECT_EQ(duration(3725), QStringLiteral("62:05"));
    EXPECT_EQ(duration(-2.5), QStringLiteral("-2.5s"));
    // No length is known: none is shown.
    EXPECT_EQ(duration(std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(Clip().durationText(), QString());
}

// previous keeps the default locale so that it can be put back. A German locale would write 12,3
// and 1,5, so the dots show these texts ignore it. EXPECT does not return early, so the restore
// runs even when a check fails.
TEST(DisplayTexts, NumbersIgnoreTheUsersLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(duration(12.34), QStringLiteral("12.3s"));
    EXPECT_EQ(rate(29.97), QStringLiteral("29.97"));
    EXPECT_EQ(size(1536 * MB), QStringLiteral("1.5 GB"));
    QLocale::setDefault(previous);
}

// 2160×3840 is still 4K because only the longer side counts. One pixel short of a named size, 1279
// wide, falls back to width × height with a multiplication sign, and a zero or negative side gives
// no label.
TEST(DisplayTexts, ResolutionLabelGoesByTheLongerSide)
{
    EXPECT_EQ(resolution(3840, 2160), QStringLiteral("4K"));
    EXPECT_EQ(resolution(2160, 3840), QStringLiteral("4K"));
    EXPECT_EQ(resolution(2560, 1440), QStringLiteral("1440p"));
    EXPECT_EQ(resolution(1920, 1080), QStringLiteral("1080p"));
    EXPECT_EQ(resolution(1080, 1920), QStringLiteral("1080p"));
    EXPECT_EQ(resolution(1280, 720), QStringLiteral("720p"));
    EXPECT_EQ(resolution(1279, 720), QStringLiteral("1279\u00D7720"));
    EXPECT_EQ(resolution(0, 0), QString());
    EXPECT_EQ(resolution(640, -1), QString());
}

TEST(DisplayTexts, FrameRateRoundsToHundredths)
{
    EXPECT_EQ(rate(0), QString());
    EXPECT_EQ(rate(std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(rate(29.97), QStringLiteral("29.97"));
    EXPECT_EQ(rate(59.94), QStringLiteral("59.94"));
    EXPECT_EQ(rate(23.976), QStringLiteral("23.98"));
    EXPECT_EQ(rate(30), QStringLiteral("30"));
    EXPECT_EQ(rate(29.999), QStringLiteral("30"));
    EXPECT_EQ(rate(24.999), QStringLiteral("25"));
    EXPECT_EQ(rate(12.5), QStringLiteral("12.50"));
}

// Up to and including 1024 MB the size is shown in whole megabytes, so 0.4 MB shows 0 MB; a single
// byte more switches to gigabytes with one decimal. Zero bytes gives no text.
TEST(DisplayTexts, FileSizeInBinaryMegabytesAndGigabytes)
{
    EXPECT_EQ(size(0), QString());
    EXPECT_EQ(size(10 * MB), QStringLiteral("10 MB"));
    EXPECT_EQ(size(MB * 4 / 10), QStringLiteral("0 MB"));
    EXPECT_EQ(size(1024 * MB), QStringLiteral("1024 MB"));
    EXPECT_EQ(size(1024 * MB + 1), QStringLiteral("1.0 GB"));
    EXPECT_EQ(size(1536 * MB), QStringLiteral("1.5 GB"));
}

// Known tags map to names. Any other tag is shown as its own characters with the blanks at its
// ends trimmed, so " vp9" gives vp9, and a tag that is nothing but spaces gives Unknown.
TEST(DisplayTexts, CodecNamesFromFourCharacterCodes)
{
    EXPECT_EQ(codecName(fourCC("avc1")), QStringLiteral("H.264"));
    EXPECT_EQ(codecName(fourCC("hvc1")), QStringLiteral("HEVC"));
    EXPECT_EQ(codecName(fourCC("apch")), QStringLiteral("ProRes 422 HQ"));
    EXPECT_EQ(codecName(fourCC("ap4x")), QStringLiteral("ProRes 4444 XQ"));
    EXPECT_EQ(codecName(fourCC("hev1")), QStringLiteral("hev1"));
    EXPECT_EQ(codecName(fourCC("aprn")), QStringLiteral("aprn"));
    EXPECT_EQ(codecName(fourCC("    ")), QStringLiteral("Unknown"));
    EXPECT_EQ(codecName(fourCC(" vp9")), QStringLiteral("vp9"));
    EXPECT_EQ(codecName(0x09A07620u), QStringLiteral("v")); // tab, no-break space, "v", space
}

// One bad byte anywhere makes the whole name Unknown; it is never just dropped from the name.
TEST(DisplayTexts, CodecTagsWithUnprintableBytesReadUnknown)
{
    EXPECT_EQ(codecName(0), QStringLiteral("Unknown"));
    EXPECT_EQ(codecName(0x61766300u), QStringLiteral("Unknown")); // "avc" and a NUL
    EXPECT_EQ(codecName(0x610A6231u), QStringLiteral("Unknown")); // a line feed inside
    EXPECT_EQ(codecName(0x0D617663u), QStringLiteral("Unknown")); // a carriage return is no blank to trim
    EXPECT_EQ(codecName(0x617F6331u), QStringLiteral("Unknown")); // DEL
    EXPECT_EQ(codecName(0x61856331u), QStringLiteral("Unknown")); // a C1 control byte
    EXPECT_EQ(codecName(0x61AD6331u), QStringLiteral("Unknown")); // soft hyphen, an invisible format character
    EXPECT_EQ(codecName(0x61097631u), QStringLiteral("Unknown")); // a tab between letters is not trimmed
    // Printable Latin-1 letters and inner spaces stay as they are.
    EXPECT_EQ(codecName(0x61E92031u), QString::fromUtf8("a\u00e9 1"));
}

// Below 3660 s the total is minutes and seconds, so 3600 still reads 60m 0s. From 3660 s on it is
// hours and minutes, with the leftover seconds dropped: 7199 gives 1h 59m. Fractions are cut, so
// 3599.9 gives 59m 59s, and an infinite total reads as zero.
TEST(DisplayTexts, TotalDurationSwitchesToHoursAt3660Seconds)
{
    EXPECT_EQ(formatTotalDuration(0), QStringLiteral("0m 0s"));
    EXPECT_EQ(formatTotalDuration(725), QStringLiteral("12m 5s"));
    EXPECT_EQ(formatTotalDuration(3599.9), QStringLiteral("59m 59s"));
    EXPECT_EQ(formatTotalDuration(3600), QStringLiteral("60m 0s"));
    EXPECT_EQ(formatTotalDuration(3659), QStringLiteral("60m 59s"));
    EXPECT_EQ(formatTotalDuration(3660), QStringLiteral("1h 1m"));
    EXPECT_EQ(formatTotalDuration(7199), QStringLiteral("1h 59m"));
    EXPECT_EQ(formatTotalDuration(86400), QStringLiteral("24h 0m"));
    EXPECT_EQ(formatTotalDuration(std::numeric_limits<double>::infinity()), QStringLiteral("0m 0s"));
}
