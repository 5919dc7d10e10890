// Every number a user function writes or reads is in the C locale's form,
// whatever locale its caller has set. The text writers and MakeFilter (its
// logs, and the designer reading the numbers of its own command line) run
// once in the C locale and once in one with a decimal comma, set by this
// program as a host or a Python program would set it; results and written
// files must be the same bytes, with decimal points, and the caller's
// locale must be as it was after each call. A plain program, so that the
// Windows build runs it as well, there in msvcrt's German locale.
#include <clocale>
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

#if defined(_WIN32)
const char* const commaLocale = "German";
#else
const char* const commaLocale = "de_DE.UTF-8";
#endif

using Bytes = std::vector<unsigned char>;

std::shared_ptr<ComplexArray> hostArray(int32_t rows, int32_t cols)
{
    auto array = std::shared_ptr<ComplexArray>(new ComplexArray{}, [](ComplexArray* a) {
        standinReleaseArray(a);
        delete a;
    });
    if (standinCreateArray(array.get(), rows, cols, 0) == 0)
        return nullptr;
    return array;
}

// A column of values with fractions, or the codes of a text.
std::shared_ptr<ComplexArray> values(int32_t rows, int32_t cols)
{
    auto a = hostArray(rows, cols);
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r)
            a->realColumns[c][r] = (r * 7 + c * 3 - 20) / 8.0 + 1e-3 * r;
    return a;
}

std::shared_ptr<ComplexArray> codes(const std::string& text)
{
    auto a = hostArray(static_cast<int32_t>(text.size()), 1);
    for (std::size_t k = 0; k < text.size(); ++k)
        a->realColumns[0][k] = static_cast<unsigned char>(text[k]);
    return a;
}

struct Call {
    const char* name;
    std::vector<ComplexScalar> scalars;            // in the order of the scalar parameters
    std::vector<std::shared_ptr<ComplexArray>> arrays; // likewise
    std::vector<fs::path> writes;
};

template <std::size_t... I>
uint32_t invoke(const FunctionInfo& info, void* result, const void* const* records, std::index_sequence<I...>)
{
    using Entry = uint32_t(SIGPLUG_C_CALL*)(void*, decltype((void)I, static_cast<const void*>(nullptr))...);
    return reinterpret_cast<Entry>(info.entry)(result, records[I]...);
}

uint32_t invoke(const FunctionInfo& info, void* result, const void* const* records)
{
    switch (info.argCount) {
    case 4: return invoke(info, result, records, std::make_index_sequence<4>{});
    case 5: return invoke(info, result, records, std::make_index_sequence<5>{});
    default: return invoke(info, result, records, std::make_index_sequence<7>{});
    }
}

Bytes fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The code, the result's values and every written file, as bytes.
Bytes run(const FunctionInfo& info, Call& call, const fs::path& out)
{
    const std::string name = out.string();
    const HostString fn{name.c_str()};
    std::vector<const void*> records;
    std::size_t scalar = 0, array = 0;
    for (int32_t k = 0; k < info.argCount; ++k) {
        if (info.argKinds[k] == FileName)
            records.push_back(&fn);
        else if (info.argKinds[k] == Array)
            records.push_back(call.arrays[array++].get());
        else
            records.push_back(&call.scalars[scalar++]);
    }
    for (const fs::path& w : call.writes)
        fs::remove(w);
    ComplexScalar scalarResult{0.0, 0.0};
    ComplexArray arrayResult{};
    const bool arrayKind = info.resultKind == Array;
    const uint32_t code = invoke(info, arrayKind ? static_cast<void*>(&arrayResult) : &scalarResult, records.data());

    Bytes bytes(reinterpret_cast<const unsigned char*>(&code), reinterpret_cast<const unsigned char*>(&code + 1));
    if (arrayKind && arrayResult.realColumns != nullptr) {
        for (int32_t c = 0; c < arrayResult.cols; ++c) {
            const auto* column = reinterpret_cast<const unsigned char*>(arrayResult.realColumns[c]);
            bytes.insert(bytes.end(), column, column + sizeof(double) * arrayResult.rows);
        }
    }
    standinReleaseArray(&arrayResult);
    for (const fs::path& w : call.writes) {
        const Bytes written = fileBytes(w);
        bytes.insert(bytes.end(), written.begin(), written.end());
    }
    return bytes;
}

