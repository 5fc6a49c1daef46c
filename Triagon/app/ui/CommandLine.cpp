/*
 * Turns the program's arguments into a CommandLine. withoutQtOptions first removes the options
 * Qt's application object takes for itself. QCommandLineParser then reads the rest for help,
 * version and the positional paths. A parse failure becomes a short GNU-style message from
 * usageError, which uses unknownArgument to quote the bad argument as it was typed. Paths are made
 * absolute against the working folder and cleaned. qtArgumentCount does the same split on the raw
 * argv, and takeUnopenedPaths later removes from the parsed paths those that LaunchPathCheck
 * reports will not open.
 */
#include "app/ui/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstring>

namespace {

// The options QGuiApplication and QApplication take out of the command line
// themselves (with one dash or two). Those with a value take it as the next
// argument or after "=".
const QStringList &qtOptionsWithValue()
{
    // Compared against the argument with its one or two leading dashes removed, and against the
    // part before any "=". The list is built once, on the first call.
    static const QStringList names = {
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("geometry"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("title"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("icon"),
        QStringLiteral("session"),
        QStringLiteral("display"),
        QStringLiteral("name"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
        QStringLiteral("qmljsdebugger"),
    };
    return names;
}

// Valueless Qt options: the argument is dropped on its own, and the argument after it is kept.
const QStringList &qtFlags()
{
    static const QStringList names = {QStringLiteral("reverse"), QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync"),
                                      QStringLiteral("widgetcount")};
    return names;
}

// The arguments without Qt's own options: what is left is ours.
QStringList withoutQtOptions(const QStringList &arguments)
{
    // Example: ["triagon", "-style", "fusion", "--platform=xcb", "a.mp4"] gives ["triagon",
    // "a.mp4"]. "-style" is dropped with the value after it, and "--platform=xcb" is dropped as
    // one argument.
    QStringList ours;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Index 0 (the program), a lone "-" and any argument without a leading dash are always
        // kept.
        if (i == 0 || !argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-")) {
            ours.append(argument);
            continue;
        }
        if (argument == QStringLiteral("--")) {
            // Everything after it is a path, as given.
            ours.append(arguments.mid(i));
            break;
        }
        const QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        // equals must be above 0, so there is a name before "=". An argument such as "-=x" is kept
        // and reaches the parser.
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (equals > 0 && qtOptionsWithValue().contains(name.left(equals)))
            continue;
        // A valued Qt option given last, with nothing after it, is not dropped here. It falls
        // through and the parser reports it as unknown.
        if (qtOptionsWithValue().contains(name) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        if (qtFlags().contains(name))
            continue;
        ours.append(argument);
    }
    return ours;
}

// The argument as given that Qt's parser names `name` (without its dashes
// and any "=value").
QString unknownArgument(const QStringList &arguments, const QString &name)
{
    // Skips the program name and stops at "--", since every argument after it is a path. When
    // nothing matches, the name is returned with one dash.
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QStringLiteral("--"))
            break;
        if (!argument.startsWith(QLatin1Char('-')))
            continue;
        const QString bare = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        // Example: for the name "foo", the argument "--foo=1" has bare "foo=1", whose part before
        // "=" is "foo", so "--foo=1" is returned as typed.
        if (bare == name || bare.section(QLatin1Char('='), 0, 0) == name)
            return argument;
    }
    return QLatin1Char('-') + name;
}

// A fault of the command line as GNU programs report one: the fault, and
// where to read more; not the whole help.
QString usageError(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QString tryHelp = QStringLiteral("Try 'triagon --help' for more information");
    const QStringList unknown = parser.unknownOptionNames();
    // With no unknown option, the parser's own error text is used. Its final period is dropped and
    // its first letter lowercased so it reads after "triagon: "; for example "Some fault." becomes
    // "some fault".
    if (unknown.isEmpty()) {
        QString fault = parser.errorText();
        if (fault.endsWith(QLatin1Char('.')))
            fault.chop(1);
        if (!fault.isEmpty())
            fault[0] = fault.at(0).toLower();
        return QStringLiteral("triagon: %1\n%2.\n").arg(fault, tryHelp);
    }
    const QString argument = unknownArgument(arguments, unknown.first());
    // A word after one dash is more likely a file's name than an option.
    const bool looksLikeName = !argument.startsWith(QStringLiteral("--")) && argument.size() > 2;
    return QStringLiteral("triagon: unknown option '%1'\n%2%3.\n")
        .arg(argument, tryHelp,
             looksLikeName ? QStringLiteral("; '--' ends the options, so 'triagon -- %1' opens a file of that name").arg(argument)
                           : QString());
}

} // namespace

// Checks run in order: a parse error, then help, then version. When both help and version are
// given, help wins, and paths are collected only for a run.
CommandLine CommandLine::parse(const QStringList &arguments, const QString &workingFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Triagon: the first pass over a shoot's video footage. Rate, tag and organize\n"
                                                    "clips before editing. The folders and video files named are imported\n"
                                                    "as if dropped on the window; a Triagon already running takes them over.\n"
                                                    "A path that names nothing, or a file that is not a video file Triagon opens,\n"
                                                    "is named in the window's \"Items Not Opened\" alert, and on standard error\n"
                                                    "when its disk answers within a second."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version and end."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("paths"),
                                 QStringLiteral("Folders or video files to import. After \"--\" every argument is a path, also one "
                                                "that begins with a dash."),
                                 QStringLiteral("[--] [PATH...]"));

    // "-weird-name.mp4" is one unknown option, not the letters w, e, i, … .
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    CommandLine line;
    const QStringList ours = withoutQtOptions(arguments);
    // The parser and usageError both get the filtered list, so the quoted argument is one the
    // parser actually saw.
    if (!parser.parse(ours)) {
        line.action = Action::error;
        line.text = usageError(parser, ours);
        return line;
    }
    if (parser.isSet(help)) {
        line.action = Action::help;
        line.text = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.action = Action::version;
        line.text = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return line;
    }
    // Example: working folder "/home/u" and argument "../clips/./a.mp4" give "/home/clips/a.mp4".
    // An absolute path is only cleaned. Empty arguments are skipped.
    const QDir base(workingFolder);
    for (const QString &path : parser.positionalArguments()) {
        if (!path.isEmpty())
            line.paths.append(QDir::cleanPath(base.absoluteFilePath(path)));
    }
    return line;
}

// Returns the index of the first "--", counted from 1 past the program name. Example: {"triagon",
// "-style", "x", "--", "-a.mp4"} gives 3, so "--" and everything after it are left out. With no
// "--", all argc arguments go to Qt.
int CommandLine::qtArgumentCount(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return i;
    }
    return argc;
}

// reasons has one entry per path, in the same order. A missing answer keeps the path and also
// lists it as unanswered. An empty reason keeps the path. A non-empty reason moves the path to
// notOpened. paths is replaced by the kept ones, in their original order.
CommandLine::PathAnswers CommandLine::takeUnopenedPaths(int patienceMs)
{
    const QList<std::optional<QString>> reasons = LaunchPathCheck::ask(paths, patienceMs);
    PathAnswers answers;
    QStringList opened;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        if (!reasons.at(i))
            answers.unanswered.append(path);
        if (!reasons.at(i) || reasons.at(i)->isEmpty())
            opened.append(path);
        else
            answers.notOpened.append({path, *reasons.at(i)});
    }
    paths = opened;
    return answers;
}
