#pragma once

class QWidget;

// The mouse pointer: hourglass or arrow, for the whole screen or one window.
namespace Pointer {
// Whole screen: the hourglass stays until arrow() or defaultPointer().
void hourglass();
void arrow();
inline void defaultPointer() {
    arrow();
}
bool isHourglass();
// One window's pointer.
void hourglass(QWidget *window);
void arrow(QWidget *window);
} // namespace Pointer
