// Every user function gives the same bits whatever floating-point
// environment its host calls it in: each call below runs once in the
// library's environment and once in a hostile one (24-bit x87 precision,
// rounding toward zero, flush-to-zero and denormals-are-zero on, invalid
// and divide-by-zero unmasked), and results, codes and written files are
// compared bit for bit. The caller's environment must also be back after
// each call. A plain program, so that the Windows build runs it as well.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/host_interface.h"
#include "runner/host_side/plugin_loader.h"
#include "standin_host/standin_host.h"

namespace fs = std::filesystem;

namespace {

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
struct Environment {
    uint16_t x87;
    uint32_t sse;
};

// All exceptions masked, 64-bit precision, round to nearest.
constexpr Environment normal{0x037f, 0x1f80};
// Invalid and divide-by-zero unmasked, 24-bit precision, toward zero; the
// same in SSE, with flush-to-zero and denormals-are-zero.
constexpr Environment hostile{0x0c7a, 0xfd40};

void setEnvironment(const Environment& e)
{
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(e.x87) : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(e.sse) : "memory");
}

Environment currentEnvironment()
{
    Environment e{};
    __asm__ volatile("fnstcw %0" : "=m"(e.x87) : : "memory");
    __asm__ volatile("stmxcsr %0" : "=m"(e.sse) : : "memory");
    return e;
}
#else
#error "the floating-point environment check is written for x86"
#endif

// A host array that goes back to the stand-in host with its last holder.
std::shared_ptr<ComplexArray> hostArray(int32_t rows, int32_t cols, bool complex)
{
    auto array = std::shared_ptr<ComplexArray>(new ComplexArray{}, [](ComplexArray* a) {
        standinReleaseArray(a);
        delete a;
    });
    if (standinCreateArray(array.get(), rows, cols, complex ? 1 : 0) == 0)
        return nullptr;
    return array;
}

// Arguments built by the caller; the records live as long as the call.
struct Argument {
    ComplexScalar scalar{};
    std::shared_ptr<ComplexArray> array;
    HostString text{};
    std::string path;
    int32_t kind = Scalar;
};

Argument number(double re, double im = 0.0)
{
    Argument a;
    a.scalar = {re, im};
    return a;
}

Argument file(const fs::path& path)
{
    Argument a;
    a.kind = FileName;
    a.path = path.string();
    return a;
}

// rows x cols values from a fixed integer sequence, some of them subnormal
// so that denormals-are-zero would show.
Argument matrix(int32_t rows, int32_t cols, uint32_t seed, bool complex = false)
{
    Argument a;
    a.kind = Array;
    a.array = hostArray(rows, cols, complex);
    uint32_t state = seed;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(static_cast<int32_t>(state >> 8) - (1 << 23)) / (1 << 21);
    };
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            a.array->realColumns[c][r] = r % 97 == 13 ? 3e-310 * next() : next();
            if (complex)
                a.array->imagColumns[c][r] = next();
        }
    return a;
}

Argument codes(const std::string& text)
{
    Argument a;
    a.kind = Array;
    a.array = hostArray(static_cast<int32_t>(text.size()), 1, false);
    for (std::size_t k = 0; k < text.size(); ++k)
        a.array->realColumns[0][k] = static_cast<unsigned char>(text[k]);
    return a;
}

struct Outcome {
    uint32_t code = 0;
    std::vector<unsigned char> bits; // the result record's values, then every written file
    Environment after{};
};

void appendBits(std::vector<unsigned char>& bits, const void* data, std::size_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(data);
    bits.insert(bits.end(), p, p + bytes);
}

std::vector<unsigned char> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <std::size_t... I>
uint32_t invoke(const FunctionInfo& info, void* result, const void* const* records, std::index_sequence<I...>)
{
    using Entry = uint32_t(SIGPLUG_C_CALL*)(void*, decltype((void)I, static_cast<const void*>(nullptr))...);
    return reinterpret_cast<Entry>(info.entry)(result, records[I]...);
}

uint32_t invoke(const FunctionInfo& info, void* result, const void* const* records)
{
    switch (info.argCount) {
    case 1: return invoke(info, result, records, std::make_index_sequence<1>{});
    case 2: return invoke(info, result, records, std::make_index_sequence<2>{});
    case 3: return invoke(info, result, records, std::make_index_sequence<3>{});
    case 4: return invoke(info, result, records, std::make_index_sequence<4>{});
    case 5: return invoke(info, result, records, std::make_index_sequence<5>{});
    case 6: return invoke(info, result, records, std::make_index_sequence<6>{});
    default: return invoke(info, result, records, std::make_index_sequence<7>{});
    }
}

