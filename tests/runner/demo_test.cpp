// The demo sheet, run as the README's first command runs it: in a folder of
// its own, where every file it writes must land. Its summary, its files,
// its pictures, and the band pass's effect on the 375 Hz tone measured
// against the attenuation of the design at that frequency. And
// scripts/demo, which builds the programs and runs it.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "filter/designer/design_filter.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// The measured attenuation may fall short of the design's by this much:
// the windowed estimate of a tone 88 dB down is good to far better.
constexpr double attenuationMarginDb = 0.5;

const char* const summary =
    "samplesRead = 16384\n"
    "peakHz = 125\n"
    "dropAt375HzDb = 88\n"
    "coherenceInBandPercent = 98\n"
    "resampledPeakHz = 125\n"
    "decimatedPeakHz = 125\n"
    "made = \"demo.wav demo.bin demodec.bin filtin.txt filtout.txt spectra.txt psd.svg "
    "response.svg\"\n";

// |H(f)| of the recurrence over its gain, f a fraction of the sample rate,
// in long double: y[n] = sum x_i x[n - (X - 1 - i)] + sum y_i y[n - (Y - i)].
long double designGain(const DesignResult& d, long double f)
{
    using C = std::complex<long double>;
    const C z1 = std::polar(1.0L, -2 * 3.14159265358979323846264338327950288L * f); // z^-1
    C b = 0, a = 1;
    for (int32_t i = 0; i < d.xCount; ++i)
        b += static_cast<long double>(d.xCoefficients[i]) * std::pow(z1, d.xCount - 1 - i);
    for (int32_t i = 0; i < d.yCount; ++i)
        a -= static_cast<long double>(d.yCoefficients[i]) * std::pow(z1, d.yCount - i);
    return std::abs(b / a) / static_cast<long double>(d.gain);
}

std::vector<std::vector<double>> readColumns(const std::string& path)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        rows.emplace_back();
        for (double v; fields >> v;)
            rows.back().push_back(v);
    }
    return rows;
}

} // namespace

TEST(Demo, DoesTheWholeJobInItsOwnFolder)
{
    TempDir dir;
    const ProgramOutput run = runSigplug({SIGPLUG_TEST_SOURCE_DIR "/../examples/demo.sheet"}, dir.path());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, summary);

    std::set<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        made.insert(entry.path().filename().string());
    EXPECT_EQ(made, (std::set<std::string>{"demo.wav", "demo.bin", "demodec.bin", "filtin.txt", "filtout.txt",
                                           "spectra.txt", "psd.svg", "response.svg"}));
    EXPECT_EQ(std::filesystem::file_size(dir.file("demo.wav")), 44u + 2 * 16384);

    // Both pictures are well-formed SVG with two lines and their legend.
    for (const char* picture : {"psd.svg", "response.svg"}) {
        const ProgramOutput read =
            runProgram({SIGPLUG_PYTHON, SIGPLUG_TEST_SOURCE_DIR "/runner/display/svg_summary.py", dir.file(picture)});
        EXPECT_EQ(read.exitCode, 0) << picture << ": " << read.err;
        std::istringstream lines(read.out);
        int paths = 0;
        for (std::string line; std::getline(lines, line);)
            paths += line.rfind("path ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(paths, 2) << picture;
        EXPECT_NE(read.out.find("text frequency in Hz\n"), std::string::npos) << picture;
    }

    // spectra.txt: Hz, PSD before, PSD after, coherence, |H|, bins 0 to 512.
    const auto rows = readColumns(dir.file("spectra.txt"));
    ASSERT_EQ(rows.size(), 513u);
    for (const auto& row : rows)
        ASSERT_EQ(row.size(), 5u);
    const auto& at375 = rows[384];
    EXPECT_EQ(at375[0], 375.0);

    const char* const vector[] = {"vorkel", "-Bu", "-Bp", "-o", "4", "-a", "0.1", "0.15", nullptr};
    DesignerState designer;
    const DesignResult* design = designFilter(vector, designer);
    ASSERT_NE(design, nullptr);
    const double designedDb = -20 * std::log10(static_cast<double>(designGain(*design, 0.375L)));
    const double measuredDb = 10 * std::log10(at375[1] / at375[2]);
    EXPECT_GT(designedDb, 80.0);
    EXPECT_GE(measuredDb, designedDb - attenuationMarginDb) << "designed " << designedDb;
    // The transfer function agrees with the design there, and in the pass band.
    EXPECT_NEAR(-20 * std::log10(at375[4]), designedDb, attenuationMarginDb);
    EXPECT_NEAR(rows[128][4], static_cast<double>(designGain(*design, 0.125L)), 0.01);
    // The 125 Hz tone passes: its PSD keeps the same height, within 0.2 dB.
    EXPECT_NEAR(10 * std::log10(rows[128][1] / rows[128][2]), 0.0, 0.2);
}

namespace {

// The sources without their builds, for a build of their own.
void copySources(const std::filesystem::path& from, const std::filesystem::path& to)
{
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("build", 0) == 0 || name[0] == '.' || name == "demo-out")
            continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}

// scripts/demo in the copy, at most 4 build jobs at a time.
ProgramOutput runDemoScript(const std::string& sources, const TempDir& capture)
{
    const std::string command = "cd '" + sources + "' && SIGPLUG_JOBS=4 scripts/demo > '" +
                                capture.file("out") + "' 2> '" + capture.file("err") + "'";
    const int status = std::system(command.c_str());
    ProgramOutput run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFileText(capture.file("out"));
    run.err = readFileText(capture.file("err"));
    return run;
}

} // namespace

// One line a step as it builds; a source that does not compile stops it
// at the build, with the compiler's error and the place of the log; mended,
// it builds both programs and runs the demo.
TEST(DemoScript, ShowsEachStepAndAFailingStepsErrors)
{
    TempDir dir, capture;
    copySources(SIGPLUG_TEST_SOURCE_DIR "/..", dir.path());
    const std::string source = dir.file("vorkel/main.cpp");
    const std::string good = readFileText(source);
    writeFileText(source, good + "junk that does not compile\n");

    const ProgramOutput failed = runDemoScript(dir.path(), capture);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out.rfind("== The programs, in build/bin/\n   configure build ", 0), 0u) << failed.out;
    EXPECT_NE(failed.out.find(" s\n   build build "), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find(" FAILED after "), std::string::npos) << failed.out;
    const auto junkLine = std::count(good.begin(), good.end(), '\n') + 1;
    EXPECT_NE(failed.out.find("vorkel/main.cpp:" + std::to_string(junkLine) + ":1: error: "),
              std::string::npos)
        << failed.out;
    EXPECT_NE(failed.out.find("full log: build/logs/build.log\n"), std::string::npos) << failed.out;
    EXPECT_EQ(failed.out.find("samplesRead"), std::string::npos) << failed.out;

    writeFileText(source, good);
    const ProgramOutput built = runDemoScript(dir.path(), capture);
    EXPECT_EQ(built.exitCode, 0) << built.out << built.err;
    EXPECT_EQ(built.err, "");
    EXPECT_EQ(built.out.rfind("== The programs, in build/bin/\n   configure build ", 0), 0u) << built.out;
    const std::string demo = std::string("== examples/demo.sheet, in demo-out/\n") + summary;
    ASSERT_GE(built.out.size(), demo.size()) << built.out;
    EXPECT_EQ(built.out.substr(built.out.size() - demo.size()), demo) << built.out;
    for (const char* program : {"build/bin/sigplug", "build/bin/vorkel", "demo-out/psd.svg"})
        EXPECT_TRUE(std::filesystem::exists(dir.file(program))) << program;
}
