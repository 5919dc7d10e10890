// libFuzzer entry: every user function through its registered entry, as a
// host calls it, with argument records decoded from the input: scalars
// (NaN, infinities, 1e300, sizes at and past 2^31, negative sizes), small
// real or complex matrices, character-code vectors, and file names naming
// small hostile files that the run writes first. Now and then the k-th
// working allocation or host array is refused.
//
// Each call must return 0 or the code its checks give in their documented
// order; succeed with a result of the announced shape; change no file but
// the ones it may write; and leave nothing allocated or open. The functions
// are those registered; the model of each is this file's own, by name (the
// window kinds and sample types it takes from their definitions), and a
// function it does not know yet is held to what every call keeps.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/sample_type.h"
#include "fuzz/harness.h"
#include "host/error_code.h"
#include "host/host_interface.h"
#include "host/testing_hooks.h"
#include "spectral/window.h"
#include "standin_host/standin_host.h"

namespace {

// Memory the process may still take: enough for every small request, far
// below what the large ones ask for.
constexpr uint64_t addressSpaceRoom = uint64_t{768} << 20;

// Work beyond this many elements is slow by request, not by fault; calls
// that would do it within the room are not made. Requests larger still are
// refused at once and are made.
constexpr int64_t workBudget = int64_t{1} << 22;

const char* const fileNames[] = {"a.bin", "w.wav", "sub.d", "sub.d/s.raw", "missing.bin", "nodir/f.bin",
                                 "",      "plain", "x.y.z", "filtin.txt",  "w"};

struct Call {
    const FunctionInfo* info = nullptr;
    std::array<ComplexScalar, MaxUserFunctionArguments> scalars{};
    std::array<ComplexArray, MaxUserFunctionArguments> arrays{};
    std::array<HostString, MaxUserFunctionArguments> names{};
    std::array<const void*, MaxUserFunctionArguments> records{};

