// Shared pieces for tests that call user functions directly.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "host/error_code.h"
#include "host/host_interface.h"
#include "host/testing_hooks.h"
#include "standin_host/standin_host.h"

// Every test that calls user functions derives from this: it resets the
// stand-in, has it fill new arrays with a byte pattern, and fails the test
// if a working allocation, an open file or a host array outlives it.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    int64_t arraysBefore_ = 0;
};

inline ComplexScalar scalar(double real, double imag = 0.0) { return {real, imag}; }

// A host array owned by the test: an argument it builds or a result it
// receives; given back to the stand-in when it goes.
class HostArray {
public:
    HostArray() = default;
    HostArray(const HostArray&) = delete;
    HostArray& operator=(const HostArray&) = delete;
    HostArray(HostArray&& other) noexcept;
    HostArray& operator=(HostArray&& other) noexcept;
    ~HostArray();

    // One real column.
    static HostArray column(std::span<const double> values);
    static HostArray column(std::initializer_list<double> values);
    // One complex column.
    static HostArray complexColumn(std::span<const double> real, std::span<const double> imag);
    // Rows given row by row; imaginary parts only when imag is not empty.
    static HostArray matrix(const std::vector<std::vector<double>>& real,
                            const std::vector<std::vector<double>>& imag = {});
    // rows x cols with element (r, c) = real(r, c), and imag(r, c) when
    // imag is given: matrices too large to spell out.
    static HostArray generated(int32_t rows, int32_t cols, const std::function<double(int32_t, int32_t)>& real,
                               const std::function<double(int32_t, int32_t)>& imag = {});

    ComplexArray* get() { return &array_; }
    const ComplexArray* get() const { return &array_; }
    int32_t rows() const { return array_.rows; }
    int32_t cols() const { return array_.cols; }
    bool isComplex() const { return array_.imagColumns != nullptr; }
    std::vector<double> real(int32_t col = 0) const;
    std::vector<double> imag(int32_t col = 0) const;

private:
    ComplexArray array_{};
};

// An argument of a call by registered name, of the kind a worksheet passes:
// a number, a matrix the test holds (alive until the call returns), or a
// file name.
class Argument {
public:
    Argument(int value) : held_(scalar(value)) {}
    Argument(double value) : held_(scalar(value)) {}
    Argument(ComplexScalar value) : held_(value) {}
    Argument(const HostArray& matrix) : held_(&matrix) {}
    Argument(const char* fileName) : held_(std::string(fileName)) {}
    Argument(std::string fileName) : held_(std::move(fileName)) {}

    // Scalar, Array or FileName.
    int32_t kind() const;
    // The record the entry is passed.
    const void* record() const;

private:
    std::variant<ComplexScalar, const HostArray*, std::string> held_;
    mutable HostString string_{};
};

// What a call by registered name gave.
struct Called {
    uint32_t code = 0;
    ComplexScalar scalar{}; // the result of a scalar function
    HostArray array;        // the result of an array function
    // After an error code: "NAME: MESSAGE", the registered message, and
    // what the plug-in's note of the call adds to it, as a host shows it.
    std::string message;
};

// The bits of each value, to compare results exactly: 0 apart from -0, as
// the runner's display tells them apart.
std::vector<uint64_t> bitsOf(const std::vector<double>& values);

// Calls the user function registered as name as the host calls it: its
// registration looked up (the plug-in attached first when nothing is
// registered), the arguments checked against the registered count and
// kinds (a failure of the test otherwise), a fresh result record, and the
// entry called through the all-pointer signature of its arity.
Called callByName(const char* name, const std::vector<Argument>& arguments);

// Runs call with the k-th working allocation failing, for k = 1, 2, ...,
// until a call makes fewer than k allocations. Every failing call must
// return InsufficientMemory and leave nothing behind. Returns the number of
// allocations a whole call makes.
int expectEachAllocationFailureGivesInsufficientMemory(const std::function<uint32_t()>& call);

// The same with the host refusing its k-th MathcadArrayAllocate.
int expectEachArrayRefusalGivesInsufficientMemory(const std::function<uint32_t()>& call);
