// libFuzzer entry: Decimate on random short files, through its registered
// entry and with small transfer blocks, held against the method written out
// here frame by frame: ramp priming, the forward pass, the backward pass
// over its rounded output, every M-th frame kept. The output has exactly
// floor(L / M) bytes, zeros after the last frame; the input stays as it
// was, the temporary disappears (and one already there is neither taken
// over nor changed); nothing else is written.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datafiles/decimate.h"
#include "datafiles/low_pass6/low_pass6.h"
#include "fuzz/harness.h"
#include "host/error_code.h"
#include "host/testing_hooks.h"

namespace {

struct Channel {
    double x[6] = {}; // x[n-6] .. x[n-1]
    double y[6] = {}; // y[n-6] .. y[n-1]
};

struct Filter {
    double b[7], c[7];

    double step(Channel& h, double x) const
    {
        double s = b[6] * h.x[0] + b[5] * h.x[1] + b[4] * h.x[2] + b[3] * h.x[3] + b[2] * h.x[4] + b[1] * h.x[5];
        s = s + b[0] * x;
        const double r = c[6] * h.y[0] + c[5] * h.y[1] + c[4] * h.y[2] + c[3] * h.y[3] + c[2] * h.y[4];
        const double y = (c[1] * h.y[5] + r) + s;
        for (int k = 0; k < 5; ++k) {
            h.x[k] = h.x[k + 1];
            h.y[k] = h.y[k + 1];
        }
        h.x[5] = x;
        h.y[5] = y;
        return y;
    }

    // A ramp from 0 to x0 in 18 steps of the single-precision 1/18.
    double prime(Channel& h, int16_t x0) const
    {
        const double phi = static_cast<float>(1.0 / 18.0);
        h = Channel{};
        for (int k = 0; k < 6; ++k)
            h.x[k] = static_cast<double>(k * x0) * phi;
        double y = 0;
        for (int k = 6; k <= 18; ++k)
            y = step(h, static_cast<double>(k * x0) * phi);
        return y;
    }
};

int16_t rounded(double v)
{
    if (v == 0 || std::isnan(v))
        return 0;
    if (std::fabs(v) >= 32767)
        return v > 0 ? 32767 : -32767;
    return static_cast<int16_t>(std::round(v)); // halves away from zero
}

// The output file's bytes for the input's, factor M and C channels.
std::string decimated(const std::string& input, int64_t factor, int32_t channels)
{
    double b[7], c[7];
    lowPass6Coefficients((1.0 / static_cast<double>(factor)) * (1.0 / 3.0), b, c);
    Filter filter;
    std::memcpy(filter.b, b, sizeof b);
    std::memcpy(filter.c, c, sizeof c);

    const int64_t frames = static_cast<int64_t>(input.size()) / channels / 2;
    std::vector<int16_t> samples(static_cast<std::size_t>(frames * channels));
    std::memcpy(samples.data(), input.data(), samples.size() * 2);
    std::vector<Channel> state(static_cast<std::size_t>(channels));
    for (int64_t pass = 0; pass < 2; ++pass)
        for (int64_t k = 0; k < frames; ++k) {
            const int64_t f = pass == 0 ? k : frames - 1 - k;
            for (int32_t ch = 0; ch < channels; ++ch) {
                int16_t& s = samples[static_cast<std::size_t>(f * channels + ch)];
                Channel& h = state[static_cast<std::size_t>(ch)];
                s = rounded(k == 0 ? filter.prime(h, s) : filter.step(h, s));
            }
        }
    std::string output(static_cast<std::size_t>(static_cast<int64_t>(input.size()) / factor), '\0');
    for (int64_t j = 0; j < frames / factor; ++j)
        std::memcpy(&output[static_cast<std::size_t>(j * channels * 2)], &samples[static_cast<std::size_t>(j * factor * channels)],
                    static_cast<std::size_t>(channels) * 2);
    return output;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzDirectory();
    registerLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const InFuzzDirectory here;
    FuzzedDataProvider in(data, size);
    clearFuzzDirectory();
    const double d = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-1, 40) + 0.5 : fuzzNumber(in);
    const double c = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(0, 9) + 0.5 : fuzzNumber(in);
    const bool registered = in.ConsumeBool();
    const int64_t blockBytes = in.ConsumeIntegralInRange<int64_t>(1, 64);
    const bool staleOutput = in.ConsumeBool();
    const bool staleTemporary = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    std::string input;
    if (in.ConsumeBool()) {
        // A signal: a tone per channel over a level, near full scale now and then.
        const int frames = in.ConsumeIntegralInRange<int>(0, 400);
        const double level = fuzzNumber(in);
        for (int f = 0; f < frames; ++f)
            for (int ch = 0; ch < 4; ++ch) {
                const double v = std::fmod(level, 40000.0) + 8000.0 * std::sin(0.05 * (ch + 1) * f);
                const auto s = static_cast<int16_t>(std::fmax(-32768.0, std::fmin(32767.0, std::isnan(v) ? 0.0 : v)));
                input.append(reinterpret_cast<const char*>(&s), 2);
            }
        input.resize(input.size() - static_cast<std::size_t>(in.ConsumeIntegralInRange<int>(0, 3)) % (input.size() + 1));
    } else {
        input = in.ConsumeRemainingBytesAsString();
    }
    writeFile("sig.raw", input);
    const std::string earlier = in.ConsumeRandomLengthString(64) + std::string(staleOutput ? 300 : 0, 'E');
    if (staleOutput)
        writeFile("sigdec.bin", earlier);
    if (staleTemporary)
        writeFile("sig.tmp", "kept");
    const FileSnapshot before = snapshotFiles();

