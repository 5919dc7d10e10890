// Under a container's memory limit the kernel kills a process that touches
// more than the limit allows: the memory query reads the limits of the
// process's memory cgroups, so that a block beyond them is refused with
// InsufficientMemory instead. First the reading of the system's files, on
// trees laid out as each version of the interface lays them out; then real
// cgroups of the test's own (root is needed, as CI has it).
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/platform_memory.h"
#include "tests/support/memory_limits.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint64_t mebibyte = uint64_t{1} << 20;
constexpr uint64_t noLimit = UINT64_MAX;

// A system's files below a folder of the test's own: the paths are relative
// to it, and "@" in a text stands for it.
struct Tree {
    const char* what;
    std::map<std::string, std::string> files;
    uint64_t room;
};

std::string withFolder(std::string text, const std::string& folder)
{
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, folder);
    return text;
}

const std::string v2Mount = "30 24 0:26 / @/cg rw,nosuid,nodev,noexec shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";
const std::string v1Mount = "40 36 0:36 / @/mem rw,nosuid shared:17 - cgroup cgroup rw,memory\n"
                            "41 36 0:37 / @/cpu rw,nosuid shared:18 - cgroup cgroup rw,cpu,cpuacct\n";
const std::string mib = std::to_string(mebibyte);

std::string bytes(uint64_t mebibytes) { return std::to_string(mebibytes * mebibyte) + "\n"; }

const Tree trees[] = {
    {"v2: the parent's limit, its page cache counted as free",
     {{"cgroup", "0::/a/b\n"},
      {"mountinfo", "22 1 254:0 / / rw - ext4 /dev/vda rw\n" + v2Mount},
      {"cg/a/b/memory.max", "max\n"},
      {"cg/a/b/memory.current", bytes(20)},
      {"cg/a/memory.max", bytes(300)},
      {"cg/a/memory.current", bytes(200)},
      {"cg/a/memory.stat", "anon 104857600\nfile 94371840\nkernel 1000\nactive_anon 5\ninactive_file " +
                               std::to_string(50 * mebibyte) + "\nactive_file " + std::to_string(30 * mebibyte) +
                               "\nshmem 0\n"}},
     180 * mebibyte},
    {"v2: the own limit is the tighter",
     {{"cgroup", "0::/a/b\n"},
      {"mountinfo", v2Mount},
      {"cg/a/b/memory.max", bytes(100)},
      {"cg/a/b/memory.current", bytes(10)},
      {"cg/a/memory.max", bytes(300)},
      {"cg/a/memory.current", bytes(10)}},
     90 * mebibyte},
    {"v2: a container's own cgroup mounted as the root of its hierarchy",
     {{"cgroup", "0::/docker/c1/job\n"},
      {"mountinfo", "30 24 0:26 /docker/c1 @/cg rw - cgroup2 cgroup2 rw\n"},
      {"cg/job/memory.max", "max\n"},
      {"cg/job/memory.current", bytes(1)},
      {"cg/memory.max", bytes(64)},
      {"cg/memory.current", bytes(16)}},
     48 * mebibyte},
    {"v2: a mount point with a space, escaped in mountinfo",
     {{"cgroup", "0::/\n"},
      {"mountinfo", "30 24 0:26 / @/c\\040g rw - cgroup2 cgroup2 rw\n"},
      {"c g/memory.max", bytes(32)},
      {"c g/memory.current", bytes(2)}},
     30 * mebibyte},
    {"v2: usage beyond the limit leaves nothing",
     {{"cgroup", "0::/a\n"}, {"mountinfo", v2Mount}, {"cg/a/memory.max", bytes(64)}, {"cg/a/memory.current", bytes(65)}},
     0},
    {"v2: no limit anywhere",
     {{"cgroup", "0::/a\n"}, {"mountinfo", v2Mount}, {"cg/a/memory.max", "max\n"}, {"cg/a/memory.current", bytes(1)}},
     noLimit},
    {"v2: a cgroup outside the mounted part is not read",
     {{"cgroup", "0::/elsewhere\n"},
      {"mountinfo", "30 24 0:26 /docker/c1 @/cg rw - cgroup2 cgroup2 rw\n"},
      {"cg/memory.max", bytes(64)},
      {"cg/memory.current", bytes(1)}},
     noLimit},
    {"v1 beside v2: the memory hierarchy's hierarchical counts",
     {{"cgroup", "9:name=systemd:/\n5:cpu,cpuacct:/x\n4:memory:/x/y\n0::/\n"},
      {"mountinfo", v2Mount + v1Mount},
      {"mem/x/y/memory.limit_in_bytes", "9223372036854771712\n"},
      {"mem/x/y/memory.usage_in_bytes", bytes(150)},
      {"mem/x/memory.limit_in_bytes", bytes(200)},
      {"mem/x/memory.usage_in_bytes", bytes(150)},
      {"mem/x/memory.stat", "cache 1\ninactive_file 999\nactive_file 999\ntotal_inactive_file " +
                                std::to_string(40 * mebibyte) + "\ntotal_active_file " +
                                std::to_string(10 * mebibyte) + "\n"},
      {"mem/memory.limit_in_bytes", "9223372036854771712\n"},
      {"mem/memory.usage_in_bytes", "5000000000\n"},
      {"cpu/x/memory.limit_in_bytes", bytes(1)}},
     100 * mebibyte},
    {"no cgroup at all", {{"cgroup", ""}, {"mountinfo", v2Mount}}, noLimit},
};

