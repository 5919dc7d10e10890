#include "tests/support/plugin_test.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

void PluginTest::SetUp()
{
    standinReset();
    // No function may rely on its result storage starting out as zeros.
    standinFillNewArrays(0xA5);
    sigplugFailAllocationAt(0);
    // Arrays that exist already are not held against this test: TearDown compares with this count.
    arraysBefore_ = standinLiveArrays();
}

void PluginTest::TearDown()
{
    // googletest runs TearDown after the test body but before the fixture is destroyed. Arrays
    // local to the test are gone by now, while one made during the test and kept in a fixture
    // member still counts as left.
    sigplugFailAllocationAt(0);
    standinRefuseArrayAllocationAt(0);
    EXPECT_EQ(sigplugLiveAllocations(), 0) << "working memory left allocated";
    EXPECT_EQ(sigplugOpenFiles(), 0) << "files left open";
    EXPECT_EQ(standinLiveArrays(), arraysBefore_) << "host arrays left allocated";
}

// Emptying the other record leaves one owner; otherwise both destructors would release the same
// array.
HostArray::HostArray(HostArray&& other) noexcept : array_(other.array_) { other.array_ = {}; }

HostArray& HostArray::operator=(HostArray&& other) noexcept
{
    // Without this check, assigning an array to itself would release it.
    if (this != &other) {
        standinReleaseArray(&array_);
        array_ = other.array_;
        other.array_ = {};
    }
    return *this;
}

HostArray::~HostArray() { standinReleaseArray(&array_); }

HostArray HostArray::column(std::span<const double> values)
{
    HostArray a;
    if (standinCreateArray(&a.array_, static_cast<int32_t>(values.size()), 1, 0) == 0)
        throw std::bad_alloc();
    std::copy(values.begin(), values.end(), a.array_.realColumns[0]);
    return a;
}

HostArray HostArray::column(std::initializer_list<double> values)
{
    // The explicit span selects the other overload; passing values on as it is would call this one
    // again without end.
    return column(std::span<const double>(values.begin(), values.size()));
}

HostArray HostArray::complexColumn(std::span<const double> real, std::span<const double> imag)
{
    HostArray a;
    if (real.size() != imag.size() ||
        standinCreateArray(&a.array_, static_cast<int32_t>(real.size()), 1, 1) == 0)
        throw std::bad_alloc();
    std::copy(real.begin(), real.end(), a.array_.realColumns[0]);
    std::copy(imag.begin(), imag.end(), a.array_.imagColumns[0]);
    return a;
}

// The first row sets the width: a shorter row throws std::out_of_range through at(), and the
// surplus of a longer one is not read. No rows give a 0 x 0 array.
HostArray HostArray::matrix(const std::vector<std::vector<double>>& real,
                            const std::vector<std::vector<double>>& imag)
{
    HostArray a;
    const auto rows = static_cast<int32_t>(real.size());
    const auto cols = static_cast<int32_t>(real.empty() ? 0 : real[0].size());
    if (standinCreateArray(&a.array_, rows, cols, imag.empty() ? 0 : 1) == 0)
        throw std::bad_alloc();
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            // Storage is by column, the input by row: {{1, 2}, {3, 4}} is kept as the columns 1, 3
            // and 2, 4.
            a.array_.realColumns[c][r] = real.at(r).at(c);
            if (!imag.empty())
                a.array_.imagColumns[c][r] = imag.at(r).at(c);
        }
    return a;
}

HostArray HostArray::generated(int32_t rows, int32_t cols, const std::function<double(int32_t, int32_t)>& real,
                               const std::function<double(int32_t, int32_t)>& imag)
{
    HostArray a;
    if (standinCreateArray(&a.array_, rows, cols, imag ? 1 : 0) == 0)
        throw std::bad_alloc();
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            a.array_.realColumns[c][r] = real(r, c);
            if (imag)
                a.array_.imagColumns[c][r] = imag(r, c);
        }
    return a;
}

std::vector<double> HostArray::real(int32_t col) const
{
    if (array_.realColumns == nullptr)
        return {};
    return {array_.realColumns[col], array_.realColumns[col] + array_.rows};
}

std::vector<double> HostArray::imag(int32_t col) const
{
    if (array_.imagColumns == nullptr)
        return {};
    return {array_.imagColumns[col], array_.imagColumns[col] + array_.rows};
}

namespace {

// Arms the k-th failure, runs call and asks whether the failure was used up. With 3 allocations in
// call, rounds 1 to 3 fail and round 4 runs through, so 3 is returned. call must do the same work
// each time and release its own results before it returns.
int sweep(const std::function<uint32_t()>& call, void (*arm)(int32_t), int32_t (*pending)(),
          const char* what)
{
    for (int32_t k = 1;; ++k) {
        const int64_t arrays = standinLiveArrays();
        arm(k);
        const uint32_t code = call();
        const bool reached = pending() == 0;
        arm(0);
        // The code of this complete run is not checked here, so a caller that needs it to succeed
        // has to test that itself.
        if (!reached)
            return k - 1;
        EXPECT_EQ(code, InsufficientMemory) << what << " " << k << " failing";
        EXPECT_EQ(sigplugLiveAllocations(), 0) << what << " " << k << " failing";
        EXPECT_EQ(sigplugOpenFiles(), 0) << what << " " << k << " failing";
        EXPECT_EQ(standinLiveArrays(), arrays) << what << " " << k << " failing";
        // Stops a sweep in which each round still reaches its failure; the return is then 1001.
        if (k > 1000)
            return k;
    }
}

} // namespace