    const int64_t factor = truncatedInt32(d) + int64_t{1};
    const int64_t channels = truncatedInt32(c);
    uint32_t expected = Success;
    if (factor <= 1 || channels < 1)
        expected = DecimationFactorTooSmall;
    else if (channels > 4096)
        return 0; // the channel state alone is megabytes: left to the other targets
    else if (staleTemporary)
        expected = ErrorOpeningFile;
    else if (static_cast<int64_t>(input.size()) / channels / 2 == 0)
        expected = InsufficientMemory;

    uint32_t code;
    double frames = -1;
    if (registered) {
        const HostString fn = {"sig.raw"};
        const ComplexScalar D = {d, 0}, C = {c, 0};
        ComplexScalar result = {-1, -2};
        const void* records[] = {&fn, &D, &C};
        code = callEntry(registeredFunction("Decimate"), &result, records);
        FUZZ_EXPECT(result.imag == -2 && (code == Success || result.real == -1));
        frames = result.real;
    } else {
        const DecimationOutcome run = decimateFile("sig.raw", factor, static_cast<int32_t>(channels), blockBytes);
        code = run.code;
        frames = static_cast<double>(run.frames);
    }
    FUZZ_EXPECT_EQ(code, expected);
    FUZZ_EXPECT(sigplugLiveAllocations() == 0 && sigplugOpenFiles() == 0);

    FileSnapshot after = snapshotFiles();
    FUZZ_EXPECT(after["sig.raw"] == input);
    FUZZ_EXPECT(after.count("sig.tmp") == (staleTemporary ? 1u : 0u));
    if (staleTemporary)
        FUZZ_EXPECT(after["sig.tmp"] == "kept");
    if (code == Success) {
        const int32_t ch = static_cast<int32_t>(channels);
        FUZZ_EXPECT(frames == static_cast<double>(static_cast<int64_t>(input.size()) / ch / 2 / factor));
        FUZZ_EXPECT(after["sigdec.bin"] == decimated(input, factor, ch));
    } else {
        // Refused before the output was opened.
        FUZZ_EXPECT(after == before);
    }
    after.erase("sigdec.bin");
    FileSnapshot unchanged = before;
    unchanged.erase("sigdec.bin");
    FUZZ_EXPECT(after == unchanged);
    return 0;
}