TEST(CgroupMemoryRoom, ReadsBothVersionsOfTheInterfaceUpTheHierarchy)
{
    for (const Tree& tree : trees) {
        TempDir dir;
        for (const auto& [path, text] : tree.files) {
            const std::string file = dir.file(path);
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            writeFileText(file, withFolder(text, dir.path()));
        }
        EXPECT_EQ(cgroupMemoryRoom(dir.file("cgroup").c_str(), dir.file("mountinfo").c_str()), tree.room)
            << tree.what;
    }
    EXPECT_EQ(cgroupMemoryRoom("/nonexistent/cgroup", "/nonexistent/mountinfo"), noLimit);
}

// What the process sees from inside a cgroup of 300 MiB, through a pipe
// from a child that moved itself in.
TEST(CgroupMemoryLimit, BoundsTheMemoryQueryFromInside)
{
    const MemoryCgroup cgroup(300 * mebibyte);
    ASSERT_TRUE(cgroup.made()) << cgroup.failure();
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        uint64_t seen[3] = {0, 0, 0};
        if (cgroup.enter()) {
            seen[0] = availableProcessMemory();
            seen[1] = processCanHold(100 * mebibyte, 1);
            seen[2] = processCanHold(300 * mebibyte, 1);
        }
        const bool sent = ::write(pipeEnds[1], seen, sizeof seen) == sizeof seen;
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    uint64_t seen[3] = {0, 0, 0};
    const bool received = ::read(pipeEnds[0], seen, sizeof seen) == sizeof seen;
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(received && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LE(seen[0], 300 * mebibyte);
    EXPECT_GT(seen[0], 200 * mebibyte);
    EXPECT_EQ(seen[1], 1u) << "100 MiB fits";
    EXPECT_EQ(seen[2], 0u) << "300 MiB does not";
}

// The calls that the kernel killed in a container of 300 MiB: each now
// gives its refusal, from a user function (exit 1, its registered message)
// or from the runner's own arithmetic (exit 2); and from Python, the
// binding's MemoryError.
TEST(CgroupMemoryLimit, CallsBeyondTheLimitAreRefusedNotKilled)
{
    const struct {
        std::vector<std::string> command;
        int exitCode;
        const char* message;
    } cases[] = {
        {{SIGPLUG_RUNNER, "-e", "W := Window(1, 30000000)"}, 1, "Window: insufficient memory"},
        {{SIGPLUG_RUNNER, "-e", "R := Resample([1;2;3;4], 0, 1, 1e-7)"}, 1, "Resample: insufficient memory"},
        {{SIGPLUG_RUNNER, "-e", "Z := range(0,16777215)+1i"}, 2, "error: out of memory"},
        {{SIGPLUG_RUNNER, "-e", "P := PSD(range(0,16777215), 1, 2, 16777216, 1)"}, 1, "PSD: insufficient memory"},
        {{SIGPLUG_PYTHON, "-c",
          "import sigplug\n"
          "try:\n"
          "    sigplug.Window(1, 2**27)\n"
          "except MemoryError as error:\n"
          "    print(type(error).__name__, error)\n"},
         0, "SigplugMemoryError insufficient memory"},
    };
    for (const auto& c : cases) {
        const MemoryCgroup cgroup(300 * mebibyte);
        ASSERT_TRUE(cgroup.made()) << cgroup.failure();
        MemoryLimits limits;
        limits.cgroup = &cgroup;
        if (c.command[0] == SIGPLUG_PYTHON) {
            limits.environment = {"PYTHONPATH=" SIGPLUG_TEST_SOURCE_DIR "/../python",
                                  "SIGPLUG_LIB_DIR=" SIGPLUG_LIB_DIR};
#ifdef SIGPLUG_SANITIZER_RUNTIME
            // The interpreter is not instrumented: the runtime goes ahead of it,
            // and the interpreter's own allocations are not ours to check.
            limits.environment.push_back("LD_PRELOAD=" SIGPLUG_SANITIZER_RUNTIME);
            limits.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
        }
        const LimitedRun run = runUnderLimits(c.command, limits);
        const std::string& said = c.exitCode == 0 ? run.out : run.err;
        EXPECT_EQ(run.status(), "exit " + std::to_string(c.exitCode)) << c.command.back() << "\n" << run.err;
        EXPECT_NE(said.find(c.message), std::string::npos) << c.command.back() << "\n" << said;
    }
}

// The kernel reclaims the page cache charged to a cgroup before it kills:
// a container that has read or written its files is near its limit by the
// usage figure alone, and can still have what the cache holds.
TEST(CgroupMemoryLimit, ThePageCacheChargedToTheCgroupCountsAsFree)
{
    const MemoryCgroup cgroup(300 * mebibyte);
    ASSERT_TRUE(cgroup.made()) << cgroup.failure();
    // The test's own folder, not the temporary one, which may be memory itself.
    const std::string file = "page-cache.bin";
    MemoryLimits limits;
    limits.cgroup = &cgroup;
    const LimitedRun written =
        runUnderLimits({"/bin/dd", "if=/dev/zero", "of=" + file, "bs=1M", "count=200", "conv=fsync"}, limits);
    ASSERT_EQ(written.status(), "exit 0") << written.err;
    // 160 MB of working block and result beside 200 MiB of cache.
    const LimitedRun run = runUnderLimits({SIGPLUG_RUNNER, "-e", "W := Window(1, 1e7)", "-e", "rows(W) ="}, limits);
    std::remove(file.c_str());
    EXPECT_EQ(run.status(), "exit 0") << run.err;
    EXPECT_EQ(run.out, "rows(W) = 10000000\n");
}

} // namespace
