/*
 * Creates a memory cgroup and runs a program under it, under an address-space limit, or both,
 * collecting its end and its output. The MemoryCgroup constructor finds the process's own cgroup
 * through /proc, tries cgroup v2, then v1, and records what the destructor has to undo.
 * runUnderLimits forks, and the child enters the cgroup and limits itself before it executes the
 * program, so the test process stays unrestricted. The cgroup must outlive the run, since its
 * destructor removes the folder.
 */
#include "tests/support/memory_limits.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// A file that cannot be opened gives an empty text, so the searches made in it find nothing and
// the caller moves on.
std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeText(const std::string& path, const std::string& text)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // One write carries the whole value, because the kernel acts on each write to a control file
    // by itself. A short write counts as a failure.
    const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(descriptor) == 0 && written;
}

bool hasWord(const std::string& text, const std::string& word)
{
    std::istringstream words(text);
    for (std::string w; words >> w;)
        if (w == word)
            return true;
    return false;
}

bool listHas(const std::string& list, const std::string& item)
{
    std::istringstream items(list);
    for (std::string i; std::getline(items, i, ',');)
        if (i == item)
            return true;
    return false;
}

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string unescaped(const std::string& field)
{
    std::string out;
    for (std::size_t k = 0; k < field.size(); ++k) {
        // The three digits after the backslash are octal: a\040b becomes a, character 32 (a space)
        // and b.
        if (field[k] == '\\' && k + 3 < field.size()) {
            out += static_cast<char>(std::stoi(field.substr(k + 1, 3), nullptr, 8));
            k += 3;
        } else {
            out += field[k];
        }
    }
    return out;
}

// The folder of the process's own cgroup in the hierarchy mounted with
// type (and, for cgroup v1, with the controller among its options), its
// line in /proc/self/cgroup chosen by ownLine; empty when there is none.
// mountPoint gets where the hierarchy is mounted.
template <class OwnLine>
std::string ownFolder(const std::string& type, const std::string& controller, OwnLine ownLine,
                      std::string& mountPoint)
{
    std::string path;
    std::istringstream cgroups(readText("/proc/self/cgroup"));
    for (std::string line; std::getline(cgroups, line);) {
        // A line reads ID:CONTROLLERS:PATH. Splitting at the first two colons keeps a colon inside
        // the path: 0::/a/b gives the ID 0, no controllers and the path /a/b.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (second != std::string::npos && ownLine(line.substr(0, first), line.substr(first + 1, second - first - 1)))
            path = line.substr(second + 1);
    }
    if (path.empty())
        return {};
    std::istringstream mounts(readText("/proc/self/mountinfo"));
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, field;
        fields >> id >> parent >> device >> root >> point;
        while (fields >> field && field != "-") {
        }
        std::string fsType, source, options;
        fields >> fsType >> source >> options;
        if (fsType != type || (!controller.empty() && !listHas(options, controller)))
            continue;
        // root is the part of the hierarchy this mount shows, so it is cut off the front of path:
        // with root /a mounted at /m, the path /a/b gives /m/b. A root of / is emptied first, or
        // the cut would take the slash that joins the two.
        root = unescaped(root);
        if (root == "/")
            root.clear();
        if (path.compare(0, root.size(), root) != 0)
            continue;
        mountPoint = unescaped(point);
        const std::string below = path.substr(root.size());
        return below == "/" ? mountPoint : mountPoint + below;
    }
    return {};
}

std::string parentOf(const std::string& folder) { return folder.substr(0, folder.rfind('/')); }

std::string newName()
{
    static std::atomic<int> made{0};
    return "sigplug-memory-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
}

bool isVersion2Line(const std::string& id, const std::string& controllers) { return id == "0" && controllers.empty(); }
bool isMemoryLine(const std::string&, const std::string& controllers) { return listHas(controllers, "memory"); }

// A fresh folder below parent with the limit written to limitFile (and to
// the other files, where the system has them: swap would let the cgroup's
// processes outgrow the limit without the kernel's kill).
bool makeChild(const std::string& parent, const std::string& limitFile, const std::string& limit,
               const std::vector<std::pair<std::string, std::string>>& others, std::string& folder, std::string& why)
{
    const std::string made = parent + "/" + newName();
    if (::mkdir(made.c_str(), 0755) != 0) {
        why = "cannot create " + made + ": " + std::strerror(errno);
        return false;
    }
    // The limit goes before the others: cgroup v1 refuses a memory-plus-swap limit below the
    // memory limit. A folder whose limit cannot be set is removed again.
    if (!writeText(made + "/" + limitFile, limit)) {
        why = "cannot write " + made + "/" + limitFile + ": " + std::strerror(errno);
        ::rmdir(made.c_str());
        return false;
    }
    for (const auto& [file, value] : others)
        if (::access((made + "/" + file).c_str(), F_OK) == 0)
            writeText(made + "/" + file, value);
    // Set on success alone, because made() tells from folder_ whether there is a cgroup.
    folder = made;
    return true;
}

} // namespace

