#pragma once
// The calling thread's processor time, for tests that bound the program's own work.
#include <QtGlobal>

#include <ctime>

namespace testsupport {

// Processor time the calling thread has used, in milliseconds: a bound on the
// program's own work that a busy machine does not move (unlike the wall clock).
inline qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace testsupport
