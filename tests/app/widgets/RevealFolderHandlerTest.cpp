// A folder handler whose command runs Triagon, however env starts it, is
// never given the folder: env's options are read as env reads them, so that
// an option's value is never taken for the program and the program env
// starts is judged whatever comes before it.
#include "app/widgets/RevealFolderHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(RevealFolderHandler, EveryFormOfEnvIsJudgedByTheProgramItStarts)
{
    // A link to this program under another name, in a folder of its own.
    QTemporaryDir links;
    ASSERT_TRUE(QFile::link(QCoreApplication::applicationFilePath(), links.filePath(QStringLiteral("footage"))));
    const QString folder = links.path();
    qputenv("TRIAGON_TEST_PROGRAM", "triagon");
    // Each form, with PROGRAM standing for what env starts.
    const QString forms[] = {
        QStringLiteral("env -u FOO PROGRAM %U"),
        QStringLiteral("env --unset=FOO PROGRAM %U"),
        QStringLiteral("env --unset FOO PROGRAM %U"),
        QStringLiteral("env --uns=FOO PROGRAM %U"),
        QStringLiteral("env -iu FOO PROGRAM %U"),
        QStringLiteral("env -C /tmp PROGRAM %U"),
        QStringLiteral("env --chdir=/tmp PROGRAM %U"),
        QStringLiteral("env -i PROGRAM %U"),
        QStringLiteral("env --ignore-environment PROGRAM %U"),
        QStringLiteral("env - PROGRAM %U"),
        QStringLiteral("env -- PROGRAM %U"),
        QStringLiteral("env -v LANG=C PROGRAM %U"),
        QStringLiteral("/usr/bin/env FOO=1 BAR= PROGRAM %U"),
        QStringLiteral("env -S 'LANG=C PROGRAM %U'"),
        QStringLiteral("env -S '-u FOO \"PROGRAM\" --flag\\_x # a comment'"),
        QStringLiteral("env -iS'-C /tmp PROGRAM'"),
        QStringLiteral("env --split-string='env -u FOO PROGRAM' %U"),
        QStringLiteral("env -S '-C /' -u FOO PROGRAM %U"),
        QStringLiteral("env -u FOO env -C / PROGRAM %U"),
    };
    for (const QString &form : forms) {
        SCOPED_TRACE(form.toStdString());
        for (const QString &program : {QStringLiteral("triagon"), QStringLiteral("/opt/triagon/bin/triagon")}) {
            QString command = form;
            EXPECT_TRUE(RevealFolderHandler::commandMayRunTriagon(command.replace(QStringLiteral("PROGRAM"), program)));
        }
        QString command = form;
        EXPECT_FALSE(RevealFolderHandler::commandMayRunTriagon(command.replace(QStringLiteral("PROGRAM"), QStringLiteral("files"))));
    }

    const struct
    {
        const char *command;
        bool mayRunTriagon;
    } cases[] = {
        // The program through ${NAME}, a link found through env's PATH or from its folder.
        {"env -S '${TRIAGON_TEST_PROGRAM} %U'", true},
        {"env -S '${TRIAGON_TEST_UNSET}files'", false},
        {"env 'PATH=FOLDER' footage %U", true},
        {"env -C FOLDER ./footage %U", true},
        {"env -i footage %U", false},
        {"env -u PATH PATH=FOLDER footage", true},
        // A value that looks like the program is no program.
        {"env -u triagon files %U", false},
        {"env -S 'echo' triagon", false},
        // What env refuses or only prints starts nothing; it is never given the folder.
        {"env -0 files %U", true},
        {"env --help", true},
        {"env -x files %U", true},
        {"env --i files", true},
        {"env -S 'files \\q'", true},
        {"env -S '$HOME/files'", true},
        {"files 'unclosed", true},
        {"files --triagon %U", false},
    };
    for (const auto &c : cases) {
        const QString command = QString::fromUtf8(c.command).replace(QStringLiteral("FOLDER"), folder);
        EXPECT_EQ(RevealFolderHandler::commandMayRunTriagon(command), c.mayRunTriagon) << command.toStdString();
    }
    qunsetenv("TRIAGON_TEST_PROGRAM");
}
