// Every user function gives the same bits whatever floating-point
// environment its host calls it in. The sample sheets of the catalogue the
// build leaves beside the plug-in (sigplug_catalogue.json) run twice through
// the sheet runner: once with every call of a registered function in the
// library's environment, once in a hostile one (24-bit x87 precision,
// rounding toward zero, flush-to-zero and denormals-are-zero on, invalid and
// divide-by-zero unmasked); the sheet's own arithmetic runs in the library's
// environment both times. Each call's code and result, and every file the
// sheet leaves, are compared bit for bit, and the caller's environment must
// be back after each call. A plain program, so that the Windows build runs it
// as well.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/host_interface.h"
#include "runner/host_side/plugin_loader.h"
#include "runner/sheet_runner.h"
#include "standin_host/standin_host.h"
#include "tests/support/json_value.h"

namespace fs = std::filesystem;

namespace {

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
// The x87 control word and the SSE control and status register, which hold precision, rounding,
// exception masks and, for SSE, the sticky exception flags.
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
    // Pending x87 exceptions are cleared first, because loading a word that unmasks one of them
    // would make a later x87 instruction fault.
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(e.x87) : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(e.sse) : "memory");
}

// Only reads the registers. The SSE word includes the sticky flags, so a comparison with it also
// notices an exception flag that a call left set; the x87 control word carries no such flags.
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

// What one call of a registered function did.
struct Outcome {
    std::string name;
    uint32_t code = 0;
    std::vector<unsigned char> bits; // the result record's values
    Environment after{};
};

// The plug-in's registrations, the environment their calls run in now, and
// the outcomes of the calls so far.
std::vector<FunctionInfo> registered;
Environment callEnvironment = normal;
std::vector<Outcome> outcomes;

void appendBits(std::vector<unsigned char>& bits, const void* data, std::size_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(data);
    bits.insert(bits.end(), p, p + bytes);
}

constexpr auto everyArity = std::make_index_sequence<MaxUserFunctionArguments + 1>{};

// One record pointer, for a pack of indices.
template <std::size_t>
using Record = const void*;

template <std::size_t... I>
uint32_t invoke(const FunctionInfo& info, void* result, const void* const* records, std::index_sequence<I...>)
{
    using Entry = uint32_t(SIGPLUG_C_CALL*)(void*, Record<I>...);
    return reinterpret_cast<Entry>(info.entry)(result, records[I]...);
}

// The entry through the all-pointer type of the registered arity.
template <std::size_t... Arities>
uint32_t invokeAnyArity(const FunctionInfo& info, void* result, const void* const* records,
                        std::index_sequence<Arities...>)
{
    uint32_t code = 0;
    ((info.argCount == static_cast<int32_t>(Arities)
          ? (code = invoke(info, result, records, std::make_index_sequence<Arities>{}), true)
          : false) ||
     ...);
    return code;
}

// A registered call as the runner makes it, in the environment of the run;
// the caller's environment is read after it and put back, and the outcome
// kept.
uint32_t checkedCall(std::size_t index, void* result, const void* const* records)
{
    const FunctionInfo& info = registered[index];
    Outcome outcome;
    outcome.name = info.name;
    setEnvironment(callEnvironment);
    outcome.code = invokeAnyArity(info, result, records, everyArity);
    outcome.after = currentEnvironment();
    setEnvironment(normal);
    if (info.resultKind == Array) {
        const auto& array = *static_cast<const ComplexArray*>(result);
        if (outcome.code == 0 && array.realColumns != nullptr) {
            appendBits(outcome.bits, &array.rows, sizeof array.rows);
            appendBits(outcome.bits, &array.cols, sizeof array.cols);
            for (int32_t c = 0; c < array.cols; ++c) {
                appendBits(outcome.bits, array.realColumns[c], sizeof(double) * array.rows);
                if (array.imagColumns != nullptr)
                    appendBits(outcome.bits, array.imagColumns[c], sizeof(double) * array.rows);
            }
        }
    } else {
        appendBits(outcome.bits, result, sizeof(ComplexScalar));
    }
    outcomes.push_back(std::move(outcome));
    return outcomes.back().code;
}

// The entry that stands in for registered function Index, of as many
// records as the sequence has numbers.
template <std::size_t Index, class Sequence>
struct StandIn;

template <std::size_t Index, std::size_t... I>
struct StandIn<Index, std::index_sequence<I...>> {
    static uint32_t SIGPLUG_C_CALL call(void* result, Record<I>... records)
    {
        const void* const list[] = {records..., nullptr};
        return checkedCall(Index, result, list);
    }
};

template <std::size_t Index, std::size_t Arity>
UserFunctionAddress standIn()
{
    return reinterpret_cast<UserFunctionAddress>(&StandIn<Index, std::make_index_sequence<Arity>>::call);
}

template <std::size_t Index, std::size_t... Arities>
UserFunctionAddress standInFor(int32_t arity, std::index_sequence<Arities...>)
{
    UserFunctionAddress entry = nullptr;
    ((arity == static_cast<int32_t>(Arities) ? (entry = standIn<Index, Arities>(), true) : false) || ...);
    return entry;
}


// Enough stand-ins for a catalogue of up to 64 functions.
constexpr std::size_t mostFunctions = 64;