int expectEachAllocationFailureGivesInsufficientMemory(const std::function<uint32_t()>& call)
{
    return sweep(call, sigplugFailAllocationAt, sigplugAllocationFailurePending, "allocation");
}

int expectEachArrayRefusalGivesInsufficientMemory(const std::function<uint32_t()>& call)
{
    return sweep(call, standinRefuseArrayAllocationAt, standinArrayRefusalPending, "host array");
}

int32_t Argument::kind() const
{
    return std::holds_alternative<ComplexScalar>(held_)      ? Scalar
           : std::holds_alternative<const HostArray*>(held_) ? Array
                                                             : FileName;
}

const void* Argument::record() const
{
    if (const auto* value = std::get_if<ComplexScalar>(&held_))
        return value;
    if (const auto* matrix = std::get_if<const HostArray*>(&held_))
        return (*matrix)->get();
    // Set at each call and not in the constructors: copying or moving an Argument can put the
    // characters elsewhere, and a pointer stored earlier would go stale.
    string_.text = std::get<std::string>(held_).c_str();
    return &string_;
}

std::vector<uint64_t> bitsOf(const std::vector<double>& values)
{
    // Comparing bits also lets a NaN match the same NaN, which comparing doubles does not.
    std::vector<uint64_t> bits;
    for (const double v : values)
        bits.push_back(std::bit_cast<uint64_t>(v));
    return bits;
}

namespace {

// Builds a function type with one const void* per Index: for 0, 1 it is uint32_t(void*, const
// void*, const void*). In the call, Index picks the argument.
template <std::size_t... Index>
uint32_t invokeWith(UserFunctionAddress entry, void* result, const void* const* arguments,
                    std::index_sequence<Index...>)
{
    using Entry =
        uint32_t(SIGPLUG_C_CALL*)(void*, decltype((void)Index, static_cast<const void*>(nullptr))...);
    return reinterpret_cast<Entry>(entry)(result, arguments[Index]...);
}

// Every user function has the all-pointer signature of its arity.
uint32_t invoke(const FunctionInfo& info, void* result, const void* const* arguments)
{
    // The number of parameters has to be fixed at compile time, so each count has its own case.
    // The default passes ten; a larger count would need a new case.
    switch (info.argCount) {
    case 0:
        return invokeWith(info.entry, result, arguments, std::make_index_sequence<0>{});
    case 1:
        return invokeWith(info.entry, result, arguments, std::make_index_sequence<1>{});
    case 2:
        return invokeWith(info.entry, result, arguments, std::make_index_sequence<2>{});
    case 3:
        return invokeWith(info.entry, result, arguments, std::make_index_sequence<3>{});
    case 4:
        return invokeWith(info.entry, result, arguments, std::make_index_sequence<4>{});
    case 5:
        return invokeWith(info.entry, result, arguments, std::make_index_sequence<5>{});
    case 6:
        return invokeWith(info.entry, result, arguments, std::make_index_sequence<6>{});
    case 7:
        return invokeWith(info.entry, result, arguments, std::make_index_sequence<7>{});
    case 8:
        return invokeWith(info.entry, result, arguments, std::make_index_sequence<8>{});
    case 9:
        return invokeWith(info.entry, result, arguments, std::make_index_sequence<9>{});
    default:
        return invokeWith(info.entry, result, arguments, std::make_index_sequence<10>{});
    }
}

} // namespace

Called callByName(const char* name, const std::vector<Argument>& arguments)
{
    Called called;
    if (standinFunctionCount() == 0)
        libraryEntryPoint(nullptr, ProcessAttach, nullptr);
    const FunctionInfo* info = standinFindFunction(name);
    if (info == nullptr) {
        ADD_FAILURE() << name << " is not registered";
        called.code = UINT32_MAX;
        return called;
    }
    // The loop below indexes argKinds and records by k and relies on this check to stay within the
    // registered count.
    if (static_cast<std::size_t>(info->argCount) != arguments.size()) {
        ADD_FAILURE() << name << " takes " << info->argCount << " arguments, not " << arguments.size();
        called.code = UINT32_MAX;
        return called;
    }
    std::array<const void*, MaxUserFunctionArguments> records{};
    int32_t k = 0;
    for (const Argument& argument : arguments) {
        if (argument.kind() != info->argKinds[k]) {
            ADD_FAILURE() << name << " argument " << k + 1 << " is not of its registered kind";
            called.code = UINT32_MAX;
            return called;
        }
        records[static_cast<std::size_t>(k++)] = argument.record();
    }
    // The entry writes straight into called, in the field its registered result kind selects; the
    // other field keeps its empty start.
    void* result = info->resultKind == Scalar ? static_cast<void*>(&called.scalar) : called.array.get();
    called.code = invoke(*info, result, records.data());
    if (called.code != 0) {
        const char* message = standinErrorMessage(called.code);
        const SigplugCallNote* note = sigplugCallNote();
        called.message =
            std::string(name) + ": " +
            (message != nullptr ? std::string(message) : "error code " + std::to_string(called.code)) +
            (note->explanation != nullptr ? note->explanation : "");
    }
    return called;
}
