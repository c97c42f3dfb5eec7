#pragma once

#include <QString>
#include <optional>

namespace shell {

// The options that only print something: --help (-h) and --version (-v).
// They are answered before any window or display is needed, so they work on
// a server or in a terminal without X. Returns the exit code when one of
// them was given and its text written to standard output.
// An argument the program does not take (nor Qt's own options, such as
// -style fusion) is refused the same way, before anything is made: the
// reason and the usage go to standard error and the code is 2. The first of
// these in the command line decides.
std::optional<int> answerInfoOption(int argc, const char *const *argv);

// Why the arguments are refused ("unknown option '--bogus'"), or empty when
// the program takes them all.
QString refusedArgument(int argc, const char *const *argv);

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
