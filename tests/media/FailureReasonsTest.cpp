// Files whose pictures cannot be shown say why, in the player and, once a
// file, in the log when their posters cannot be made: a codec FFmpeg cannot
// decode (by its tag, or by Matroska's CodecID), an init segment or a file
// cut inside its first picture, pictures the decoder refuses (with its
// reason), an encrypted file the demuxer refuses. The files are made here,
// patched where a tool cannot make them.
#include "app/LogCapture.h"
#include "app/Loggers.h"
#include "media/posters/ThumbnailGenerator.h"
#include "media/playback/VideoPlayer.h"
#include "support/FileBytes.h"
#include "support/PlayerWaits.h"
#include "support/TestMedia.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FailureReasons, AFileWithoutPicturesSaysWhyInThePlayerAndOnceInThePostersLog)
{
    const QString encrypted = QStringLiteral("The video is encrypted and cannot be decoded");
    const QString noPictures = QStringLiteral("The file holds no pictures");
    const QString vvc = QStringLiteral("The codec vvc1 is not supported");
    const QString unknownCodec = QStringLiteral("The codec V_MPEG4/ISO/XYZ is not supported");
    const QString undecodable = QStringLiteral("Cannot decode the video: Invalid PNG signature 0x00000000.");
    const struct
    {
        const char *name, *coding;
        std::function<bool(QByteArray &)> change;
        QString reason, playerText; // in the log, and what the player says
    } cases[] = {
        // The sample entry of an H.264 track renamed to VVC's, which FFmpeg has no decoder for.
        {"vvc.mp4", "",
         [](QByteArray &bytes) {
             const qsizetype entry = bytes.indexOf("avc1", bytes.indexOf("stsd"));
             if (entry >= 0)
                 bytes.replace(entry, 4, "vvc1");
             return entry >= 0;
         },
         vvc, vvc},
        // A fragmented file cut before its first fragment: its header alone.
        {"init.mp4", "-movflags frag_keyframe+empty_moov+default_base_moof",
         [](QByteArray &bytes) {
             const qsizetype fragment = bytes.indexOf("moof");
             if (fragment >= 4)
                 bytes.truncate(fragment - 4);
             return fragment >= 4;
         },
         noPictures, QStringLiteral("No picture can be decoded: ") + noPictures},
        // A camera's file cut inside its first picture.
        {"stub.mp4", "-movflags faststart", FileBytes::cutInsideFirstSample, noPictures,
         QStringLiteral("No picture can be decoded: ") + noPictures},
        // Pictures whose every byte is there but which do not decode: PNG
        // frames without their signature.
        {"unsigned.mov", "-c:v png",
         [](QByteArray &bytes) {
             const QByteArray signature = QByteArray::fromHex("89504E470D0A1A0A");
             const qsizetype frames = bytes.count(signature);
             bytes.replace(signature, QByteArray(signature.size(), '\0'));
             return frames > 0;
         },
         undecodable, QStringLiteral("No picture can be decoded: ") + undecodable},
        // A Matroska track whose CodecID FFmpeg knows no codec by.
        {"unknown.mkv", "",
         [](QByteArray &bytes) {
             const qsizetype id = bytes.indexOf("V_MPEG4/ISO/AVC");
             if (id >= 0)
                 bytes.replace(id, 15, "V_MPEG4/ISO/XYZ");
             return id >= 0;
         },
         unknownCodec, unknownCodec},
        // Common Encryption whose sample encryption box claims more samples
        // than it holds: the demuxer refuses the whole file.
        {"encrypted.mp4",
         "-encryption_scheme cenc-aes-ctr -encryption_key 00112233445566778899aabbccddeeff -encryption_kid "
         "00112233445566778899aabbccddeeff",
         [](QByteArray &bytes) {
             const qsizetype box = bytes.indexOf("senc");
             if (box >= 0)
                 FileBytes::setU32(bytes, box + 8, 0xFFFF);
             return box >= 0;
         },
         encrypted, encrypted},
    };
    QTemporaryDir dir;
    LogCapture log(sessionLogger().categoryName());
    ThumbnailGenerator generator;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(TestMedia::lavfiClip(path, QStringLiteral("testsrc2=size=64x48:rate=25"), 0.4,
                                         TestMedia::words("-c:v libx264 -preset ultrafast -pix_fmt yuv420p") + TestMedia::words(c.coding)));
        ASSERT_TRUE(FileBytes::patch(path, c.change));
        const auto player = PlayerWaits::readyPlayer(path, VideoPlayer::Options::fullPlayer(), QSize(640, 360));
        EXPECT_FALSE(player->isReadyForDisplay());
        EXPECT_EQ(player->errorText(), c.playerText);
        // Two posters of the file, and one line in the log for them.
        for (const double seconds : {0.01, 0.2})
            EXPECT_TRUE(generator.thumbnail(path, seconds, QSize(160, 90)).result().isNull());
        EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("No poster of %1: %2").arg(QString::fromLatin1(c.name), c.reason)), 1);
    }
}