    ~Call()
    {
        for (ComplexArray& a : arrays)
            standinReleaseArray(&a);
    }
    double real(int k) const { return scalars[k].real; }
    const ComplexArray& array(int k) const { return arrays[k]; }
    const char* name(int k) const { return names[k].text; }
};

// What a call may return, from its arguments: the code of the first check
// that fails, or else any of the codes the later stages may give.
struct Expectation {
    std::set<uint32_t> codes;
    bool skip = false;    // slow by request
    bool modelled = true; // false: a function the model does not know
};

Expectation only(uint32_t code) { return {{code}}; }
Expectation anyOf(std::initializer_list<uint32_t> codes) { return {codes}; }
Expectation slow() { return {{}, true}; }

bool isDirectory(const char* name)
{
    struct stat s;
    return ::stat(name, &s) == 0 && S_ISDIR(s.st_mode);
}
// What is read must be a regular file; a directory is refused at opening.
bool isRegularFile(const char* name)
{
    struct stat s;
    return ::stat(name, &s) == 0 && S_ISREG(s.st_mode);
}
int64_t fileSize(const char* name)
{
    struct stat s;
    return ::stat(name, &s) == 0 ? static_cast<int64_t>(s.st_size) : -1;
}
// Whether a file by this name can be created or opened for writing.
bool writable(const char* name)
{
    if (*name == '\0' || isDirectory(name))
        return false;
    const std::string path = name;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || isDirectory(path.substr(0, slash).c_str());
}

bool within(int64_t x, int64_t low, int64_t high) { return x >= low && x <= high; }

// The spectral functions share their checks: X real, 1 <= n' <= rows of X,
// Z with at least the rows of X; then storage, and the window kind.
Expectation spectral(const Call& c, int xArg, int zArg, int dArg, int nArg, int wArg)
{
    const ComplexArray& x = c.array(xArg);
    if (x.imagColumns != nullptr)
        return only(ArgumentMustBeReal);
    const int64_t n = truncatedInt32(c.real(nArg));
    if (n < 1 || n > x.rows)
        return only(WrongArraySize);
    if (zArg >= 0 && c.array(zArg).rows < x.rows)
        return only(WrongArraySize);
    // A segment's transform costs up to n'^2 (a prime length).
    if (truncatedInt32(c.real(dArg)) * n * n > 4 * workBudget)
        return slow();
    return within(truncatedInt32(c.real(wArg)), 0, windowKinds() - 1) ? anyOf({Success, InsufficientMemory})
                                                     : anyOf({NoSuchWindow, InsufficientMemory});
}

// The text of a code vector, as the writers read a format.
std::string formatText(const ComplexArray& codes)
{
    std::string text;
    for (int32_t k = 0; k < codes.rows; ++k) {
        const auto byte = static_cast<unsigned char>(truncatedInt64(codes.realColumns[0][k] + 0.5));
        if (byte == 0)
            break;
        text.push_back(static_cast<char>(byte));
    }
    return text;
}


Expectation expectation(const Call& c)
{
    const std::string function = c.info->name;
    if (function == "WriteBin") {
        if (!isSampleType(truncatedInt32(c.real(3))))
            return only(NoSuchDataType);
        return writable(c.name(0)) ? anyOf({Success, InsufficientMemory})
                                   : anyOf({ErrorOpeningFile, InsufficientMemory});
    }
    if (function == "ReadBin") {
        const int64_t start = nearest(c.scalars[1].real, INT64_MIN, INT64_MAX);
        const int64_t rows = nearest(c.real(2), INT32_MIN, INT32_MAX);
        const int64_t cols = nearest(c.real(3), INT32_MIN, INT32_MAX);
        if (start < 0 || rows * cols < 1 || cols < 1 || rows < 1)
            return only(ErrorReadingFile);
        if (rows * cols > workBudget && rows * cols < (int64_t{1} << 27))
            return slow();
        if (!isRegularFile(c.name(0)))
            return anyOf({ErrorOpeningFile, InsufficientMemory});
        if (!isSampleType(truncatedInt32(c.real(4))))
            return anyOf({NoSuchDataType, InsufficientMemory});
        return anyOf({Success, InsufficientMemory});
    }
    if (function == "WriteFor" || function == "WriteForM" || function == "WriteStr") {
        if (function != "WriteStr" && hugeFormatField(formatText(c.array(3))))
            return slow();
        // A format is checked before the file is opened: too long gives
        // WrongArraySize, another conversion NoSuchDataType (and WriteFor's
        // line length below 1 WrongArraySize).
        std::set<uint32_t> codes = {writable(c.name(0)) ? Success : ErrorOpeningFile};
        if (function != "WriteStr")
            codes.insert({WrongArraySize, NoSuchDataType});
        return {codes};
    }
    if (function == "Window") {
        const int64_t n = truncatedInt32(c.real(1));
        if (n < 1)
            return only(InsufficientMemory);
        if (n > workBudget && n < (int64_t{1} << 27))
            return slow();
        return within(truncatedInt32(c.real(0)), 0, windowKinds() - 1) ? anyOf({Success, InsufficientMemory})
                                                      : anyOf({NoSuchWindow, InsufficientMemory});
    }
    if (function == "FileLen")
        return only(isRegularFile(c.name(0)) ? Success : ErrorOpeningFile);
    if (function == "PowerSpectrum")
        return spectral(c, 0, -1, 1, 2, 3);
    if (function == "PSD")
        return spectral(c, 0, -1, 2, 3, 4);
    if (function == "Coherence" || function == "TransferFunction" || function == "CrossSpectrum")
        return spectral(c, 0, 1, 2, 3, 4);
    if (function == "Overlap")
        return only(Success);
    if (function == "Butterworth") {
        const int64_t stages = truncatedInt32(c.real(1));
        const double cutoff = c.real(2);
        if (stages < 1)
            return only(Interrupted);
        if (!(cutoff > 0.0 && cutoff < 0.5))
            return only(CornerFrequencyOutOfRange);
        const int64_t pass = truncatedInt32(c.real(3));
        if (pass != 1 && pass != 2)
            return only(FilterParameterOutOfRange);
        if (stages * c.array(0).rows > workBudget && stages < (int64_t{1} << 25))
            return slow();
        return anyOf({Success, InsufficientMemory});
    }
    if (function == "Decimate") {
        const int64_t factor = truncatedInt32(c.real(1)) + int64_t{1};
        const int64_t channels = truncatedInt32(c.real(2));
        if (factor <= 1 || channels < 1)
            return only(DecimationFactorTooSmall);
        if (channels > (int64_t{1} << 16) && channels < (int64_t{1} << 24))
            return slow();
        return anyOf({Success, ErrorOpeningFile, InsufficientMemory});
    }
    if (function == "Resample") {
        const ComplexArray& y = c.array(0);
        const double h = c.real(2), step = c.real(3);
        if (y.rows < 3 || !(std::isfinite(h) && h > 0.0) || !(std::isfinite(step) && step > 0.0))
            return only(WrongArraySize);
        const int64_t count = nearest(h / step * y.rows, INT64_MIN, INT64_MAX);
        if (count < 1)
            return only(WrongArraySize);
        if (count > workBudget && count < (int64_t{1} << 27))
            return slow();
        return anyOf({Success, InsufficientMemory});
    }
    if (function == "MakeFilter") {
        const int64_t type = truncatedInt32(c.real(1)), pass = truncatedInt32(c.real(3));
        const int64_t order = truncatedInt32(c.real(4));
        const double p = c.real(2), f1 = c.real(5), f2 = c.real(6);
        if (!within(type, 1, 4) || !within(pass, 1, 4))
            return only(FilterParameterOutOfRange);
        if (!(f1 > 0.0 && f1 <= 0.5) || !(f2 >= 0.0 && f2 <= 0.5))
            return only(CornerFrequencyOutOfRange);
        if ((type == 3 && !(p < 0.0)) || (type == 4 && pass < 3) || (type != 4 && !within(order, 1, 10)))
            return only(FilterParameterOutOfRange);
        // A design can still fail (a huge ripple, a low Q).
        return anyOf({Success, FilterParameterOutOfRange, InsufficientMemory});
    }
    if (function == "ReadWavHdr") {
        if (!isRegularFile(c.name(0)))
            return anyOf({ErrorOpeningFile, InsufficientMemory});
        return anyOf({Success, NotAWaveFile, InsufficientMemory});
    }
    if (function == "ReadWavDat") {
        const ComplexArray& hdr = c.array(1);
        if (hdr.rows < 6)
            return only(WrongArraySize);
        const double* h = hdr.realColumns[0];
        auto int16 = [](double x) { return static_cast<int16_t>(static_cast<uint16_t>(truncatedInt64(x))); };
        const int64_t tag = int16(h[0]), channels = int16(h[1]), bits = int16(h[3]);
        const int64_t bytes = static_cast<uint32_t>(truncatedInt64(h[4]));
        if (tag != 1)
            return only(NotPcmData);
        if (bits != 8 && bits != 16)
            return only(ErrorReadingFile);
        const int64_t samples = bytes / (bits / 8);
        if (samples < 1 || channels < 1 || samples / channels < 1)
            return only(ErrorReadingFile);
        if (samples > workBudget && samples < (int64_t{1} << 27))
            return slow();
        // The file is opened before the result is taken.
        if (!isRegularFile(c.name(0)))
            return only(ErrorOpeningFile);
        return anyOf({Success, ErrorReadingFile, InsufficientMemory});
    }
    if (function == "WriteWav") {
        const int64_t width = truncatedInt32(c.real(3));
        if (width != 1 && width != 2)
            return only(NoSuchDataType);
        const ComplexArray& data = c.array(1);
        if (data.cols > 0xFFFF || width * data.cols > 0xFFFF)
            return only(WrongArraySize);
        return writable(c.name(0)) ? anyOf({Success, InsufficientMemory})
                                   : anyOf({ErrorOpeningFile, InsufficientMemory});
    }
    // A function the model does not know yet is held to what every call
    // keeps: a registered code, nothing left behind, a fitting note, and no
    // file changed but those its arguments name.
    Expectation any{{Success}, false, false};
    for (uint32_t code = 1; code <= static_cast<uint32_t>(errorMessageCount); ++code)
        any.codes.insert(code);
    return any;
}

// Files the call may change, when it returned code.
std::set<std::string> writtenFiles(const Call& c, uint32_t code, bool modelled)
{
    const std::string function = c.info->name;
    if (!modelled) {
        std::set<std::string> named;
        for (int32_t k = 0; k < c.info->argCount; ++k)
            if (c.info->argKinds[k] == FileName)
                named.insert(c.name(k));
        return named;
    }
    const bool writer = function == "WriteBin" || function == "WriteFor" || function == "WriteForM" ||
                        function == "WriteStr" || function == "WriteWav";
    if (writer && (code == Success || code == ErrorReadingFile))
        return {c.name(0)};
    if (function == "MakeFilter" && code != CornerFrequencyOutOfRange)
        return {"filtin.txt", "filtout.txt"};
    if (function == "Decimate" && code != DecimationFactorTooSmall) {
        // The output beside the input: up to the last "." of the last
        // component, then "dec.bin".
        const std::string name = c.name(0);
        const std::size_t component = name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1;
        const std::size_t dot = name.rfind('.');
        const std::string base = dot != std::string::npos && dot >= component ? name.substr(0, dot) : name;
        return {base + "dec.bin"};
    }
    return {};
}

// A matrix of numbers, or a column of character codes as str2vec makes them.
void decodeArray(FuzzedDataProvider& in, ComplexArray& a)
{
    if (in.ConsumeBool()) {
        std::string text = in.ConsumeRandomLengthString(160);
        if (text.empty())
            text.push_back('\0');
        FUZZ_EXPECT(standinCreateArray(&a, static_cast<int32_t>(text.size()), 1, 0) != 0);
        for (std::size_t k = 0; k < text.size(); ++k)
            a.realColumns[0][k] = static_cast<unsigned char>(text[k]);
        return;
    }
    const int32_t rows = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(1, 16)
                                          : in.ConsumeIntegralInRange<int32_t>(1, 600);
    const int32_t cols = in.ConsumeIntegralInRange<int32_t>(1, 4);
    const bool complex = in.ConsumeIntegralInRange<int>(0, 3) == 0;
    FUZZ_EXPECT(standinCreateArray(&a, rows, cols, complex ? 1 : 0) != 0);
    // A few values from the input, the rest a smooth signal.
    for (int32_t col = 0; col < cols; ++col)
        for (int32_t row = 0; row < rows; ++row) {
            a.realColumns[col][row] = row < 8 ? fuzzNumber(in) : std::sin(0.3 * row + col);
            if (complex)
                a.imagColumns[col][row] = row < 2 ? fuzzNumber(in) : 0.0;
        }
}

// The files of one run: raw bytes, the same bytes behind a WAVE header with
// fields from the input, a folder with a file in it.
void writeFiles(FuzzedDataProvider& in)
{
    clearFuzzDirectory();
    std::string header = "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00";
    header += in.ConsumeBytesAsString(16);
    header.resize(36, '\0');
    header += in.ConsumeBool() ? "data" : "LIST";
    header += in.ConsumeBytesAsString(4);
    const std::string bytes = in.ConsumeRandomLengthString(700);
    writeFile("a.bin", bytes);
    writeFile("w.wav", header + bytes);
    ::mkdir("sub.d", 0700);
    writeFile("sub.d/s.raw", bytes.substr(0, bytes.size() / 2));
}

void checkResult(const Call& c, uint32_t code, const ComplexArray& array, const ComplexScalar& scalar,
                 const ComplexScalar& untouched, bool modelled)
{
    const std::string function = c.info->name;
    if (!modelled) {
        FUZZ_EXPECT(c.info->resultKind != Scalar ||
                    std::memcmp(&scalar.imag, &untouched.imag, sizeof(double)) == 0);
        FUZZ_EXPECT(c.info->resultKind == Scalar || code != Success ||
                    (array.realColumns != nullptr && array.rows >= 1 && array.cols >= 1));
        return;
    }
    if (c.info->resultKind == Scalar) {
        const bool writes = function == "FileLen" || function == "Decimate" || function == "Overlap";
        // The imaginary part is never written; the real part only on success
        // by the functions that return a value.
        FUZZ_EXPECT(std::memcmp(&scalar.imag, &untouched.imag, sizeof(double)) == 0);
        if (!writes || code != Success)
            FUZZ_EXPECT(std::memcmp(&scalar.real, &untouched.real, sizeof(double)) == 0);
        if (code != Success)
            return;
        if (function == "FileLen")
            FUZZ_EXPECT(scalar.real == static_cast<double>(fileSize(c.name(0))));
        if (function == "Decimate")
            FUZZ_EXPECT(scalar.real >= 0 && scalar.real == std::floor(scalar.real));
        if (function == "Overlap") {
            const double nt = c.real(0), d = c.real(1), n = c.real(2);
            double expected = 0.0;
            if (truncatedInt32(d) != 1) {
                expected = 1.0 - ((nt - n) / n) / (d - 1.0);
                if (!(expected >= 0.0))
                    expected = 0.0;
            }
            FUZZ_EXPECT(std::memcmp(&scalar.real, &expected, sizeof(double)) == 0);
        }
        return;
    }
    if (code != Success)
        return;
    FUZZ_EXPECT(array.realColumns != nullptr && array.rows >= 1 && array.cols >= 1);
    int64_t rows = -1, cols = 1;
    bool complex = false;
    if (function == "Window")
        rows = truncatedInt32(c.real(1));
    if (function == "PowerSpectrum" || function == "PSD" || function == "Coherence" ||
        function == "TransferFunction" || function == "CrossSpectrum") {
        rows = truncatedInt32(c.real(function == "PowerSpectrum" ? 2 : 3));
        complex = function == "TransferFunction" || function == "CrossSpectrum";
    }
    if (function == "Butterworth" || function == "MakeFilter" || function == "Resample")
        rows = function == "Resample" ? nearest(c.real(2) / c.real(3) * c.array(0).rows, INT64_MIN, INT64_MAX)
                                      : c.array(0).rows;
    if (function == "ReadBin") {
        rows = nearest(c.real(2), INT32_MIN, INT32_MAX);
        cols = nearest(c.real(3), INT32_MIN, INT32_MAX);
        const int32_t type = truncatedInt32(c.real(4));
        complex = isSampleType(type) && isComplexSampleType(static_cast<SampleType>(type));
    }
    if (function == "ReadWavHdr")
        rows = 6;
    if (function == "ReadWavDat") {
        const double* h = c.array(1).realColumns[0];
        const int64_t channels = static_cast<int16_t>(static_cast<uint16_t>(truncatedInt64(h[1])));
        const int64_t bits = static_cast<int16_t>(static_cast<uint16_t>(truncatedInt64(h[3])));
        const int64_t samples = static_cast<uint32_t>(truncatedInt64(h[4])) / (bits / 8);
        rows = samples / channels;
        cols = channels;
    }
    FUZZ_EXPECT(array.rows == rows && array.cols == cols);
    FUZZ_EXPECT((array.imagColumns != nullptr) == complex);
    if (function == "Window")
        for (int32_t k = 0; k < array.rows; ++k)
            FUZZ_EXPECT(array.realColumns[0][k] >= -0.1 && array.realColumns[0][k] <= 1.0 + 1e-12);
}

// The call's note fits its outcome: an explanation only after an error
// code, from its separator on, and always for a file's codes, which name the
// file; a warning or a hint only after success.
void checkNote(uint32_t code)
{
    const SigplugCallNote& note = *sigplugCallNote();
    const std::string_view explanation = note.explanation, warning = note.warning, hint = note.hint;
    if (code == Success) {
        FUZZ_EXPECT(explanation.empty() && note.fileName == nullptr && note.systemError == 0);
        return;
    }
    FUZZ_EXPECT(warning.empty() && hint.empty());
    FUZZ_EXPECT(explanation.empty() || explanation.starts_with(": ") || explanation.starts_with(" \""));
    if (code == ErrorOpeningFile || code == ErrorReadingFile)
        FUZZ_EXPECT(explanation.starts_with(" \"") && note.fileName != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzDirectory();
    limitAddressSpace(addressSpaceRoom);
    registerLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const InFuzzDirectory here;
    FuzzedDataProvider in(data, size);
    Call c;
    c.info = standinFunctionAt(in.ConsumeIntegralInRange<int32_t>(0, standinFunctionCount() - 1));
    writeFiles(in);
    for (int32_t k = 0; k < c.info->argCount; ++k) {
        switch (c.info->argKinds[k]) {
        case Scalar:
            c.scalars[k] = {fuzzNumber(in), in.ConsumeIntegralInRange<int>(0, 3) == 0 ? fuzzNumber(in) : 0.0};
            c.records[k] = &c.scalars[k];
            break;
        case Array:
            decodeArray(in, c.arrays[k]);
            c.records[k] = &c.arrays[k];
            break;
        default:
            c.names[k] = {fileNames[in.ConsumeIntegralInRange<std::size_t>(0, std::size(fileNames) - 1)]};
            c.records[k] = &c.names[k];
            break;
        }
    }
    const int32_t failAllocation = in.ConsumeIntegralInRange<int>(0, 7) == 0 ? in.ConsumeIntegralInRange<int32_t>(1, 12) : 0;
    const int32_t refuseArray = in.ConsumeIntegralInRange<int>(0, 7) == 0 ? 1 : 0;

    const Expectation expected = expectation(c);
    if (expected.skip)
        return 0;
    const FileSnapshot before = snapshotFiles();
    const int64_t arrays = standinLiveArrays();

    const ComplexScalar untouched = {-7.25, 12345.5};
    ComplexScalar scalar = untouched;
    ComplexArray array{};
    sigplugFailAllocationAt(failAllocation);
    standinRefuseArrayAllocationAt(refuseArray);
    uint32_t code;
    {
        const CapturedStderr diagnostics; // the designer's and the transform's
        code = callEntry(*c.info, c.info->resultKind == Scalar ? static_cast<void*>(&scalar) : &array, c.records.data());
    }
    const bool refused = (failAllocation != 0 && sigplugAllocationFailurePending() == 0) ||
                         (refuseArray != 0 && standinArrayRefusalPending() == 0);
    sigplugFailAllocationAt(0);
    standinRefuseArrayAllocationAt(0);

    if (expected.codes.count(code) == 0)
        fuzzFailure(__FILE__, __LINE__, (std::string(c.info->name) + " returned " + std::to_string(code)).c_str());
    FUZZ_EXPECT(!refused || code == InsufficientMemory);
    FUZZ_EXPECT(sigplugLiveAllocations() == 0);
    FUZZ_EXPECT(sigplugOpenFiles() == 0);
    checkResult(c, code, array, scalar, untouched, expected.modelled);
    checkNote(code);

    // The result is the host's: one array at most, released here as a host would.
    FUZZ_EXPECT(standinLiveArrays() == arrays + (array.realColumns != nullptr ? 1 : 0));
    standinReleaseArray(&array);

    const FileSnapshot after = snapshotFiles();
    const std::set<std::string> written = writtenFiles(c, code, expected.modelled);
    for (const auto& [name, bytes] : before)
        FUZZ_EXPECT(written.count(name) == 1 || (after.count(name) == 1 && after.at(name) == bytes));
    for (const auto& [name, bytes] : after)
        FUZZ_EXPECT(written.count(name) == 1 || before.count(name) == 1);
    if (c.info->name == std::string("Decimate"))
        for (const auto& [name, bytes] : after)
            FUZZ_EXPECT(name.size() < 4 || name.compare(name.size() - 4, 4, ".tmp") != 0);
    return 0;
}
