#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// What `env` runs, read from its arguments as GNU env reads them: its
// options (clustered short ones, long ones and their unambiguous
// abbreviations, -S's string split as env splits it and read for options
// again), "-", "--" and the NAME=VALUE assignments before the command. Only
// the arguments are read; nothing is started.
struct EnvCommand
{
    // The command and its arguments.
    QStringList command;
    // Where env changes to before it starts the command (-C); empty when it
    // stays.
    QString workingFolder;
    // The environment the command starts with (the program is looked up in
    // its PATH).
    QProcessEnvironment environment;

    // `arguments` follow the word "env"; `environment` is the one env starts
    // in. None when env would start no command: it only prints (also with
    // -0, which it refuses beside a command), or refuses its arguments (an
    // option it does not have).
    static std::optional<EnvCommand> read(const QStringList &arguments, const QProcessEnvironment &environment);

    // -S's string as env splits it (quotes, backslash escapes, ${NAME} from
    // `environment`, # comments); none when env refuses it.
    static std::optional<QStringList> splitString(const QString &text, const QProcessEnvironment &environment);
};
