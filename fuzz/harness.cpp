/*
 * Supplies the file, stream, host and number helpers that the fuzz targets call around their runs.
 * makeFuzzDirectory has to come first: the scope guard, the clearing and the snapshots work on the
 * path it stores, and entering the directory fails while that path is empty. Looking up a function
 * by name registers the library on demand, and callEntry can then invoke the record found. Setup
 * checks that fail here end in the three-argument fuzzFailure, as failed expectations do, and it
 * aborts the process.
 */
#include "fuzz/harness.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "plugin/function_table.h"
#include "standin_host/standin_host.h"

extern "C" int32_t libraryEntryPoint(void* module, uint32_t notification, void* reserved);

namespace fs = std::filesystem;

namespace {

fs::path fuzzDirectory;
int outside = -1; // the working directory the process started in

void removeFuzzDirectory()
{
    // The error code keeps a failed removal from throwing out of an exit handler, which would
    // terminate the process.
    std::error_code ignored;
    if (!fuzzDirectory.empty())
        fs::remove_all(fuzzDirectory, ignored);
}

} // namespace

void fuzzFailure(const char* file, int line, const char* what)
{
    // The descriptor, not the stream: a run may have the stream captured.
    const std::string text = std::string(file) + ":" + std::to_string(line) + ": expectation failed: " + what + "\n";
    (void)!::write(2, text.data(), text.size());
    // abort runs no atexit handlers, so the fuzz directory outlives a failed run.
    std::abort();
}

void fuzzFailure(const char* file, int line, const char* what, long long left, long long right)
{
    // Folds both values into the message, as in "a == b (3 against 4)". The string stays alive for
    // the call below because that call never returns.
    const std::string text = std::string(what) + " (" + std::to_string(left) + " against " + std::to_string(right) + ")";
    fuzzFailure(file, line, text.c_str());
}

void makeFuzzDirectory()
{
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string and
    // afterwards holds the real name.
    std::string pattern = (fs::temp_directory_path() / "sigplug-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        fuzzFailure(__FILE__, __LINE__, "mkdtemp");
    fuzzDirectory = pattern;
    std::atexit(removeFuzzDirectory);
}

InFuzzDirectory::InFuzzDirectory()
{
    // Opened on first use only and kept for the life of the process, so the first guard must be
    // built in the directory to return to. Leaving goes back there, not to wherever a later guard
    // was entered from.
    if (outside < 0)
        outside = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (outside < 0 || ::chdir(fuzzDirectory.c_str()) != 0)
        fuzzFailure(__FILE__, __LINE__, "cannot enter the fuzz directory");
}

InFuzzDirectory::~InFuzzDirectory()
{
    if (::fchdir(outside) != 0)
        fuzzFailure(__FILE__, __LINE__, "cannot leave the fuzz directory");
}

void clearFuzzDirectory()
{
    // Only the entries go; the directory itself stays, so it can be cleared while it is the
    // working directory.
    for (const auto& entry : fs::directory_iterator(fuzzDirectory))
        fs::remove_all(entry.path());
}

FileSnapshot snapshotFiles()
{
    FileSnapshot files;
    // Directories are walked but not recorded, so an empty one leaves no trace in a snapshot.
    for (const auto& entry : fs::recursive_directory_iterator(fuzzDirectory))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), fuzzDirectory).string()] = fileText(entry.path().string());
    return files;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void registerLibrary()
{
    // The reset comes first so that the count below covers this registration alone.
    standinReset();
    if (libraryEntryPoint(nullptr, 1, nullptr) != 1 ||
        standinFunctionCount() != static_cast<int32_t>(functionTable().size()))
        fuzzFailure(__FILE__, __LINE__, "the library does not register every function of its table");
}

const FunctionInfo& registeredFunction(const char* name)
{
    if (standinFindFunction(name) == nullptr)
        registerLibrary();
    const FunctionInfo* info = standinFindFunction(name);
    if (info == nullptr)
        fuzzFailure(__FILE__, __LINE__, name);
    return *info;
}

// The record array r must hold at least argCount pointers: with argCount 3 the entry receives
// result, r[0], r[1] and r[2]. An argCount of 0 or above 7 ends the run.
uint32_t callEntry(const FunctionInfo& info, void* result, const void* const* r)
{
    using R = void*;
    using A = const void*;
    const UserFunctionAddress entry = info.entry;
    switch (info.argCount) {
    case 1: return reinterpret_cast<uint32_t (*)(R, A)>(entry)(result, r[0]);
    case 2: return reinterpret_cast<uint32_t (*)(R, A, A)>(entry)(result, r[0], r[1]);
    case 3: return reinterpret_cast<uint32_t (*)(R, A, A, A)>(entry)(result, r[0], r[1], r[2]);
    case 4: return reinterpret_cast<uint32_t (*)(R, A, A, A, A)>(entry)(result, r[0], r[1], r[2], r[3]);
    case 5: return reinterpret_cast<uint32_t (*)(R, A, A, A, A, A)>(entry)(result, r[0], r[1], r[2], r[3], r[4]);
    case 6:
        return reinterpret_cast<uint32_t (*)(R, A, A, A, A, A, A)>(entry)(result, r[0], r[1], r[2], r[3], r[4], r[5]);
    case 7:
        return reinterpret_cast<uint32_t (*)(R, A, A, A, A, A, A, A)>(entry)(result, r[0], r[1], r[2], r[3], r[4],
                                                                             r[5], r[6]);
    default:
        fuzzFailure(__FILE__, __LINE__, "an arity beyond the registered ones");
    }
}

