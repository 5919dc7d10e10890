// Every form of the transform the processor can run gives the plain form's
// bits: the five estimators with every window over a sweep of segment
// lengths (single transforms and batches, full and short), each run in
// every form the plug-in offers (sigplugUseFftForm) and compared byte for
// byte with the plain one. The last line is a hash of the plain form's
// results, the same on every system. A plain program, so that the Windows
// builds run it under Wine, where the wide forms are compiled by another
// compiler for another calling convention, and their hash is held against
// Linux's.
//   fft_forms_check [PLUGIN]
// Exits 0 when every form agrees, 1 with the differences, 2 when a call
// cannot be made.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_interface.h"
#include "runner/host_side/plugin_loader.h"
#include "standin_host/standin_host.h"

namespace {

const char* const formNames[] = {"plain", "SSE2", "AVX2", "AVX-512"};

// A host array of one column, filled from a fixed integer sequence.
struct Column {
    ComplexArray array{};
    Column(int32_t rows, uint32_t seed)
    {
        if (standinCreateArray(&array, rows, 1, 0) == 0)
            return;
        uint32_t state = seed;
        for (int32_t r = 0; r < rows; ++r) {
            state = state * 1664525u + 1013904223u;
            array.realColumns[0][r] = static_cast<double>(static_cast<int32_t>(state >> 8) - (1 << 23)) / (1 << 21);
        }
    }
    Column(const Column&) = delete;
    Column& operator=(const Column&) = delete;
    ~Column() { standinReleaseArray(&array); }
};

using Call4 = uint32_t(SIGPLUG_C_CALL*)(void*, const void*, const void*, const void*, const void*);
using Call5 = uint32_t(SIGPLUG_C_CALL*)(void*, const void*, const void*, const void*, const void*, const void*);

struct Case {
    std::string label;
    uint32_t code = 0;
    std::vector<unsigned char> bits;
};

// One estimator's result as bytes: PowerSpectrum(X, d, n, w), PSD(X, r, d,
// n, w), and the two-channel ones (X, Z, d, n, w).
Case estimate(const char* name, const Column& x, const Column& z, int32_t d, int32_t n, int32_t kind)
{
    Case c;
    c.label = std::string(name) + " n " + std::to_string(n) + " d " + std::to_string(d) + " window " +
              std::to_string(kind);
    const FunctionInfo* info = standinFindFunction(name);
    const ComplexScalar segments{static_cast<double>(d), 0}, points{static_cast<double>(n), 0},
        window{static_cast<double>(kind), 0}, rate{48000, 0};
    ComplexArray result{};
    if (info == nullptr) {
        c.code = UINT32_MAX;
    } else if (std::strcmp(name, "PowerSpectrum") == 0) {
        c.code = reinterpret_cast<Call4>(info->entry)(&result, &x.array, &segments, &points, &window);
    } else if (std::strcmp(name, "PSD") == 0) {
        c.code = reinterpret_cast<Call5>(info->entry)(&result, &x.array, &rate, &segments, &points, &window);
    } else {
        c.code = reinterpret_cast<Call5>(info->entry)(&result, &x.array, &z.array, &segments, &points, &window);
    }
    if (c.code == 0 && result.realColumns != nullptr) {
        const auto append = [&](const double* values) {
            const auto* p = reinterpret_cast<const unsigned char*>(values);
            c.bits.insert(c.bits.end(), p, p + sizeof(double) * static_cast<std::size_t>(result.rows));
        };
        append(result.realColumns[0]);
        if (result.imagColumns != nullptr)
            append(result.imagColumns[0]);
    }
    standinReleaseArray(&result);
    return c;
}

// Segment lengths of every radix and their mixtures, the batched ones and
// those transformed alone, rows that alias, generic primes.
std::vector<int32_t> lengths()
{
    std::vector<int32_t> n;
    for (int32_t k = 1; k <= 130; ++k)
        n.push_back(k);
    for (int32_t k : {192, 243, 256, 343, 360, 500, 512, 768, 1000, 1024, 1331, 2048, 3072, 4096, 4840, 6144,
                      10000, 16384, 24576, 65536, 73 * 1024})
        n.push_back(k);
    return n;
}

// Every case once, in the form in use.
std::vector<Case> everyCase()
{
    std::vector<Case> cases;
    const char* const estimators[] = {"PowerSpectrum", "PSD", "CrossSpectrum", "TransferFunction", "Coherence"};
    for (int32_t n : lengths()) {
        // Nine segments: a full batch of the widest form and one more; the
        // longest lengths in the one-channel estimators only.
        const int32_t rows = 5 * n, d = 9;
        const Column x(rows, static_cast<uint32_t>(n)), z(rows, static_cast<uint32_t>(n) + 7);
        for (const char* name : estimators)
            if (n <= 4096 || name == estimators[0] || name == estimators[1])
                cases.push_back(estimate(name, x, z, d, n, n % 7));
    }
    // Every window, and segment counts that leave a batch short.
    const int32_t walks[][3] = {{64, 7, 256}, {100, 11, 600}, {1024, 15, 8192}, {3072, 3, 6144}};
    for (const auto& w : walks) {
        const Column x(w[2], 3 * w[0] + w[1]), z(w[2], 5 * w[0] + w[1]);
        for (const char* name : estimators)
            for (int32_t kind = 0; kind <= 6; ++kind)
                cases.push_back(estimate(name, x, z, w[1], w[0], kind));
    }
    return cases;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string plugin = argc > 1 ? argv[1] : defaultPluginPath();
    PluginLoader loader;
    std::string error;
    if (!loader.load(plugin, error)) {
        std::fprintf(stderr, "fft_forms_check: %s\n", error.c_str());
        return 2;
    }
    using UseForm = int32_t (*)(int32_t);
    const auto useForm = reinterpret_cast<UseForm>(loader.symbol("sigplugUseFftForm"));
    if (useForm == nullptr || useForm(1) == 0) {
        std::fprintf(stderr, "fft_forms_check: the plug-in cannot run its plain transform on request\n");
        return 2;
    }
    const std::vector<Case> plain = everyCase();
    for (const Case& c : plain)
        if (c.code != 0) {
            std::fprintf(stderr, "fft_forms_check: %s failed with code %u\n", c.label.c_str(), c.code);
            return 2;
        }
    std::string checked = formNames[0];
    int differences = 0;
    for (int32_t form = 2; form <= 4; ++form) {
        if (useForm(form) == 0)
            continue;
        const std::vector<Case> got = everyCase();
        for (std::size_t k = 0; k < got.size(); ++k)
            if (got[k].code != plain[k].code || got[k].bits != plain[k].bits) {
                if (++differences <= 20)
                    std::printf("%s: %s differs from the plain form\n", got[k].label.c_str(), formNames[form - 1]);
            }
        checked += std::string(", ") + formNames[form - 1];
    }
    useForm(0);
    std::printf("transform forms %s: %zu results each, %s\n", checked.c_str(), plain.size(),
                differences == 0 ? "the same bits" : "DIFFERENT bits");
    // FNV-1a over every result's code and bytes.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const Case& c : plain) {
        unsigned char code[sizeof c.code];
        std::memcpy(code, &c.code, sizeof code);
        for (unsigned char b : code)
            hash = (hash ^ b) * 0x100000001b3ull;
        for (unsigned char b : c.bits)
            hash = (hash ^ b) * 0x100000001b3ull;
    }
    std::printf("results of the plain form: FNV-1a %016llx\n", static_cast<unsigned long long>(hash));
    return differences == 0 ? 0 : 1;
}