struct Call {
    const char* name;
    std::vector<Argument> arguments;
    std::vector<fs::path> writes; // files the call writes, compared too
};

Outcome run(const FunctionInfo& info, std::vector<Argument>& arguments, const std::vector<fs::path>& writes,
            const Environment& environment)
{
    std::vector<const void*> records;
    for (Argument& a : arguments) {
        if (a.kind == FileName) {
            a.text.text = a.path.c_str();
            records.push_back(&a.text);
        } else if (a.kind == Array) {
            records.push_back(a.array.get());
        } else {
            records.push_back(&a.scalar);
        }
    }
    for (const fs::path& w : writes)
        fs::remove(w);

    Outcome outcome;
    ComplexScalar scalar{0.0, 0.0};
    ComplexArray array{};
    void* result = info.resultKind == Array ? static_cast<void*>(&array) : static_cast<void*>(&scalar);
    setEnvironment(environment);
    outcome.code = invoke(info, result, records.data());
    outcome.after = currentEnvironment();
    setEnvironment(normal);

    if (info.resultKind == Array) {
        if (outcome.code == 0 && array.realColumns != nullptr) {
            appendBits(outcome.bits, &array.rows, sizeof array.rows);
            appendBits(outcome.bits, &array.cols, sizeof array.cols);
            for (int32_t c = 0; c < array.cols; ++c) {
                appendBits(outcome.bits, array.realColumns[c], sizeof(double) * array.rows);
                if (array.imagColumns != nullptr)
                    appendBits(outcome.bits, array.imagColumns[c], sizeof(double) * array.rows);
            }
        }
        standinReleaseArray(&array);
    } else {
        appendBits(outcome.bits, &scalar, sizeof scalar);
    }
    for (const fs::path& w : writes) {
        const auto bytes = fileBytes(w);
        appendBits(outcome.bits, bytes.data(), bytes.size());
    }
    return outcome;
}

Argument scaled(Argument a, double factor)
{
    for (int32_t c = 0; c < a.array->cols; ++c)
        for (int32_t r = 0; r < a.array->rows; ++r)
            a.array->realColumns[c][r] *= factor;
    return a;
}

std::vector<Call> calls(const fs::path& dir)
{
    const fs::path out = dir / "out";
    std::vector<Call> list = {
        {"WriteBin", {file(out), number(0), matrix(300, 3, 1, true), number(5)}, {out}},
        {"WriteBin", {file(out), number(0), scaled(matrix(300, 2, 2), 1e4), number(1)}, {out}},
        {"ReadBin", {file(dir / "in.bin"), number(3, 5), number(200), number(2), number(3)}, {}},
        {"WriteFor", {file(out), number(0), matrix(40, 3, 3), codes("%.17g "), number(4)}, {out}},
        {"WriteForM", {file(out), number(0), matrix(40, 2, 4), codes("%12.5f %.13e")}, {out}},
        {"FileLen", {file(dir / "in.bin")}, {}},
        {"WriteStr", {file(out), number(0), codes("text")}, {out}},
        {"PowerSpectrum", {matrix(1000, 1, 5), number(5), number(200), number(4)}, {}},
        {"PSD", {matrix(1000, 1, 6), number(1000), number(4), number(250), number(1)}, {}},
        {"Coherence", {matrix(900, 1, 7), matrix(900, 1, 8), number(6), number(210), number(2)}, {}},
        {"TransferFunction", {matrix(900, 1, 9), matrix(900, 1, 10), number(5), number(256), number(5)}, {}},
        {"CrossSpectrum", {matrix(900, 1, 11), matrix(900, 1, 12), number(3), number(300), number(6)}, {}},
        {"Overlap", {number(1000), number(7), number(200)}, {}},
        {"Butterworth", {matrix(3000, 1, 13), number(3), number(0.07), number(1)}, {}},
        {"Butterworth", {matrix(3000, 1, 14), number(2), number(0.3), number(2)}, {}},
        {"Decimate", {file(dir / "in.i16"), number(2), number(2)}, {dir / "in.i16dec.bin"}},
        {"Resample", {matrix(500, 1, 15), number(0.5), number(0.1), number(0.037)}, {}},
        {"ReadWavHdr", {file(dir / "in.wav")}, {}},
        {"WriteWav", {file(out), scaled(matrix(500, 2, 16), 3000), number(8000), number(2)}, {out}},
        {"WriteWav", {file(out), scaled(matrix(500, 1, 17), 30), number(8000), number(1)}, {out}},
    };
    for (int32_t kind = 0; kind <= 6; ++kind)
        list.push_back({"Window", {number(kind), number(1001)}, {}});
    // Every filter type and shape; the design runs on tan, sinh, atan and
    // the rest, and the recurrence over a signal with subnormal values.
    const double designs[][7] = {{1, 0, 1, 6, 0.1, 0},   {2, 0, 2, 5, 0.2, 0},     {3, -0.5, 3, 4, 0.1, 0.2},
                                 {3, -1, 4, 3, 0.05, 0.3}, {4, 20, 3, 2, 0.15, 0}, {4, 10, 4, 2, 0.2, 0},
                                 {1, 0, 3, 5, 0.1, 0.15}};
    for (const auto& d : designs)
        list.push_back({"MakeFilter",
                        {matrix(2000, 1, 18), number(d[0]), number(d[1]), number(d[2]), number(d[3]), number(d[4]),
                         number(d[5])},
                        {dir / "filtin.txt", dir / "filtout.txt"}});
    return list;
}

