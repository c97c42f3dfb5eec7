#pragma once

// The cores this process may run on: its affinity mask, which a container or
// `taskset` may hold below the machine's count (that count alone would have
// two threads take turns on one core, slower than one thread).

#include <algorithm>
#include <cstddef>
#include <exception>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

namespace base {

inline unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// How many parts to split work over n items into: one per core (at most
// eight), from a few thousand items each on.
inline std::size_t partsFor(std::size_t n) {
    const std::size_t cores = std::clamp<std::size_t>(usableCores(), 1, 8);
    return std::clamp<std::size_t>(n / 4096, 1, cores);
}

// Runs work(part, from, to) over [0, n) in `parts` even parts, the first on
// this thread and the rest on threads of their own (or this one, if no more
// threads are to be had).
template <typename Work> void onParts(std::size_t n, std::size_t parts, const Work &work) {
    const auto bounds = [&](std::size_t part) { return n * part / parts; };
    std::vector<std::exception_ptr> failed(parts);
    {
        std::vector<std::jthread> threads;
        std::size_t started = 1;
        for (; started < parts; ++started) {
            try {
                threads.emplace_back([&, started] {
                    try {
                        work(started, bounds(started), bounds(started + 1));
                    } catch (...) {
                        failed[started] = std::current_exception();
                    }
                });
            } catch (const std::system_error &) {
                break;
            }
        }
        work(0, bounds(0), bounds(1));
        for (std::size_t part = started; part < parts; ++part)
            work(part, bounds(part), bounds(part + 1));
    }
    for (const std::exception_ptr &e : failed)
        if (e)
            std::rethrow_exception(e);
}

} // namespace base
