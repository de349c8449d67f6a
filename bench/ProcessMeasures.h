#pragma once

// What the long-running benchmarks read about their own process: resident
// memory and the CPU time of the calling thread (which other busy processes on
// the machine do not inflate the way they inflate wall time).

#include <ctime>
#include <fstream>
#include <unistd.h>

namespace orrelin::bench
{
// Resident set size in bytes, from /proc/self/statm.
inline long residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long totalPages = 0, residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * sysconf (_SC_PAGESIZE);
}

inline double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}
} // namespace orrelin::bench
