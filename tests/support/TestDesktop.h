#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A desktop of its own in a temporary folder: the user's configuration and
// data in the child's home, the system's data in usr/, its programs in bin/.
class TestDesktop
{
public:
    QString home() const { return m_root.path(); }
    QString config() const { return m_root.filePath(QStringLiteral(".config")); }
    QString data() const { return m_root.filePath(QStringLiteral(".local/share")); }
    QString systemData() const { return m_root.filePath(QStringLiteral("usr")); }
    QString path(const QString &relative) const { return m_root.filePath(relative); }

    void write(const QString &path, const QByteArray &text) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // An installed program (GIO passes over an entry whose program is
    // missing); it adds the arguments it was started with to opened.txt.
    void program(const QString &relative) const
    {
        write(path(relative), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + path(QStringLiteral("opened.txt")).toUtf8() + "'\n");
        QFile::setPermissions(path(relative), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A desktop entry in `dataFolder`'s applications/ folder, indexed as the
    // package system's trigger indexes installed entries.
    void entry(const QString &dataFolder, const QString &id, const QByteArray &exec, const QByteArray &mimeTypes = "inode/directory;",
               const QByteArray &more = {}) const
    {
        const QString applications = dataFolder + QStringLiteral("/applications");
        write(applications + QLatin1Char('/') + id,
              "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + exec + "\nMimeType=" + mimeTypes + "\n" + more);
        ASSERT_EQ(QProcess::execute(QStringLiteral("update-desktop-database"), {applications}), 0);
    }

    // What the child runs in: this desktop, and `bus` as its session bus;
    // its PATH holds only the desktop's own programs (no xdg-open).
    QProcessEnvironment environment(const QString &bus) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TRIAGON_TEST_HOME"), home());
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), systemData());
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), path(QStringLiteral("etc")));
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        environment.insert(QStringLiteral("PATH"), path(QStringLiteral("bin")));
        environment.insert(QStringLiteral("TRIAGON_REVEAL_RECORD"), path(QStringLiteral("opened.txt")));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        return environment;
    }

private:
    QTemporaryDir m_root;
};