MemoryCgroup::MemoryCgroup(uint64_t limitBytes)
{
    const std::string limit = std::to_string(limitBytes);
    std::string mountPoint, version2, version1;

    // cgroup v2: the new cgroup goes below the nearest cgroup, from the
    // process's own up, whose children have the memory controller or can be
    // given it (a cgroup with processes of its own cannot, the root can).
    const std::string own = ownFolder("cgroup2", "", isVersion2Line, mountPoint);
    if (own.empty()) {
        version2 = "no cgroup v2 hierarchy holds this process";
    } else if (const std::string offered = readText(mountPoint + "/cgroup.controllers"); !hasWord(offered, "memory")) {
        version2 = "cgroup v2 at " + mountPoint + " offers no memory controller (only: " +
                   offered.substr(0, offered.find('\n')) + ")";
    } else {
        std::string parent;
        // Climbs from the process's own cgroup to the mount point. With the mount at /m and own at
        // /m/a/b it looks at /m/a/b, /m/a and /m in turn; the break keeps it from leaving the
        // hierarchy.
        for (std::string at = own; parent.empty(); at = parentOf(at)) {
            if (hasWord(readText(at + "/cgroup.subtree_control"), "memory")) {
                parent = at;
            } else if (hasWord(readText(at + "/cgroup.controllers"), "memory") &&
                       writeText(at + "/cgroup.subtree_control", "+memory")) {
                parent = at;
                // Remembered so that the switch can be undone. A parent that had the controller on
                // already is left as it was.
                enabledAt_ = at + "/cgroup.subtree_control";
            } else if (at.size() <= mountPoint.size()) {
                break;
            }
        }
        if (parent.empty())
            version2 = "cgroup v2: no cgroup from " + own + " up can give its children the memory controller";
        else if (makeChild(parent, "memory.max", limit, {{"memory.swap.max", "0"}}, folder_, version2))
            procs_ = folder_ + "/cgroup.procs";
    }
    if (made())
        return;
    // Version 2 gave no cgroup, so a controller switched on for it is switched off. enabledAt_ is
    // then cleared, or the destructor of a v1 cgroup would write there again.
    if (!enabledAt_.empty())
        writeText(enabledAt_, "-memory");
    enabledAt_.clear();

    // cgroup v1: below the process's own memory cgroup.
    const std::string ownMemory = ownFolder("cgroup", "memory", isMemoryLine, mountPoint);
    if (ownMemory.empty())
        version1 = "no cgroup v1 memory hierarchy holds this process";
    else if (makeChild(ownMemory, "memory.limit_in_bytes", limit, {{"memory.memsw.limit_in_bytes", limit}}, folder_,
                       version1))
        procs_ = folder_ + "/cgroup.procs";
    if (!made())
        failure_ = "no memory cgroup can be made: " + version2 + "; " + version1;
}

// Removal is retried while the kernel reports the folder busy, with up to 200 waits of 10 ms, so
// about 2 seconds. Another error ends the attempts at once.
MemoryCgroup::~MemoryCgroup()
{
    if (!made())
        return;
    // A process that has just been reaped may still be leaving.
    for (int attempt = 0; ::rmdir(folder_.c_str()) != 0 && errno == EBUSY && attempt < 200; ++attempt)
        ::usleep(10000);
    if (!enabledAt_.empty())
        writeText(enabledAt_, "-memory");
}

// Formats the process ID by hand, since std::to_string may allocate: a child forked while another
// thread held the allocator's lock could hang there.
bool MemoryCgroup::enter() const
{
    const int descriptor = ::open(procs_.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    char digits[24];
    int length = 0;
    // The digits come out last first: 4207 is stored as 7024 and turned round below. A 64-bit
    // value has at most 20 digits, so 24 characters are enough.
    for (auto pid = static_cast<unsigned long>(::getpid()); pid != 0 || length == 0; pid /= 10)
        digits[length++] = static_cast<char>('0' + pid % 10);
    char text[24];
    for (int k = 0; k < length; ++k)
        text[k] = digits[length - 1 - k];
    const bool written = ::write(descriptor, text, static_cast<std::size_t>(length)) == length;
    return ::close(descriptor) == 0 && written;
}

std::string LimitedRun::status() const
{
    if (exitCode >= 0)
        return "exit " + std::to_string(exitCode);
    if (signal != 0)
        return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "did not run";
}

LimitedRun runUnderLimits(const std::vector<std::string>& arguments, const MemoryLimits& limits,
                          const std::string& workingDirectory)
{
    // Everything the child needs is made before the fork.
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Compares the name together with its equals sign: adding HOME=/x replaces HOME=/root but
        // leaves HOMEPAGE=1, since five characters have to agree. Each addition therefore needs an
        // equals sign.
        for (const auto& added : limits.environment)
            replaced = replaced || entry.compare(0, added.find('=') + 1, added, 0, added.find('=') + 1) == 0;
        if (!replaced)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), limits.environment.begin(), limits.environment.end());
    // The pointers are taken after the last insertion, because a vector that grows moves its
    // strings and would leave earlier pointers dangling.
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    struct rlimit addressSpace{};
    ::getrlimit(RLIMIT_AS, &addressSpace);
    addressSpace.rlim_cur = limits.addressSpace;

    TempDir capture;
    const std::string outPath = capture.file("out");
    const std::string errPath = capture.file("err");
    LimitedRun run;
    const pid_t child = ::fork();
    if (child < 0)
        return run;
    // The child allocates nothing before execve. It leaves through _exit, which skips the exit
    // handlers and unwritten stdio buffers copied from the test. 125 means that the preparation
    // failed, 127 that the program could not be started.
    if (child == 0) {
        if (limits.cgroup != nullptr && !limits.cgroup->enter())
            ::_exit(125);
        if (limits.addressSpace != 0 && ::setrlimit(RLIMIT_AS, &addressSpace) != 0)
            ::_exit(125);
        const int in = ::open("/dev/null", O_RDONLY);
        // Files take the output instead of pipes: a program that writes a lot cannot block on a
        // full pipe while the test waits for it.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(125);
        // execve comes after this change, so a relative arguments[0] is looked up from
        // workingDirectory.
        if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0)
            ::_exit(125);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    run.out = readFileText(outPath);
    run.err = readFileText(errPath);
    return run;
}
