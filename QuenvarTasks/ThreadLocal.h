#pragma once

// For the thread-local objects this library reads at every task. In a shared library on ELF systems the
// default model asks the dynamic loader for the object's address at each read (__tls_get_addr, some 4 % of a
// scheduled task's time). This library is linked with the programs that use it and never opened later, so
// its thread-local objects, a few hundred bytes, sit in each thread's initial block, one load away.
// Elsewhere (Windows: the toolchain's emulated thread-locals) the default stays.
#if defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define QV_TASKS_THREAD_LOCAL_MODEL __attribute__((tls_model("initial-exec")))
#else
#define QV_TASKS_THREAD_LOCAL_MODEL
#endif
