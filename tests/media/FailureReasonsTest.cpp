// Files whose pictures cannot be shown say why, in the player and, once a
// file, in the log when their posters cannot be made: a codec FFmpeg cannot
// decode, an init segment without pictures, an encrypted file the demuxer
// refuses. The files are made here, patched where a tool cannot make them.
#include "app/LogCapture.h"
#include "app/Loggers.h"
#include "media/ThumbnailGenerator.h"
#include "media/VideoPlayer.h"
#include "support/PlayerWaits.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QStringList words(const char *line)
{
    return QString::fromLatin1(line).split(QLatin1Char(' '));
}

// Rewrites path with `change` applied to its bytes; false when it found nothing to change.
bool patch(const QString &path, const std::function<bool(QByteArray &)> &change)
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

} // namespace

TEST(FailureReasons, AFileWithoutPicturesSaysWhyInThePlayerAndOnceInThePostersLog)
{
    QTemporaryDir dir;
    const QStringList h264 = words("-c:v libx264 -preset ultrafast -pix_fmt yuv420p");
    const QString source = QStringLiteral("testsrc2=size=64x48:rate=25");
    // The sample entry of an H.264 track renamed to VVC's, which FFmpeg has no decoder for.
    const QString vvc = dir.filePath(QStringLiteral("vvc.mp4"));
    ASSERT_TRUE(TestMedia::lavfiClip(vvc, source, 0.4, h264));
    ASSERT_TRUE(patch(vvc, [](QByteArray &bytes) {
        const qsizetype entry = bytes.indexOf("avc1", bytes.indexOf("stsd"));
        if (entry < 0)
            return false;
        bytes.replace(entry, 4, "vvc1");
        return true;
    }));
    // A fragmented file cut before its first fragment: its header alone.
    const QString init = dir.filePath(QStringLiteral("init.mp4"));
    ASSERT_TRUE(TestMedia::lavfiClip(init, source, 0.4, h264 + words("-movflags frag_keyframe+empty_moov+default_base_moof")));
    ASSERT_TRUE(patch(init, [](QByteArray &bytes) {
        const qsizetype fragment = bytes.indexOf("moof");
        if (fragment < 4)
            return false;
        bytes.truncate(fragment - 4);
        return true;
    }));
    // Common Encryption whose sample encryption box claims more samples
    // than it holds: the demuxer refuses the whole file.
    const QString encrypted = dir.filePath(QStringLiteral("encrypted.mp4"));
    ASSERT_TRUE(TestMedia::lavfiClip(encrypted, source, 0.4,
                                     h264 + words("-encryption_scheme cenc-aes-ctr -encryption_key 00112233445566778899aabbccddeeff")
                                         + words("-encryption_kid 00112233445566778899aabbccddeeff")));
    ASSERT_TRUE(patch(encrypted, [](QByteArray &bytes) {
        const qsizetype box = bytes.indexOf("senc");
        if (box < 0)
            return false;
        qToBigEndian<quint32>(0xFFFF, bytes.data() + box + 8);
        return true;
    }));

    struct Case
    {
        QString path;
        QString reason;
        QString playerText; // what the player says
    };
    const QString encryptedText = QStringLiteral("The video is encrypted and cannot be decoded");
    const QString noPictures = QStringLiteral("The file holds no pictures");
    const QList<Case> cases{
        {vvc, QStringLiteral("The codec vvc1 is not supported"), QStringLiteral("The codec vvc1 is not supported")},
        {init, noPictures, QStringLiteral("No picture can be decoded: ") + noPictures},
        {encrypted, encryptedText, encryptedText},
    };
    LogCapture log(sessionLogger().categoryName());
    ThumbnailGenerator generator;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto player = PlayerWaits::readyPlayer(c.path, VideoPlayer::Options::fullPlayer(), QSize(640, 360));
        EXPECT_FALSE(player->isReadyForDisplay());
        EXPECT_EQ(player->errorText(), c.playerText);
        // Two posters of the file, and one line in the log for them.
        for (const double seconds : {0.01, 0.2}) {
            QFuture<QImage> poster = generator.thumbnail(c.path, seconds, QSize(160, 90));
            poster.waitForFinished();
            EXPECT_TRUE(poster.result().isNull());
        }
        const QString name = QFileInfo(c.path).fileName();
        EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("No poster of %1: %2").arg(name, c.reason)), 1);
    }
}