// Input files for the readers, written in the normal environment.
bool prepareInputs(const fs::path& dir)
{
    std::vector<Call> inputs = {
        {"WriteBin", {file(dir / "in.bin"), number(0), matrix(300, 2, 20), number(3)}, {}},
        {"WriteBin", {file(dir / "in.i16"), number(0), scaled(matrix(4000, 2, 21), 8000), number(1)}, {}},
        {"WriteWav", {file(dir / "in.wav"), scaled(matrix(500, 2, 22), 3000), number(8000), number(2)}, {}},
    };
    for (Call& c : inputs) {
        const FunctionInfo* info = standinFindFunction(c.name);
        if (info == nullptr || run(*info, c.arguments, c.writes, normal).code != 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // floating_point_environment_check [PLUGIN [WORK FOLDER]]
    const std::string plugin = argc > 1 ? argv[1] : defaultPluginPath();
    PluginLoader loader;
    std::string error;
    if (!loader.load(plugin, error)) {
        std::fprintf(stderr, "floating_point_environment_check: %s\n", error.c_str());
        return 2;
    }
    const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "sigplug-fpenv-check";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    fs::current_path(dir); // MakeFilter's logs land here
    if (!prepareInputs(dir)) {
        std::fprintf(stderr, "floating_point_environment_check: cannot write the input files\n");
        return 2;
    }

    int differences = 0;
    std::vector<Call> list = calls(dir);
    // The ReadWavDat call needs the header ReadWavHdr gives.
    {
        const FunctionInfo* header = standinFindFunction("ReadWavHdr");
        Argument hdr;
        hdr.kind = Array;
        hdr.array = hostArray(1, 1, false);
        std::vector<Argument> arguments{file(dir / "in.wav")};
        std::vector<const void*> records{&arguments[0].text};
        arguments[0].text.text = arguments[0].path.c_str();
        if (header == nullptr || invoke(*header, hdr.array.get(), records.data()) != 0) {
            std::fprintf(stderr, "floating_point_environment_check: no WAVE header\n");
            return 2;
        }
        list.push_back({"ReadWavDat", {file(dir / "in.wav"), hdr}, {}});
    }

    std::vector<std::string> seen;
    for (Call& c : list) {
        const FunctionInfo* info = standinFindFunction(c.name);
        if (info == nullptr) {
            std::printf("%s: not registered\n", c.name);
            ++differences;
            continue;
        }
        const Outcome expected = run(*info, c.arguments, c.writes, normal);
        const Outcome got = run(*info, c.arguments, c.writes, hostile);
        c.arguments.clear();
        std::string problem;
        if (expected.code != 0)
            problem = "returned " + std::to_string(expected.code) + " in the normal environment";
        else if (got.code != expected.code)
            problem = "returned " + std::to_string(got.code) + " in the hostile environment";
        else if (got.bits != expected.bits)
            problem = "results differ in the hostile environment";
        else if (got.after.x87 != hostile.x87 || got.after.sse != hostile.sse)
            problem = "the caller's environment was not restored";
        if (!problem.empty()) {
            std::printf("%s: %s\n", c.name, problem.c_str());
            ++differences;
        }
        if (std::find(seen.begin(), seen.end(), c.name) == seen.end())
            seen.emplace_back(c.name);
    }
    for (int32_t k = 0; k < standinFunctionCount(); ++k)
        if (std::find(seen.begin(), seen.end(), standinFunctionAt(k)->name) == seen.end()) {
            std::printf("%s: not called\n", standinFunctionAt(k)->name);
            ++differences;
        }

    fs::current_path(previous);
    fs::remove_all(dir);
    std::printf("%zu calls to %zu functions, %d differences\n", list.size(), seen.size(), differences);
    return differences == 0 ? 0 : 1;
}
