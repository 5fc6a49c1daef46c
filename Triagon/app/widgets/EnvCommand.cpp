#include "app/widgets/EnvCommand.h"

#include <QRegularExpression>

#include <array>

namespace {

enum class Argument { none, required, optional };

struct LongOption
{
    const char *name;
    Argument argument;
    // The short option it stands for; 0 for those without one.
    char shortName;
};

// env's long options; help and version only print.
constexpr std::array<LongOption, 12> longOptions{{{"ignore-environment", Argument::none, 'i'},
                                                  {"null", Argument::none, '0'},
                                                  {"unset", Argument::required, 'u'},
                                                  {"chdir", Argument::required, 'C'},
                                                  {"split-string", Argument::required, 'S'},
                                                  {"block-signal", Argument::optional, 0},
                                                  {"default-signal", Argument::optional, 0},
                                                  {"ignore-signal", Argument::optional, 0},
                                                  {"list-signal-handling", Argument::none, 0},
                                                  {"debug", Argument::none, 'v'},
                                                  {"help", Argument::none, 'h'},
                                                  {"version", Argument::none, 'V'}}};

// The option `name` stands for, as getopt_long finds it: the exact name, or
// the only one it abbreviates.
const LongOption *findLongOption(const QString &name)
{
    const LongOption *found = nullptr;
    for (const LongOption &option : longOptions) {
        const QString full = QString::fromLatin1(option.name);
        if (full == name)
            return &option;
        if (full.startsWith(name)) {
            if (found)
                return nullptr;
            found = &option;
        }
    }
    return found;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// What env has read of its arguments so far.
struct Reading
{
    QStringList arguments;
    qsizetype next = 0;
    bool ignoreEnvironment = false;
    QStringList unset{};
    QString workingFolder{};
    bool onlyPrints = false;
};

// Takes one option `key` with `value`; false when env refuses it.
bool take(Reading &reading, char key, const QString &value, const QProcessEnvironment &environment)
{
    switch (key) {
    case 'i':
        reading.ignoreEnvironment = true;
        return true;
    case 'u':
        reading.unset.append(value);
        return true;
    case 'C':
        reading.workingFolder = value;
        return true;
    case 'S': {
        // The split words take the string's place, and env reads its
        // options again from the first of them.
        const std::optional<QStringList> words = EnvCommand::splitString(value, environment);
        if (!words)
            return false;
        reading.arguments = *words + reading.arguments.mid(reading.next);
        reading.next = 0;
        return true;
    }
    case 'h':
    case 'V':
    case '0':
        // -0 ends the lines of the environment env prints; with a command
        // env refuses it.
        reading.onlyPrints = true;
        return true;
    default:
        return true;
    }
}

// Reads one long option at reading.next ("--name", "--name=value").
bool readLong(Reading &reading, const QProcessEnvironment &environment)
{
    const QString word = reading.arguments.at(reading.next++).mid(2);
    const qsizetype equals = word.indexOf(QLatin1Char('='));
    const LongOption *option = findLongOption(equals < 0 ? word : word.left(equals));
    if (!option)
        return false;
    QString value;
    if (equals >= 0) {
        if (option->argument == Argument::none)
            return false;
        value = word.mid(equals + 1);
    } else if (option->argument == Argument::required) {
        if (reading.next >= reading.arguments.size())
            return false;
        value = reading.arguments.at(reading.next++);
    }
    return take(reading, option->shortName, value, environment);
}

// Reads one cluster of short options at reading.next ("-iu", "-uNAME", "-C", "DIR").
bool readShort(Reading &reading, const QProcessEnvironment &environment)
{
    const QString word = reading.arguments.at(reading.next++);
    for (qsizetype i = 1; i < word.size(); ++i) {
        const char key = word.at(i).toLatin1();
        if (key == 'i' || key == '0' || key == 'v') {
            take(reading, key, QString(), environment);
            continue;
        }
        if (key != 'u' && key != 'C' && key != 'S')
            return false;
        // The rest of the word is the value, else the next argument.
        QString value = word.mid(i + 1);
        if (value.isEmpty()) {
            if (reading.next >= reading.arguments.size())
                return false;
            value = reading.arguments.at(reading.next++);
        }
        return take(reading, key, value, environment);
    }
    return true;
}

} // namespace

std::optional<EnvCommand> EnvCommand::read(const QStringList &arguments, const QProcessEnvironment &environment)
{
    Reading reading{.arguments = arguments};
    // Options end at the first word that is none (env stops there, as POSIX
    // asks), or after "--".
    while (reading.next < reading.arguments.size()) {
        const QString &word = reading.arguments.at(reading.next);
        if (word == QStringLiteral("--")) {
            ++reading.next;
            break;
        }
        if (word.size() < 2 || !word.startsWith(QLatin1Char('-')))
            break;
        if (!(word.startsWith(QStringLiteral("--")) ? readLong(reading, environment) : readShort(reading, environment)))
            return std::nullopt;
    }
    if (reading.onlyPrints)
        return std::nullopt;
    if (reading.next < reading.arguments.size() && reading.arguments.at(reading.next) == QStringLiteral("-")) {
        reading.ignoreEnvironment = true;
        ++reading.next;
    }
    EnvCommand command{.command = {}, .workingFolder = reading.workingFolder, .environment = environment};
    if (reading.ignoreEnvironment)
        command.environment.clear();
    for (const QString &name : std::as_const(reading.unset))
        command.environment.remove(name);
    for (; reading.next < reading.arguments.size(); ++reading.next) {
        const QString &word = reading.arguments.at(reading.next);
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        if (equals < 0)
            break;
        // env cannot set a variable without a name.
        if (equals == 0)
            return std::nullopt;
        command.environment.insert(word.left(equals), word.mid(equals + 1));
    }
    command.command = reading.arguments.mid(reading.next);
    if (command.command.isEmpty())
        return std::nullopt;
    return command;
}

std::optional<QStringList> EnvCommand::splitString(const QString &text, const QProcessEnvironment &environment)
{
    static const QRegularExpression variable(QStringLiteral("^\\$\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QStringList words;
    bool single = false;
    bool dbl = false;
    // Whether the next character begins a new word.
    bool separated = true;
    auto append = [&](const QString &piece) {
        if (separated)
            words.append(QString());
        separated = false;
        words.last() += piece;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'\'' && !dbl) {
            single = !single;
            append(QString());
            ++i;
        } else if (c == u'"' && !single) {
            dbl = !dbl;
            append(QString());
            ++i;
        } else if (isBlank(c) && !single && !dbl) {
            separated = true;
            ++i;
        } else if (c == u'#' && separated) {
            // A comment runs to the end of the string.
            return words;
        } else if (c == u'\\' && !(single && i + 1 < text.size() && text.at(i + 1) != u'\\' && text.at(i + 1) != u'\'')) {
            if (i + 1 >= text.size())
                return std::nullopt;
            const QChar escaped = text.at(i + 1);
            i += 2;
            static const QString literal = QStringLiteral("\"#$'\\");
            static const QString controls = QStringLiteral("fnrtv");
            static const QString controlValues = QStringLiteral("\f\n\r\t\v");
            if (literal.contains(escaped)) {
                append(QString(escaped));
            } else if (controls.contains(escaped)) {
                append(QString(controlValues.at(controls.indexOf(escaped))));
            } else if (escaped == u'_') {
                if (dbl)
                    append(QStringLiteral(" "));
                else
                    separated = true;
            } else if (escaped == u'c' && !dbl) {
                return words;
            } else {
                return std::nullopt;
            }
        } else if (c == u'$' && !single) {
            const QRegularExpressionMatch match = variable.match(QStringView(text).mid(i));
            if (!match.hasMatch())
                return std::nullopt;
            // An unset variable adds nothing, not even an empty word.
            if (environment.contains(match.captured(1)))
                append(environment.value(match.captured(1)));
            i += match.capturedLength();
        } else {
            append(QString(c));
            ++i;
        }
    }
    if (single || dbl)
        return std::nullopt;
    return words;
}
