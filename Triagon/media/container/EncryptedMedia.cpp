#include "media/container/EncryptedMedia.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace {

// Top-level boxes whose content describes the samples.
constexpr std::array<const char *, 3> headerBoxes{"moov", "moof", "pssh"};
// Boxes that exist only in encrypted files.
constexpr std::array<const char *, 7> encryptionBoxes{"encv", "enca", "sinf", "schm", "tenc", "senc", "pssh"};

bool isOneOf(const QByteArray &type, const auto &names)
{
    for (const char *name : names) {
        if (type == name)
            return true;
    }
    return false;
}

} // namespace

QString EncryptedMedia::errorText()
{
    return QStringLiteral("The video is encrypted and cannot be decoded");
}

bool EncryptedMedia::headerDeclaresEncryption(const QByteArray &content)
{
    // Box types are four letters after a 32-bit size; a header holds no
    // picture data, so any of these names there is one of those boxes.
    for (const char *name : encryptionBoxes) {
        if (content.contains(name))
            return true;
    }
    return false;
}

bool EncryptedMedia::boxesDeclareEncryption(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    qint64 position = 0;
    while (position + 8 <= size) {
        if (!file.seek(position))
            return false;
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            return false;
        qint64 boxSize = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4, 4);
        qint64 headerSize = 8;
        if (boxSize == 1 && header.size() >= 16) {
            boxSize = qint64(qFromBigEndian<quint64>(header.constData() + 8));
            headerSize = 16;
        } else if (boxSize == 0) {
            boxSize = size - position; // to the end of the file
        }
        if (boxSize < headerSize)
            return false;                             // not an ISO media file, or a damaged one
        boxSize = std::min(boxSize, size - position); // a truncated file's last box
        if (isOneOf(type, encryptionBoxes))
            return true;
        if (isOneOf(type, headerBoxes)) {
            file.seek(position + headerSize);
            if (headerDeclaresEncryption(file.read(std::min(boxSize - headerSize, maxHeaderBytes))))
                return true;
        }
        position += boxSize;
    }
    return false;
}