std::string printedOnePointFive()
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // library_locale_check [PLUGIN [WORK FOLDER [LOCALE]]]
    const std::string plugin = argc > 1 ? argv[1] : defaultPluginPath();
    const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "sigplug-locale-check";
    const char* locale = argc > 3 ? argv[3] : commaLocale;
    PluginLoader loader;
    std::string error;
    if (!loader.load(plugin, error)) {
        std::fprintf(stderr, "library_locale_check: %s\n", error.c_str());
        return 2;
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir); // MakeFilter's logs land here

    const fs::path out = dir / "out.txt";
    const std::vector<fs::path> logs = {dir / "filtin.txt", dir / "filtout.txt"};
    std::vector<Call> calls = {
        {"WriteFor", {{0, 0}, {3, 0}}, {values(12, 2), codes("%.17g ")}, {out}},
        {"WriteForM", {{0, 0}}, {values(12, 3), codes("%12.5f %.13e %G")}, {out}},
        {"WriteForM", {{1, 0}}, {values(4, 1), codes("%+#10.0f;")}, {out}},
        // A Chebyshev band pass: every kind of number in the logs, and the
        // designer reads its ripple and corners from the command line.
        {"MakeFilter", {{3, 0}, {-0.5, 0}, {3, 0}, {4, 0}, {0.1, 0}, {0.15, 0}}, {values(200, 1)}, logs},
        {"MakeFilter", {{2, 0}, {0, 0}, {1, 0}, {5, 0}, {0.0625, 0}, {0, 0}}, {values(200, 1)}, logs},
    };

    std::vector<Bytes> inC;
    for (Call& c : calls) {
        const FunctionInfo* info = standinFindFunction(c.name);
        if (info == nullptr) {
            std::fprintf(stderr, "library_locale_check: %s is not registered\n", c.name);
            return 2;
        }
        inC.push_back(run(*info, c, out));
        if (std::memchr(inC.back().data(), '.', inC.back().size()) == nullptr) {
            std::fprintf(stderr, "library_locale_check: %s wrote no decimal point in the C locale\n", c.name);
            return 2;
        }
    }

    const char* set = std::setlocale(LC_ALL, locale);
    if (set == nullptr || std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
        std::fprintf(stderr,
                     "library_locale_check: the locale %s %s; the test needs it (scripts/install-deps test "
                     "generates de_DE.UTF-8)\n",
                     locale, set == nullptr ? "is not available" : "has no decimal comma");
        return 2;
    }
    const std::string callerLocale = set;

    int differences = 0;
    for (std::size_t k = 0; k < calls.size(); ++k) {
        const Bytes got = run(*standinFindFunction(calls[k].name), calls[k], out);
        const char* after = std::setlocale(LC_ALL, nullptr);
        if (got != inC[k]) {
            std::printf("%s (call %zu): written or read otherwise in %s than in the C locale\n", calls[k].name, k,
                        locale);
            ++differences;
        }
        if (after == nullptr || callerLocale != after || printedOnePointFive() != "1,5") {
            std::printf("%s (call %zu): the caller's locale is not %s after the call\n", calls[k].name, k,
                        callerLocale.c_str());
            ++differences;
        }
    }
    std::setlocale(LC_ALL, "C");
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    if (differences == 0)
        std::printf("every call wrote and read numbers as in the C locale under %s\n", callerLocale.c_str());
    return differences == 0 ? 0 : 1;
}
