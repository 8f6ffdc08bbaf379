#pragma once

// Competing load for the pacing benchmarks: one process per core that spins until the
// benchmark ends, and the CPU time this process used, to compare with the wall time.

#include <juce_core/juce_core.h>

#include <csignal>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

class BusyLoad
{
public:
    explicit BusyLoad (int processes)
    {
        for (int i = 0; i < processes; ++i)
        {
            const pid_t pid = ::fork();

            if (pid == 0)
            {
                volatile unsigned long spin = 0;
                for (;;) ++spin;
            }

            if (pid > 0)
                children.push_back (pid);
        }
    }

    ~BusyLoad()
    {
        for (auto pid : children)
            ::kill (pid, SIGKILL);

        for (auto pid : children)
            ::waitpid (pid, nullptr, 0);
    }

    static int coreCount() { return juce::SystemStats::getNumCpus(); }

private:
    std::vector<pid_t> children;
};

// CPU time (user + system) of this process so far, in milliseconds.
inline double processCpuMs()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    return (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
         + (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}
