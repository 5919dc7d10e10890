// The runner under the memory limits of deployments. Whatever cannot be had
// is an error, never a signal: a user function's code 2 ("insufficient
// memory", exit 1) or the runner's own error (exit 2) naming what it was
// building; never the abort of an uncaught allocation failure (134) or the
// kernel's kill under a memory cgroup (137).
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/memory_limits.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint64_t mebibyte = uint64_t{1} << 20;

std::vector<std::string> sheet(const std::vector<std::string>& statements)
{
    std::vector<std::string> command{SIGPLUG_RUNNER};
    for (const auto& s : statements) {
        command.push_back("-e");
        command.push_back(s);
    }
    return command;
}

// A statement of a matrix literal of count ones, as a sheet file.
std::string literalSheet(const TempDir& dir, std::size_t count)
{
    std::string text = "M := [1";
    for (std::size_t k = 1; k < count; ++k)
        text += ", 1";
    text += "]\nrows(M) =\n";
    const std::string file = dir.file("literal.sheet");
    writeFileText(file, text);
    return file;
}

// Under the address-space limit of ulimit -v: the allocations that aborted
// the runner, each an error naming what it was building.
TEST(RunnerMemory, AllocationsBeyondAnAddressSpaceLimitAreErrorsOfTheirStatement)
{
    TempDir dir;
    const struct {
        std::vector<std::string> command;
        const char* message; // the first line of the error, after its location
    } cases[] = {
        {sheet({"S := sqrt(range(0,16777215))"}), "error: sqrt: out of memory"},
        {sheet({"S := re(range(0,16777215))"}), "error: re: out of memory"},
        {{SIGPLUG_RUNNER, literalSheet(dir, 3000000)}, "error: out of memory reading the statement"},
        {sheet({"plot(\"" + dir.file("points.svg") + "\", range(0, 9999999))"}), "error: plot: out of memory"},
    };
    MemoryLimits limits;
    limits.addressSpace = 200 * mebibyte;
    for (const auto& c : cases) {
        const LimitedRun run = runUnderLimits(c.command, limits);
        EXPECT_EQ(run.status(), "exit 2") << c.command.back() << "\n" << run.err;
        const std::size_t located = run.err.find(": error: ");
        const std::string first = run.err.substr(0, run.err.find('\n'));
        EXPECT_TRUE(located != std::string::npos && first.substr(located + 2) == c.message)
            << c.command.back() << "\n" << first;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("points.svg")));
}

// Files the sweep reads: 1 GiB, all of it a hole, and a WAVE file of as
// much, whose data chunk claims what it holds.
void writeSparseFiles(const TempDir& dir)
{
    constexpr uint32_t size = uint32_t{1} << 30;
    const std::vector<unsigned char> header = [] {
        const uint32_t data = size - 44;
        std::vector<unsigned char> h;
        const auto text = [&](const char* t) { h.insert(h.end(), t, t + 4); };
        const auto number = [&](uint32_t v, int bytes) {
            for (int k = 0; k < bytes; ++k)
                h.push_back(static_cast<unsigned char>(v >> (8 * k)));
        };
        text("RIFF");
        number(data + 36, 4);
        text("WAVE");
        text("fmt ");
        number(16, 4);
        number(1, 2);     // PCM
        number(1, 2);     // one channel
        number(8000, 4);  // frames a second
        number(16000, 4); // bytes a second
        number(2, 2);     // bytes a frame
        number(16, 2);    // bits a sample
        text("data");
        number(data, 4);
        return h;
    }();
    writeFileBytes(dir.file("big.wav"), header);
    writeFileBytes(dir.file("big.bin"), {});
    ASSERT_EQ(::truncate(dir.file("big.wav").c_str(), size), 0);
    ASSERT_EQ(::truncate(dir.file("big.bin").c_str(), size), 0);
}

// One row of the sweep: statements run in a folder with the files above.
struct SweepRow {
    const char* name;
    std::vector<std::string> statements;
    // The user function whose own refusal some limit of the sweep must
    // reach; null where its work is small beside its arguments.
    const char* refuses;
};

// Each user function, each family of built-ins and plot. "X" is a column of
// 2^24 numbers (128 MiB), taken first where the call itself needs little.
const std::string X = "X := range(0, 16777215)";

