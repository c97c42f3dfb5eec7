#pragma once

#include <functional>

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

// The screen's hourglass for the life of the object; when it shows already,
// it is left to whoever put it up.
class Busy {
public:
    Busy();
    ~Busy();
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    bool m_shown = false;
};

// Called after every change of either pointer, so that tests can see when
// the hourglass goes; an empty function stops it.
void setWatcher(std::function<void()> watcher);
} // namespace Pointer
