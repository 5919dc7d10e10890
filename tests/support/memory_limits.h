// Programs run under the memory limits of deployments: an address-space
// limit (ulimit -v), and a memory cgroup of the test's own, as a container
// has, where the kernel kills a process that touches more than its limit.
// Making a cgroup needs root, as CI has it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MemoryCgroup {
public:
    // A new cgroup with a memory limit of limitBytes: in cgroup v2 below
    // the nearest cgroup of the process (its own or one above) whose
    // children have the memory controller, enabling it where no process is
    // in the way; in cgroup v1 below the process's own memory cgroup.
    explicit MemoryCgroup(uint64_t limitBytes);
    MemoryCgroup(const MemoryCgroup&) = delete;
    MemoryCgroup& operator=(const MemoryCgroup&) = delete;
    // Removes it, once the processes run in it are gone.
    ~MemoryCgroup();

    bool made() const { return !folder_.empty(); }
    // Why it could not be made, naming what was tried.
    const std::string& failure() const { return failure_; }
    const std::string& folder() const { return folder_; }

    // Moves the calling process in; for a child between fork and exec
    // (async-signal-safe).
    bool enter() const;

private:
    std::string folder_;
    std::string procs_;
    std::string enabledAt_; // the subtree_control this cgroup switched the controller on in
    std::string failure_;
};

struct LimitedRun {
    int exitCode = -1; // -1 when it did not exit
    int signal = 0;    // the signal that ended it, if one did
    std::string out;
    std::string err;

    // "exit 2", "killed by signal 9": for messages.
    std::string status() const;
};

struct MemoryLimits {
    uint64_t addressSpace = 0;           // RLIMIT_AS in bytes; 0 leaves it
    const MemoryCgroup* cgroup = nullptr; // run inside it, when given
    std::vector<std::string> environment; // NAME=VALUE, added to the test's own
};

// Runs arguments[0] (a path) to completion under the limits, with empty
// standard input, in workingDirectory when one is given.
LimitedRun runUnderLimits(const std::vector<std::string>& arguments, const MemoryLimits& limits,
                          const std::string& workingDirectory = "");
