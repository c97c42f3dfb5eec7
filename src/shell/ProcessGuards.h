#pragma once

// Settings of the process made before anything else runs.
namespace shell {

// A file-size limit (RLIMIT_FSIZE) makes a write that passes it fail with
// EFBIG, which the store reports as "too large", instead of ending the
// process with SIGXFSZ; and the process leaves no core dump (the memory holds
// the database key and the records).
void guardProcess();

} // namespace shell

// The names callers used before the shell had a namespace of its own.
namespace app {
using shell::guardProcess;
} // namespace app
