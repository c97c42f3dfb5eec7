#pragma once

// The program's own accessible interfaces, where Qt's do not say what a
// screen reader needs.
namespace Accessibility {

// Installs them once; windows made afterwards use them. A drop-down that
// accepts no typing is named by its caption (its accessible name, else its
// label) and says its current choice as its value: Qt's own names it by the
// choice it shows on Linux, so "Season starts in" was read as "July".
void install();

} // namespace Accessibility
