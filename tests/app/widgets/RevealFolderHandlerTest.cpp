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
    const char *forms[] = {"env -u FOO PROGRAM %U",
                           "env --unset=FOO PROGRAM %U",
                           "env --unset FOO PROGRAM %U",
                           "env --uns=FOO PROGRAM %U",
                           "env -iu FOO PROGRAM %U",
                           "env -C /tmp PROGRAM %U",
                           "env --chdir=/tmp PROGRAM %U",
                           "env -i PROGRAM %U",
                           "env --ignore-environment PROGRAM %U",
                           "env - PROGRAM %U",
                           "env -- PROGRAM %U",
                           "env -v LANG=C PROGRAM %U",
                           "/usr/bin/env FOO=1 BAR= PROGRAM %U",
                           "env -S 'LANG=C PROGRAM %U'",
                           "env -S '-u FOO \"PROGRAM\" --flag\\_x # a comment'",
                           "env -iS'-C /tmp PROGRAM'",
                           "env --split-string='env -u FOO PROGRAM' %U",
                           "env -S '-C /' -u FOO PROGRAM %U",
                           "env -u FOO env -C / PROGRAM %U"};
    for (const char *form : forms) {
        SCOPED_TRACE(form);
        for (const char *program : {"triagon", "/opt/triagon/bin/triagon", "files"}) {
            const QString command = QString::fromLatin1(form).replace(QStringLiteral("PROGRAM"), QLatin1String(program));
            EXPECT_EQ(RevealFolderHandler::commandMayRunTriagon(command), qstrcmp(program, "files") != 0) << program;
        }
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
