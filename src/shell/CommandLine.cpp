#include "shell/CommandLine.h"

#include "desktop/AppInfo.h"

#include <cstdio>
#include <cstring>

namespace shell {

QString usageText() {
    return QStringLiteral("Usage: tallowby [option]\n"
                          "Keeps the records of a household's hunters, their weapons, kills and hunt clubs.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help            show this text and exit\n"
                          "  -v, --version         show the version and exit\n"
                          "  --quit-after-start    start up fully, then quit once the main window is up\n"
                          "\n"
                          "Environment:\n"
                          "  TALLOWBY_HOME   the program folder (default: the folder that holds tallowby;\n"
                          "                  installed as a package: $XDG_DATA_HOME/tallowby, by default\n"
                          "                  ~/.local/share/tallowby, made the first time)\n"
                          "\n"
                          "Without an option Tallowby opens its main window; it needs a display for that.\n"
                          "The user manual is help/index.html in the program folder\n"
                          "(/usr/share/tallowby/help/index.html when installed as a package).\n");
}

QString versionText() {
    return AppInfo::title() + QLatin1Char(' ') + AppInfo::version() + QLatin1Char('\n');
}

namespace {
// Qt's own options, which QApplication takes out of the arguments: those
// followed by a value, and those that stand alone. Each also with two dashes.
// packaging/tallowby knows the same lists, so that it makes no program
// folder for a command line the program refuses.
constexpr const char *qtOptionsWithValue[] = {"platform",        "platformpluginpath",
                                              "platformtheme",   "plugin",
                                              "qwindowgeometry", "geometry",
                                              "qwindowtitle",    "title",
                                              "qwindowicon",     "icon",
                                              "display",         "name",
                                              "session",         "style",
                                              "stylesheet"};
constexpr const char *qtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "testability"};
// Those Qt also reads as -option=value.
constexpr const char *qtJoinedOptions[] = {"style=", "stylesheet=", "qmljsdebugger="};

enum class Kind { Help, Version, Ours, QtFlag, QtWithValue, Unknown };

Kind kindOf(const char *arg) {
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
        return Kind::Help;
    if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-v") == 0)
        return Kind::Version;
    if (std::strcmp(arg, "--quit-after-start") == 0)
        return Kind::Ours;
    if (arg[0] != '-')
        return Kind::Unknown;
    const char *name = arg[1] == '-' ? arg + 2 : arg + 1;
    for (const char *option : qtOptionsWithValue)
        if (std::strcmp(name, option) == 0)
            return Kind::QtWithValue;
    for (const char *option : qtFlags)
        if (std::strcmp(name, option) == 0)
            return Kind::QtFlag;
    for (const char *option : qtJoinedOptions)
        if (std::strncmp(name, option, std::strlen(option)) == 0)
            return Kind::QtFlag;
    return Kind::Unknown;
}

// The first argument that decides: --help, --version or one refused.
struct Decision {
    Kind kind = Kind::Ours;
    QString refusal;
};

Decision decide(int argc, const char *const *argv) {
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        switch (kindOf(arg)) {
        case Kind::Help:
            return {Kind::Help, {}};
        case Kind::Version:
            return {Kind::Version, {}};
        case Kind::Ours:
        case Kind::QtFlag:
            break;
        case Kind::QtWithValue:
            if (i + 1 >= argc)
                return {Kind::Unknown, QStringLiteral("option '%1' needs a value").arg(QString::fromLocal8Bit(arg))};
            ++i;
            break;
        case Kind::Unknown:
            return {Kind::Unknown, QString::fromLocal8Bit(arg).startsWith(QLatin1Char('-'))
                                       ? QStringLiteral("unknown option '%1'").arg(QString::fromLocal8Bit(arg))
                                       : QStringLiteral("unexpected argument '%1'").arg(QString::fromLocal8Bit(arg))};
        }
    }
    return {};
}

int write(std::FILE *stream, const QString &text) {
    const QByteArray out = text.toLocal8Bit();
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stream);
    return std::fflush(stream) == 0 && !std::ferror(stream) ? 0 : 1;
}
} // namespace

QString refusedArgument(int argc, const char *const *argv) {
    return decide(argc, argv).refusal;
}

std::optional<int> answerInfoOption(int argc, const char *const *argv) {
    const Decision decision = decide(argc, argv);
    switch (decision.kind) {
    case Kind::Help:
        return write(stdout, usageText());
    case Kind::Version:
        return write(stdout, versionText());
    case Kind::Unknown:
        write(stderr, QStringLiteral("tallowby: %1\n\n").arg(decision.refusal) + usageText());
        return 2;
    default:
        return std::nullopt;
    }
}

} // namespace shell
