// What the fuzz targets share: a failed expectation ends the run as a
// finding; a private working directory with snapshots of its files; the
// designer's messages captured per run; worksheet numbers decoded from the
// input; and a lowered address-space limit, so that the library's own
// refusal answers large requests instead of the fuzzer's memory limit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "host/host_interface.h"

// Reports what failed and aborts: libFuzzer keeps the input as a crash.
[[noreturn]] void fuzzFailure(const char* file, int line, const char* what);
#define FUZZ_EXPECT(condition)                                                                                 \
    do {                                                                                                       \
        if (!(condition))                                                                                      \
            fuzzFailure(__FILE__, __LINE__, #condition);                                                       \
    } while (0)

// The same for two integers, both shown.
[[noreturn]] void fuzzFailure(const char* file, int line, const char* what, long long left, long long right);
#define FUZZ_EXPECT_EQ(left, right)                                                                            \
    do {                                                                                                       \
        const long long fuzzLeft = static_cast<long long>(left), fuzzRight = static_cast<long long>(right);    \
        if (fuzzLeft != fuzzRight)                                                                             \
            fuzzFailure(__FILE__, __LINE__, #left " == " #right, fuzzLeft, fuzzRight);                         \
    } while (0)

// Makes a fresh directory under the system's temporary directory, removed
// at exit, for the files of the runs.
void makeFuzzDirectory();
// The fuzz directory as the working directory for a scope (a run), so that
// libFuzzer's own relative paths keep their meaning outside it.
class InFuzzDirectory {
public:
    InFuzzDirectory();
    InFuzzDirectory(const InFuzzDirectory&) = delete;
    InFuzzDirectory& operator=(const InFuzzDirectory&) = delete;
    ~InFuzzDirectory();
};
// Empties the fuzz directory.
void clearFuzzDirectory();

// Every regular file under the fuzz directory: path relative to it, and
// contents.
using FileSnapshot = std::map<std::string, std::string>;
FileSnapshot snapshotFiles();
std::string fileText(const std::string& path); // empty when missing
void writeFile(const std::string& path, const std::string& bytes);

// Loads the library into the stand-in host, as the host does at attach.
void registerLibrary();
// A registered function by name; registers the library when needed.
const FunctionInfo& registeredFunction(const char* name);
// Calls a registered entry through the all-pointer type of its arity, with
// one record per argument.
uint32_t callEntry(const FunctionInfo& info, void* result, const void* const* records);

// A host array of the run's own, given back to the stand-in when it goes.
struct HostArray {
    ComplexArray a{};
    HostArray() = default;
    HostArray(const HostArray&) = delete;
    HostArray& operator=(const HostArray&) = delete;
    ~HostArray();
};

// Lowers the address-space limit to what the process maps now plus room.
void limitAddressSpace(uint64_t room);

// The standard error stream of the C library redirected to memory while it
// lives (the sanitizers and libFuzzer write to the descriptor, not the
// stream, and so still report).
class CapturedStderr {
public:
    CapturedStderr();
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;
    ~CapturedStderr();
    // What was written so far.
    std::string text();

private:
    std::FILE* saved_;
    std::FILE* memory_;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

// A worksheet number: special values (zeros, halves, sizes at and past the
// 32-bit limits, 1e300, infinities, NaN), small integers, raw doubles.
double fuzzNumber(FuzzedDataProvider& in);

// Whether format text holds a number from 10^4 to 999999999: a width or
// precision the writers accept that makes megabytes of text a value, slow by
// request. (Larger ones are refused at once.)
bool hugeFormatField(const std::string& format);

// Worksheet conversions, written out here again so that the expectations do
// not lean on the library's own: toward zero, and floor(x + 0.5), both
// saturating, NaN giving 0.
int64_t truncated(double x, int64_t low, int64_t high);
inline int32_t truncatedInt32(double x) { return static_cast<int32_t>(truncated(x, INT32_MIN, INT32_MAX)); }
inline int64_t truncatedInt64(double x) { return truncated(x, INT64_MIN, INT64_MAX); }
int64_t nearest(double x, int64_t low, int64_t high);
