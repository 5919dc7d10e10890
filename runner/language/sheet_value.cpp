/*
 * Ties the life of a host array to a HostMatrix and reads and writes its elements, which are
 * stored as one pointer per column.
 */
#include "runner/language/sheet_value.h"

#include "standin_host/standin_host.h"

HostMatrix::~HostMatrix() { standinReleaseArray(&array_); }

std::shared_ptr<HostMatrix> HostMatrix::create(int32_t rows, int32_t cols, bool complex)
{
    // When creation fails, the destructor still hands this array to the release call.
    auto matrix = std::make_shared<HostMatrix>();
    if (standinCreateArray(&matrix->array_, rows, cols, complex ? 1 : 0) == 0)
        return nullptr;
    return matrix;
}

std::shared_ptr<HostMatrix> HostMatrix::adopt(ComplexArray& array)
{
    auto matrix = std::make_shared<HostMatrix>();
    matrix->array_ = array;
    // Emptying the caller's array leaves a single owner, so the storage is not released twice.
    array = {};
    return matrix;
}

Complex HostMatrix::at(int32_t row, int32_t col) const
{
    const double real = array_.realColumns[col][row];
    return {real, array_.imagColumns != nullptr ? array_.imagColumns[col][row] : 0.0};
}

void HostMatrix::set(int32_t row, int32_t col, Complex value)
{
    // Without imaginary columns the imaginary part is dropped silently, so create must be told
    // beforehand that complex values will follow.
    array_.realColumns[col][row] = value.real();
    if (array_.imagColumns != nullptr)
        array_.imagColumns[col][row] = value.imag();
}

const char* describeKind(const Value& value)
{
    if (value.isScalar())
        return "a scalar";
    if (value.isString())
        return "a string";
    return "a matrix";
}
