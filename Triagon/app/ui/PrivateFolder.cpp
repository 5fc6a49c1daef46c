/*
 * Checks a folder before a socket goes into it. ensure makes the folder owner-only when missing,
 * then accepts it only if lstat shows a real directory owned by the effective user with no group
 * or other bits, returning a reason otherwise. removable applies the sticky-bit rule of the parent
 * folder.
 */
#include "app/ui/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "user nobody (user id 65534)", or only the id when it names no user.
QString userName(uid_t id)
{
    passwd entry{};
    passwd *found = nullptr;
    // A name too long for this buffer makes getpwuid_r fail, and the message falls back to the id
    // alone.
    std::array<char, 4096> buffer{};
    if (::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return QStringLiteral("user %1 (user id %2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(id);
    return QStringLiteral("user id %1").arg(id);
}

} // namespace

QString PrivateFolder::ensure(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // An existing path is tolerated and goes through the same checks; the umask may strip owner
    // bits, which the mode check then rejects.
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QStringLiteral("%1 could not be made: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info = {};
    // lstat, not stat, so a link to a folder fails the S_ISDIR check.
    if (::lstat(name.constData(), &info) != 0)
        return QStringLiteral("%1 cannot be read: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to %2").arg(path, userName(info.st_uid));
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 || (info.st_mode & S_IRWXU) != S_IRWXU)
        return QStringLiteral("%1 has mode %2, not 700").arg(path, QString::number(info.st_mode & 07777, 8));
    return QString();
}

bool PrivateFolder::removable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray parent = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat entry = {};
    struct stat folder = {};
    if (::lstat(name.constData(), &entry) != 0 || ::stat(parent.constData(), &folder) != 0)
        return false;
    if (::faccessat(AT_FDCWD, parent.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    const uid_t user = ::geteuid();
    // Root passes even in a sticky folder.
    return (folder.st_mode & S_ISVTX) == 0 || user == 0 || entry.st_uid == user || folder.st_uid == user;
}