template <std::size_t... Indices>
UserFunctionAddress standInAt(std::size_t index, int32_t arity, std::index_sequence<Indices...>)
{
    UserFunctionAddress entry = nullptr;
    ((index == Indices ? (entry = standInFor<Indices>(arity, everyArity), true) : false) || ...);
    return entry;
}

// Registers the plug-in's functions again with the stand-ins as their
// entries, so that every call the runner makes goes through checkedCall.
bool standInForEveryFunction()
{
    std::vector<const char*> messages;
    for (int32_t code = 1; code <= standinErrorMessageCount(); ++code)
        messages.push_back(standinErrorMessage(static_cast<uint32_t>(code)));
    for (int32_t k = 0; k < standinFunctionCount(); ++k)
        registered.push_back(*standinFunctionAt(k));
    if (registered.size() > mostFunctions)
        return false;
    static std::vector<FunctionInfo> standIns; // the host keeps the pointers
    standIns = registered;
    standinReset();
    if (CreateUserErrorMessageTable(nullptr, static_cast<int32_t>(messages.size()), messages.data()) == 0)
        return false;
    for (std::size_t k = 0; k < standIns.size(); ++k) {
        standIns[k].entry = standInAt(k, standIns[k].argCount, std::make_index_sequence<mostFunctions>{});
        if (CreateUserFunction(nullptr, &standIns[k]) == 0)
            return false;
    }
    return true;
}

using Files = std::map<std::string, std::string>;

Files filesIn(const fs::path& dir)
{
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[fs::relative(entry.path(), dir).generic_string()] = {std::istreambuf_iterator<char>(in),
                                                                       std::istreambuf_iterator<char>()};
        }
    return files;
}

struct Run {
    int status = 0;
    std::string errors;
    std::vector<Outcome> calls;
    Files files;
};

// The sample in an empty work folder, every call in the environment given.
Run runSample(const std::string& sample, const fs::path& dir, const Environment& environment)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    fs::current_path(dir); // where the sample's files, and MakeFilter's logs, land
    outcomes.clear();
    callEnvironment = environment;
    std::ostringstream out, err;
    Run run;
    run.status = SheetRunner(out, err).run("sample", sample);
    run.errors = err.str();
    fs::current_path(previous);
    run.calls = std::move(outcomes);
    run.files = filesIn(dir);
    return run;
}

// What differs between the two runs of a sample, a line each.
std::vector<std::string> differences(const Run& expected, const Run& got)
{
    std::vector<std::string> found;
    if (expected.status != 0)
        found.push_back("the sample fails in the normal environment: " + expected.errors);
    if (got.calls.size() != expected.calls.size())
        found.push_back("the hostile run makes " + std::to_string(got.calls.size()) +
                        " calls, the normal one " + std::to_string(expected.calls.size()));
    for (std::size_t k = 0; k < expected.calls.size() && k < got.calls.size(); ++k) {
        const Outcome& e = expected.calls[k];
        const Outcome& g = got.calls[k];
        const std::string call = "call " + std::to_string(k + 1) + " (" + e.name + ")";
        if (e.code != 0)
            found.push_back(call + " returned " + std::to_string(e.code) + " in the normal environment");
        else if (g.code != e.code)
            found.push_back(call + " returned " + std::to_string(g.code) + " in the hostile environment");
        else if (g.bits != e.bits)
            found.push_back(call + ": results differ in the hostile environment");
        if (g.after.x87 != hostile.x87 || g.after.sse != hostile.sse)
            found.push_back(call + ": the caller's environment was not restored");
    }
    if (got.files != expected.files)
        found.push_back("the files written differ in the hostile environment");
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    // floating_point_environment_check [PLUGIN [WORK FOLDER]]; the catalogue
    // is the one beside the plug-in.
    const std::string plugin = argc > 1 ? argv[1] : defaultPluginPath();
    PluginLoader loader;
    std::string error;
    if (!loader.load(plugin, error)) {
        std::fprintf(stderr, "floating_point_environment_check: %s\n", error.c_str());
        return 2;
    }
    const fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "sigplug-fpenv-check";
    JsonValue catalogue;
    try {
        catalogue = readJsonFile((fs::path(plugin).parent_path() / "sigplug_catalogue.json").string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floating_point_environment_check: %s\n", e.what());
        return 2;
    }
    if (!standInForEveryFunction()) {
        std::fprintf(stderr, "floating_point_environment_check: cannot register the functions again\n");
        return 2;
    }

    int problems = 0;
    std::size_t samples = 0, calls = 0;
    std::set<std::string> called;
    for (const JsonValue& function : catalogue["functions"].array()) {
        std::size_t number = 0;
        for (const JsonValue& sample : function["samples"].array()) {
            ++samples;
            ++number;
            const Run expected = runSample(sample.string(), dir, normal);
            const Run got = runSample(sample.string(), dir, hostile);
            for (const std::string& difference : differences(expected, got)) {
                std::printf("%s, sample %zu: %s\n", function["name"].string().c_str(), number,
                            difference.c_str());
                ++problems;
            }
            for (const Outcome& outcome : expected.calls)
                called.insert(outcome.name);
            calls += expected.calls.size();
        }
    }
    for (const FunctionInfo& info : registered)
        if (called.count(info.name) == 0) {
            std::printf("%s: no sample calls it\n", info.name);
            ++problems;
        }

    fs::remove_all(dir);
    std::printf("%zu samples, %zu calls to %zu functions, %d differences\n", samples, calls, called.size(),
                problems);
    return problems == 0 ? 0 : 1;
}
