#pragma once

#include <QByteArray>
#include <QString>

// Files whose pictures are encrypted (Common Encryption and the like): what
// tells them, and what is said of them. An encrypted file that the demuxer
// opens says so in its stream and packets (FFmpegFormat::isEncrypted); one
// it refuses (sub-sample encryption details it cannot read) is told by the
// boxes of its header.
class EncryptedMedia
{
public:
    // What the log and the player say of an encrypted video.
    static QString errorText();

    // Whether the ISO media file at path declares encryption in its boxes:
    // an encrypted sample entry ('encv', 'enca'), protection details
    // ('sinf', 'schm', 'tenc'), sample encryption ('senc') or a key
    // system's header ('pssh'), in its movie or fragment headers or at the
    // top level. Reads the top-level box headers and the content of the
    // header boxes only, within maxHeaderBytes each.
    static bool boxesDeclareEncryption(const QString &path);
    // The same for the bytes of a header box (its content).
    static bool headerDeclaresEncryption(const QByteArray &content);

    static constexpr qint64 maxHeaderBytes = 16 * 1024 * 1024;
};
