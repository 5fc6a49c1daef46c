// "Show in File Manager" gives the desktop's folder handler the folder; a
// handler that starts Triagon through what no check of its command reads (a
// shell, a script of another name) hands that folder straight back to the
// running Triagon. It is not imported: the window says the folder could not
// be shown. GIO reads a desktop once per process, so each handler is tried
// in a child process of its own, which starts the real program through it.
#include "AppTestSupport.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/TriagonApp.h"
#include "app/widgets/Reveal.h"
#include "support/TestDesktop.h"
#include "support/TestMedia.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Run by the test below in a desktop whose folder handler starts Triagon.
TEST(RevealReturnChild, DISABLED_TheFolderHandedBackIsNotImported)
{
    const QString shoot = QDir::home().filePath(QStringLiteral("shoot"));
    ASSERT_TRUE(QDir().mkpath(shoot));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TRIAGON_TEST_CLIP"), shoot + QStringLiteral("/A001.mp4")));

    TriagonApp app;
    // Where the started program looks for the running one, without this process's test folders.
    const QString sessionFolder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Triagon");
    ASSERT_TRUE(QDir().mkpath(sessionFolder));
    SingleInstance instance(sessionFolder);
    ASSERT_EQ(instance.claim(1000), SingleInstance::Claim::primary);
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, &TriagonApp::takeOverLaunch);
    QSignalSpy launched(&app, &TriagonApp::launchFinished);
    app.start();
    ASSERT_TRUE(app.isLaunchFinished() || launched.wait(30000));

    revealInFileManager(QUrl::fromLocalFile(shoot + QStringLiteral("/A001.mp4")), app.mainWindow());
    QMessageBox *box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            box = app.mainWindow()->findChild<QMessageBox *>(QStringLiteral("revealFailureAlert"));
            return box && box->isVisible();
        },
        60000));
    EXPECT_EQ(box->text(), revealFailureText(false));
    EXPECT_EQ(box->informativeText(), shoot);
    QTest::qWait(500);
    EXPECT_TRUE(app.store().clips().isEmpty());

    // Once per folder given: named again, the folder is imported as any hand-over is.
    app.takeOverLaunch({shoot}, {});
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.store().clips().size() == 1; }, 30000));
}

TEST(RevealReturn, AFolderAHandlerHandsBackToTriagonIsNotImported)
{
    const struct
    {
        const char *name;
        QByteArray exec;
    } cases[] = {
        {"through a shell", "sh -c 'exec triagon \"$@\"' sh %U"},
        {"through a script of another name", "files %U"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDesktop desktop;
        QDir().mkpath(desktop.path(QStringLiteral("bin")));
        ASSERT_TRUE(QFile::link(QStringLiteral("/bin/sh"), desktop.path(QStringLiteral("bin/sh"))));
        ASSERT_TRUE(QFile::link(QStringLiteral(TRIAGON_APP_BINARY), desktop.path(QStringLiteral("bin/triagon"))));
        desktop.write(desktop.path(QStringLiteral("bin/files")), "#!/bin/sh\nexec triagon \"$@\"\n");
        QFile::setPermissions(desktop.path(QStringLiteral("bin/files")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        desktop.entry(desktop.systemData(), QStringLiteral("files.desktop"), c.exec);

        QProcess child;
        // No session bus: no file manager answers over D-Bus.
        QProcessEnvironment environment = desktop.environment(QStringLiteral("unix:path=") + desktop.path(QStringLiteral("no-bus")));
        environment.insert(QStringLiteral("TRIAGON_TEST_CLIP"), TestMedia::solidClip(QStringLiteral("black"), 1));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RevealReturnChild.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForFinished(180000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString() << child.readAllStandardError().toStdString();
    }
}
