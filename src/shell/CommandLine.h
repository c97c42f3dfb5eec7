#pragma once

#include <QString>
#include <optional>

namespace shell {

// The options that only print something: --help (-h) and --version (-v).
// They are answered before any window or display is needed, so they work on
// a server or in a terminal without X. Returns the exit code when one of
// them was given and its text written to standard output.
std::optional<int> answerInfoOption(int argc, const char *const *argv);

// The texts those options print.
QString usageText();
QString versionText();

} // namespace shell

// The names callers used before the shell had a namespace of its own.
namespace app {
using shell::answerInfoOption;
using shell::usageText;
using shell::versionText;
} // namespace app
