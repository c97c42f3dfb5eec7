#include "shell/CommandLine.h"

#include "platform/AppInfo.h"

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

std::optional<int> answerInfoOption(int argc, const char *const *argv) {
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        QString text;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
            text = usageText();
        else if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-v") == 0)
            text = versionText();
        else
            continue;
        const QByteArray out = text.toLocal8Bit();
        std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return std::nullopt;
}

} // namespace shell