const SweepRow sweepRows[] = {
    {"WriteBin", {X, "WriteBin(\"w.bin\", 0, X, 1)"}, nullptr},
    {"ReadBin", {"ReadBin(\"big.bin\", 0, 67108864, 1, 4)"}, "ReadBin"},
    {"WriteFor", {X, "WriteFor(\"w.txt\", 0, X[0:100000], str2vec(\"%g\"), 1)"}, nullptr},
    {"WriteForM", {X, "WriteForM(\"m.txt\", 0, X[0:100000], str2vec(\"%g\"))"}, nullptr},
    {"Window", {"Window(1, 3e7)"}, "Window"},
    {"FileLen", {X, "FileLen(\"big.bin\")"}, nullptr},
    {"WriteStr", {X, "WriteStr(\"s.txt\", 0, str2vec(\"text\"))"}, nullptr},
    {"PowerSpectrum", {"PowerSpectrum(range(0, 16777215), 1, 16777216, 1)"}, "PowerSpectrum"},
    {"PSD", {"PSD(range(0, 16777215), 1, 2, 16777216, 1)"}, "PSD"},
    {"Coherence", {X, "Coherence(X, X, 1, 16777216, 1)"}, "Coherence"},
    {"TransferFunction", {X, "TransferFunction(X, X, 1, 16777216, 1)"}, "TransferFunction"},
    {"CrossSpectrum", {X, "CrossSpectrum(X, X, 1, 16777216, 1)"}, "CrossSpectrum"},
    {"Overlap", {X, "Overlap(1e9, 2, 1e8)"}, nullptr},
    {"Butterworth", {"Butterworth([1; 2; 3], 1e8, 0.1, 1)"}, "Butterworth"},
    {"Decimate", {"Decimate(\"big.bin\", 1, 1e8)"}, "Decimate"},
    {"Resample", {"Resample([1; 2; 3; 4], 0, 1, 1e-7)"}, "Resample"},
    {"MakeFilter", {"MakeFilter(range(0, 16777215), 2, 0, 3, 4, 0.1, 0.15)"}, nullptr},
    {"ReadWavHdr", {X, "ReadWavHdr(\"big.wav\")"}, nullptr},
    {"ReadWavDat", {"ReadWavDat(\"big.wav\", ReadWavHdr(\"big.wav\"))"}, "ReadWavDat"},
    {"WriteWav", {"WriteWav(\"w.wav\", range(0, 16777215), 8000, 2)"}, nullptr},
    {"Elementwise", {"sqrt(range(0, 16777215) - 1)"}, nullptr},
    {"Arithmetic", {"range(0, 16777215) * 2 + 1i"}, nullptr},
    {"Reductions", {"sum(hstack(range(0, 16777215), range(0, 16777215)))"}, nullptr},
    {"Strings", {"str2vec(vec2str(1 + 0 * range(0, 16777215)))"}, nullptr},
    {"Shapes", {X, "transpose(vstack(col(X, 0), X))"}, nullptr},
    {"Indexing", {X, "X[1:] - X[:16777215]"}, nullptr},
    {"Plot", {"plot(\"p.svg\", range(0, 9999999))"}, nullptr},
};

void PrintTo(const SweepRow& row, std::ostream* out) { *out << row.name; }

class MemorySweep : public ::testing::TestWithParam<SweepRow> {};

// Each row under address-space limits from 32 MiB to 544 MiB and memory
// cgroups from 64 MiB to 512 MiB, with freshly allocated and freed memory
// filled (MALLOC_PERTURB_), so that a block nobody asked about is touched
// at once: every run ends in its result, code 2 or exit 2, never a signal.
TEST_P(MemorySweep, EveryLimitEndsInTheResultOrARefusal)
{
    const SweepRow& row = GetParam();
    TempDir dir;
    writeSparseFiles(dir);
    const std::vector<std::string> command = sheet(row.statements);

    int refusals = 0, ownRefusals = 0;
    const auto check = [&](const LimitedRun& run, const std::string& limit) {
        const bool insufficient = run.exitCode == 1 && run.err.find(": insufficient memory") != std::string::npos;
        const bool outOfMemory = run.exitCode == 2 && run.err.find(": out of memory") != std::string::npos;
        EXPECT_TRUE(run.exitCode == 0 || insufficient || outOfMemory) << limit << ": " << run.status() << "\n"
                                                                      << run.err;
        refusals += insufficient || outOfMemory;
        if (row.refuses != nullptr) {
            const std::string own = std::string(row.refuses) + ": insufficient memory";
            ownRefusals += insufficient && run.err.find(own) != std::string::npos;
        }
    };
    MemoryLimits limits;
    limits.environment = {"MALLOC_PERTURB_=165"};
    for (uint64_t mebibytes = 32; mebibytes <= 544; mebibytes += 32) {
        limits.addressSpace = mebibytes * mebibyte;
        check(runUnderLimits(command, limits, dir.path()), "address space " + std::to_string(mebibytes) + " MiB");
    }
    limits.addressSpace = 0;
    for (uint64_t mebibytes = 64; mebibytes <= 512; mebibytes += 64) {
        const MemoryCgroup cgroup(mebibytes * mebibyte);
        ASSERT_TRUE(cgroup.made()) << cgroup.failure();
        limits.cgroup = &cgroup;
        check(runUnderLimits(command, limits, dir.path()), "memory cgroup " + std::to_string(mebibytes) + " MiB");
        limits.cgroup = nullptr;
    }
    EXPECT_GT(refusals, 0) << "no limit of the sweep reaches the row's memory";
    if (row.refuses != nullptr) {
        EXPECT_GT(ownRefusals, 0) << "no limit of the sweep reaches " << row.refuses << "'s own refusal";
    }
}

INSTANTIATE_TEST_SUITE_P(EachFamily, MemorySweep, ::testing::ValuesIn(sweepRows),
                         [](const ::testing::TestParamInfo<SweepRow>& info) { return info.param.name; });

} // namespace
