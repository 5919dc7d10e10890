/*
 * Surrounds each test with a reset and a leak check, gives tests owned host arrays, and drives
 * calls through every failing allocation in turn. SetUp records the number of live arrays and
 * TearDown compares with it, so arrays made in a test must be gone by then; HostArray's destructor
 * sees to that. The sweeps use the same counters within a test, once per round.
 */
#include "tests/support/plugin_test.h"

#include <algorithm>

void PluginTest::SetUp()
{
    standinReset();
    // No function may rely on its result storage starting out as zeros.
    standinFillNewArrays(0xA5);
    sigplugFailAllocationAt(0);
    // Taken after the reset, as the baseline for TearDown's comparison.
    arraysBefore_ = standinLiveArrays();
}

void PluginTest::TearDown()
{
    // Disarmed first, so that a failure a test armed but did not reach cannot hit a later one.
    sigplugFailAllocationAt(0);
    standinRefuseArrayAllocationAt(0);
    EXPECT_EQ(sigplugLiveAllocations(), 0) << "working memory left allocated";
    EXPECT_EQ(sigplugOpenFiles(), 0) << "files left open";
    EXPECT_EQ(standinLiveArrays(), arraysBefore_) << "host arrays left allocated";
}

// Emptying the source leaves one owner; its destructor then sees a zeroed array, as for a
// default-constructed object.
HostArray::HostArray(HostArray&& other) noexcept : array_(other.array_) { other.array_ = {}; }

HostArray& HostArray::operator=(HostArray&& other) noexcept
{
    // Without this test, self-assignment would release the very storage it goes on to keep.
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
    // Zero means that the host gave no array. The helper returns an object, so it reports this by
    // throwing, which ends the test.
    if (standinCreateArray(&a.array_, static_cast<int32_t>(values.size()), 1, 0) == 0)
        throw std::bad_alloc();
    std::copy(values.begin(), values.end(), a.array_.realColumns[0]);
    return a;
}

HostArray HostArray::column(std::initializer_list<double> values)
{
    return column(std::span<const double>(values.begin(), values.size()));
}

HostArray HostArray::complexColumn(std::span<const double> real, std::span<const double> imag)
{
    HostArray a;
    // Lengths are compared first, so a mismatch throws before an array is created.
    if (real.size() != imag.size() ||
        standinCreateArray(&a.array_, static_cast<int32_t>(real.size()), 1, 1) == 0)
        throw std::bad_alloc();
    std::copy(real.begin(), real.end(), a.array_.realColumns[0]);
    std::copy(imag.begin(), imag.end(), a.array_.imagColumns[0]);
    return a;
}

HostArray HostArray::matrix(const std::vector<std::vector<double>>& real,
                            const std::vector<std::vector<double>>& imag)
{
    HostArray a;
    const auto rows = static_cast<int32_t>(real.size());
    // The first row sets the width. A shorter row later on makes at() throw; extra elements in a
    // longer one are not read.
    const auto cols = static_cast<int32_t>(real.empty() ? 0 : real[0].size());
    if (standinCreateArray(&a.array_, rows, cols, imag.empty() ? 0 : 1) == 0)
        throw std::bad_alloc();
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            // Storage is by column, so element (r, c) is at [c][r].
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
    // The generators are called down each column in turn, real before imag, which matters if they
    // carry state.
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
    // A result that was never filled gives an empty vector. Otherwise col must be below cols().
    if (array_.realColumns == nullptr)
        return {};
    return {array_.realColumns[col], array_.realColumns[col] + array_.rows};
}

std::vector<double> HostArray::imag(int32_t col) const
{
    // A real array has no imaginary columns and gives an empty vector, not zeros.
    if (array_.imagColumns == nullptr)
        return {};
    return {array_.imagColumns[col], array_.imagColumns[col] + array_.rows};
}

namespace {

// Arms failure k, runs the call and asks whether the failure was reached. For a call with two
// allocations, k = 1 and 2 must fail properly, k = 3 stays pending, and the result is 2. The call
// must behave the same in each round.
int sweep(const std::function<uint32_t()>& call, void (*arm)(int32_t), int32_t (*pending)(),
          const char* what)
{
    for (int32_t k = 1;; ++k) {
        // Counted anew each round, since the caller may hold arrays of its own.
        const int64_t arrays = standinLiveArrays();
        arm(k);
        const uint32_t code = call();
        // Asked before arm(0) disarms the hook.
        const bool reached = pending() == 0;
        arm(0);
        if (!reached)
            return k - 1;
        EXPECT_EQ(code, InsufficientMemory) << what << " " << k << " failing";
        EXPECT_EQ(sigplugLiveAllocations(), 0) << what << " " << k << " failing";
        EXPECT_EQ(sigplugOpenFiles(), 0) << what << " " << k << " failing";
        EXPECT_EQ(standinLiveArrays(), arrays) << what << " " << k << " failing";
        // Stops a call that would keep reaching further failures without end; the 1001 returned
        // then shows up in the caller's count.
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
