#include "standin_host/standin_host.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>

#include "host/platform_memory.h"

namespace {

struct Store {
    const char* const* messages = nullptr;
    int32_t messageCount = 0;
    std::vector<const FunctionInfo*> functions;
    int32_t registrationCalls = 0;
    uint32_t refusedRegistrations = 0;
    int32_t arrayRefusalCountdown = 0;
    uint32_t failingNotifications = 0;
    std::vector<uint32_t> crtInitCalls;
    int64_t liveArrays = 0;
};

Store& store()
{
    static Store instance;
    return instance;
}

// Worksheet arrays of several MiB are filled once, front to back; large
// pages spare most of their page faults, as numpy does for its arrays.
void adviseLargePages(void* block, uint64_t bytes)
{
    constexpr uint64_t largePage = uint64_t{1} << 21;
    if (bytes < 4 * largePage)
        return;
    const auto first = (reinterpret_cast<uintptr_t>(block) + largePage - 1) & ~(largePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(largePage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

// One block per part: the column table, then rows x cols doubles.
double** takePart(int32_t rows, int32_t cols)
{
    const auto r = static_cast<uint64_t>(rows);
    const auto c = static_cast<uint64_t>(cols);
    constexpr uint64_t limit = PTRDIFF_MAX;
    if (r * c > (limit - c * sizeof(double*)) / sizeof(double))
        return nullptr;
    const uint64_t bytes = c * sizeof(double*) + r * c * sizeof(double);
    void* block = std::malloc(bytes);
    if (block == nullptr)
        return nullptr;
    adviseLargePages(block, bytes);
    backLargeBlock(block, bytes);
    auto** table = static_cast<double**>(block);
    auto* data = reinterpret_cast<double*>(table + c);
    for (uint64_t k = 0; k < c; ++k)
        table[k] = data + k * r;
    return table;
}

bool createArray(ComplexArray* array, int32_t rows, int32_t cols, bool imaginary)
{
    if (rows < 1 || cols < 1)
        return false;
    // Both parts at once: column tables and values, 8 bytes an entry.
    const uint64_t entries = static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols) + static_cast<uint64_t>(cols);
    if (!processCanHold(entries, imaginary ? 16 : 8))
        return false;
    standinReleaseArray(array);
    double** real = takePart(rows, cols);
    double** imag = imaginary ? takePart(rows, cols) : nullptr;
    if (real == nullptr || (imaginary && imag == nullptr)) {
        std::free(real);
        std::free(imag);
        return false;
    }
    *array = {rows, cols, real, imag};
    ++store().liveArrays;
    return true;
}

} // namespace

extern "C" {

int32_t _CRT_INIT(void*, uint32_t notification, void*)
{
    store().crtInitCalls.push_back(notification);
    return notification < 32 && (store().failingNotifications >> notification & 1u) ? 0 : 1;
}

int32_t CreateUserErrorMessageTable(void*, int32_t count, const char* const* messages)
{
    Store& s = store();
    if (s.refusedRegistrations & 1u)
        return 0;
    s.messages = messages;
    s.messageCount = count;
    return 1;
}

int32_t CreateUserFunction(void*, const FunctionInfo* info)
{
    Store& s = store();
    const int32_t call = ++s.registrationCalls;
    if (info == nullptr || (call < 32 && (s.refusedRegistrations >> call & 1u)))
        return 0;
    s.functions.push_back(info);
    return 1;
}

int32_t MathcadArrayAllocate(ComplexArray* array, int32_t rows, int32_t cols, int32_t allocateReal,
                             int32_t allocateImaginary)
{
    Store& s = store();
    if (s.arrayRefusalCountdown > 0 && --s.arrayRefusalCountdown == 0)
        return 0;
    if (array == nullptr || allocateReal == 0)
        return 0;
    return createArray(array, rows, cols, allocateImaginary != 0) ? 1 : 0;
}

void standinReset(void)
{
    Store& s = store();
    const int64_t live = s.liveArrays;
    s = Store{};
    s.liveArrays = live;
}

const char* standinErrorMessage(uint32_t code)
{
    const Store& s = store();
    if (s.messages == nullptr || code < 1 || code > static_cast<uint32_t>(s.messageCount))
        return nullptr;
    return s.messages[code - 1];
}

int32_t standinErrorMessageCount(void) { return store().messageCount; }

int32_t standinFunctionCount(void) { return static_cast<int32_t>(store().functions.size()); }

const FunctionInfo* standinFunctionAt(int32_t index)
{
    const Store& s = store();
    if (index < 0 || index >= standinFunctionCount())
        return nullptr;
    return s.functions[static_cast<std::size_t>(index)];
}

const FunctionInfo* standinFindFunction(const char* name)
{
    for (const FunctionInfo* info : store().functions)
        if (std::strcmp(info->name, name) == 0)
            return info;
    return nullptr;
}

void standinRefuseRegistrations(uint32_t mask) { store().refusedRegistrations = mask; }

void standinRefuseArrayAllocationAt(int32_t k) { store().arrayRefusalCountdown = k > 0 ? k : 0; }
int32_t standinArrayRefusalPending(void) { return store().arrayRefusalCountdown != 0; }

void standinFailCrtInit(uint32_t notificationMask) { store().failingNotifications = notificationMask; }

int32_t standinCrtInitCalls(uint32_t* notifications, int32_t capacity)
{
    const auto& calls = store().crtInitCalls;
    for (std::size_t k = 0; k < calls.size() && static_cast<int64_t>(k) < capacity; ++k)
        notifications[k] = calls[k];
    return static_cast<int32_t>(calls.size());
}

int32_t standinCreateArray(ComplexArray* array, int32_t rows, int32_t cols, int32_t imaginary)
{
    return createArray(array, rows, cols, imaginary != 0) ? 1 : 0;
}

void standinReleaseArray(ComplexArray* array)
{
    if (array == nullptr || array->realColumns == nullptr)
        return;
    std::free(array->realColumns);
    std::free(array->imagColumns);
    *array = {};
    --store().liveArrays;
}

int64_t standinLiveArrays(void) { return store().liveArrays; }

} // extern "C"
