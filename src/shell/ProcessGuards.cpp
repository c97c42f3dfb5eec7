#include "shell/ProcessGuards.h"

#include <csignal>
#include <sys/prctl.h>

namespace shell {

void guardProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
    // Not dumpable rather than a core limit of 0: the limit is not heeded when
    // cores are piped to a collector, and it would pass to the programs the
    // desktop starts for us. Not dumpable also keeps other programs of the same
    // user from reading the key out of /proc/<pid>/mem or attaching a
    // debugger; exec resets it for those programs.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace shell
