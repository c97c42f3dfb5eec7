#pragma once

// The cores this process may run on: its affinity mask, which a container or
// `taskset` may hold below the machine's count (that count alone would have
// two threads take turns on one core, slower than one thread).

#include <algorithm>
#include <sched.h>
#include <thread>

namespace base {

inline unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace base
