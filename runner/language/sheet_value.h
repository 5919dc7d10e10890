// The values a sheet computes with: a complex scalar, a string, or a matrix
// held in a host array. Matrices are shared and never changed once built, so
// copying a value is cheap and a definition can outlive the statement that
// made it.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "host/host_interface.h"

using Complex = std::complex<double>;

// A host array the sheet owns: its storage goes back to the stand-in host
// when the last value holding it is dropped.
class HostMatrix {
public:
    HostMatrix() = default;
    HostMatrix(const HostMatrix&) = delete;
    HostMatrix& operator=(const HostMatrix&) = delete;
    ~HostMatrix();

    // A rows x cols array of the sheet's own, its elements unset; null
    // when the host cannot give the storage.
    static std::shared_ptr<HostMatrix> create(int32_t rows, int32_t cols, bool complex);
    // Takes over a result array filled by a user function.
    static std::shared_ptr<HostMatrix> adopt(ComplexArray& array);

    const ComplexArray& array() const { return array_; }
    int32_t rows() const { return array_.rows; }
    int32_t cols() const { return array_.cols; }
    bool isComplex() const { return array_.imagColumns != nullptr; }
    Complex at(int32_t row, int32_t col) const;
    void set(int32_t row, int32_t col, Complex value);

private:
    ComplexArray array_{};
};

using MatrixPtr = std::shared_ptr<const HostMatrix>;

struct Value {
    std::variant<Complex, std::string, MatrixPtr> held;

    Value() : held(Complex{}) {}
    Value(Complex c) : held(c) {}
    Value(std::string s) : held(std::move(s)) {}
    Value(MatrixPtr m) : held(std::move(m)) {}

    bool isScalar() const { return std::holds_alternative<Complex>(held); }
    bool isString() const { return std::holds_alternative<std::string>(held); }
    bool isMatrix() const { return std::holds_alternative<MatrixPtr>(held); }
    Complex scalar() const { return std::get<Complex>(held); }
    const std::string& string() const { return std::get<std::string>(held); }
    const HostMatrix& matrix() const { return *std::get<MatrixPtr>(held); }
};

// "a scalar", "a string", "a matrix": for messages.
const char* describeKind(const Value& value);