HostArray::~HostArray() { standinReleaseArray(&a); }

void limitAddressSpace(uint64_t room)
{
    // The first field of statm is the total mapped size in pages. With 1000 pages of 4096 bytes
    // and a room of 1048576, the soft limit becomes 5144576 bytes; the hard limit is left as it
    // was.
    uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        fuzzFailure(__FILE__, __LINE__, "getrlimit");
    limit.rlim_cur = pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) + room;
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        fuzzFailure(__FILE__, __LINE__, "setrlimit");
}

CapturedStderr::CapturedStderr() : saved_(stderr), memory_(::open_memstream(&buffer_, &size_))
{
    if (memory_ == nullptr)
        fuzzFailure(__FILE__, __LINE__, "open_memstream");
    stderr = memory_;
}

CapturedStderr::~CapturedStderr()
{
    // stderr is put back before the stream closes, so it never names a closed one. The buffer is
    // freed last because fclose still writes to it.
    stderr = saved_;
    std::fclose(memory_);
    std::free(buffer_);
}

std::string CapturedStderr::text()
{
    // A memory stream brings its buffer pointer and size up to date only on a flush or close.
    std::fflush(memory_);
    return {buffer_, size_};
}

double fuzzNumber(FuzzedDataProvider& in)
{
    static const double special[] = {
        0.0,         -0.0,        1.0,          -1.0,         0.5,        -0.5,        0.7,          1.5,
        1.9,         2.0,         2.5,          3.0,          4.0,        5.0,         6.0,          7.0,
        8.0,         9.0,         10.0,         11.0,         16.0,       0.1,         0.2,          0.25,
        0.3,         0.4999,      0.6,          -0.9,         255.0,      256.0,       32767.0,      -32768.0,
        65535.0,     65536.0,     16777216.0,   1e9,          2147483647, 2147483648.0, -2147483648.0, -2147483649.0,
        3e9,         4294967295.0, 4294967296.0, 9.3e18,      1e300,      -1e300,      1e-300,       5e-324,
        INFINITY,    -INFINITY,   NAN,          1e-8,         0.5000001,  100.0,       1000.0,       -3.0};
    // Once the input is used up the provider returns the low end of each range, which selects the
    // table and its first entry, 0.0.
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return special[in.ConsumeIntegralInRange<std::size_t>(0, std::size(special) - 1)];
    case 1:
        return in.ConsumeIntegralInRange<int>(-8, 40);
    case 2:
        return in.ConsumeFloatingPointInRange<double>(-100.0, 100.0);
    default: {
        uint64_t bits = in.ConsumeIntegral<uint64_t>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    }
}

bool hugeFormatField(const std::string& format)
{
    long long value = 0;
    // Runs one step past the end so that digits closing the text are judged too. In "%12345.3f"
    // the point ends 12345, which gives true.
    for (std::size_t k = 0; k <= format.size(); ++k) {
        if (k < format.size() && format[k] >= '0' && format[k] <= '9') {
            // The cap prevents overflow on long digit runs and still lies above the upper bound,
            // so such runs do not count.
            value = std::min(value * 10 + (format[k] - '0'), 10000000000LL);
            continue;
        }
        if (value >= 10000 && value <= 999999999)
            return true;
        value = 0;
    }
    return false;
}

int64_t truncated(double x, int64_t low, int64_t high)
{
    // NaN has to be caught first, since it fails both comparisons below and would reach the cast.
    if (std::isnan(x))
        return 0;
    const double t = std::trunc(x);
    // Bounds are tested before the cast because converting an out-of-range double is undefined.
    // INT64_MAX becomes 2^63 as a double, so >= also catches that value. For 32-bit limits, 3e9
    // gives 2147483647 and -2.7 gives -2.
    if (t <= static_cast<double>(low))
        return low;
    if (t >= static_cast<double>(high))
        return high;
    return static_cast<int64_t>(t);
}

int64_t nearest(double x, int64_t low, int64_t high)
{
    // Halves go up: 2.5 gives 3 and -2.5 gives -2. NaN and infinities pass through floor and are
    // settled in truncated.
    return truncated(std::floor(x + 0.5), low, high);
}
