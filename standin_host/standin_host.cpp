/*
 * Plays the worksheet host from one process-wide record. Registration calls put the plug-in's
 * error table and function descriptions there and lookups read them back, while the test controls
 * set masks and counters that later registrations, allocations and run-time notifications consult.
 * Result requests and the host's own arrays both end in createArray, and standinReleaseArray gives
 * back either kind, so one live count covers them. Tables and descriptions are kept by pointer and
 * must outlive their use here.
 */
#include "standin_host/standin_host.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/platform_memory.h"

namespace {

struct Store {
    const char* const* messages = nullptr;
    int32_t messageCount = 0;
    std::vector<const FunctionInfo*> functions;
    int32_t registrationCalls = 0;
    uint32_t refusedRegistrations = 0;
    // Requests left until the refused one, that one included; 0 when none is armed.
    int32_t arrayRefusalCountdown = 0;
    int32_t fillByte = -1;
    uint32_t failingNotifications = 0;
    std::vector<uint32_t> crtInitCalls;
    int64_t liveArrays = 0;
    int64_t emptyRequests = 0;
    int32_t emptyRows = 0, emptyCols = 0;
};

Store& store()
{
    // Built at the first call, so a registration made while other static objects are still being
    // constructed finds it ready.
    static Store instance;
    return instance;
}

// One block per part: the column table, then rows x cols doubles, left as
// the allocator gives it: every function fills its result completely, so
// the system clears each fresh page once, at the function's first touch.
// Large pages are not asked for: the system must find and clear 2 MiB at
// once for each, which costs several times as much as small pages where
// free memory is handed back to a hypervisor and fetched again cold.
// Refused when the block's size has no ptrdiff_t form: on a 32-bit host a
// few hundred million columns already pass 2 GiB.
double** takePart(int32_t rows, int32_t cols)
{
    // Both are at least 1 here, as createArray has checked; a negative value would turn into a
    // huge unsigned one.
    const auto r = static_cast<uint64_t>(rows);
    const auto c = static_cast<uint64_t>(cols);
    constexpr uint64_t limit = PTRDIFF_MAX;
    // The limit is divided because the product could wrap: r * c stays below 2^62, but eight times
    // that can pass 64 bits.
    if (r * c > limit / sizeof(double))
        return nullptr;
    const uint64_t valueBytes = r * c * sizeof(double);
    // The test above keeps valueBytes within the limit, so this subtraction cannot go below zero.
    if (c > (limit - valueBytes) / sizeof(double*))
        return nullptr;
    const auto bytes = static_cast<std::size_t>(c * sizeof(double*) + valueBytes);
    void* block = std::malloc(bytes);
    if (block == nullptr)
        return nullptr;
    backLargeBlock(block, bytes);
    auto** table = static_cast<double**>(block);
    auto* data = reinterpret_cast<double*>(table + c);
    // Columns lie end to end: with 2 rows, column 2 starts at data[4]. Since table[0] is the start
    // of all the values, a single memset from there covers the part, and freeing the table frees
    // the values too.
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
    // Frees what the array held before, so it must come in either zeroed or with live columns. The
    // refusals above leave the old contents in place; a failed allocation below leaves the array
    // empty.
    standinReleaseArray(array);
    double** real = takePart(rows, cols);
    double** imag = imaginary ? takePart(rows, cols) : nullptr;
    // One part may have succeeded while the other failed, so both are freed; free ignores a null
    // pointer.
    if (real == nullptr || (imaginary && imag == nullptr)) {
        std::free(real);
        std::free(imag);
        return false;
    }
    if (store().fillByte >= 0) {
        const std::size_t bytes = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) * sizeof(double);
        std::memset(real[0], store().fillByte, bytes);
        if (imag != nullptr)
            std::memset(imag[0], store().fillByte, bytes);
    }
    *array = {rows, cols, real, imag};
    ++store().liveArrays;
    return true;
}

} // namespace

extern "C" {

#ifndef _WIN32 // a Windows plug-in brings its own run time
int32_t _CRT_INIT(void*, uint32_t notification, void*)
{
    store().crtInitCalls.push_back(notification);
    // A shift by 32 or more would be undefined, hence the bound. A mask of 2 fails notification 1
    // and no other; the call is recorded either way.
    return notification < 32 && (store().failingNotifications >> notification & 1u) ? 0 : 1;
}
#endif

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
    // Counted even when the call is refused, so bit k means the k-th call and not the k-th
    // accepted function: mask 4 refuses the second call, and the third is call 3.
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
    // Counts before the arguments are examined, so malformed and empty requests use up the
    // countdown too. Armed with 2, the first request lowers it to 1 and goes on; the second
    // reaches 0 and is refused, which also disarms it.
    if (s.arrayRefusalCountdown > 0 && --s.arrayRefusalCountdown == 0)
        return 0;
    if (array == nullptr || allocateReal == 0)
        return 0;
    if (rows < 1 || cols < 1) {
        ++s.emptyRequests;
        s.emptyRows = rows;
        s.emptyCols = cols;
        return 0;
    }
    return createArray(array, rows, cols, allocateImaginary != 0) ? 1 : 0;
}

void standinReset(void)
{
    Store& s = store();
    // Arrays outlive a reset and are released later; starting again from 0 would drive the count
    // negative.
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
    // With two registrations of one name, the earlier is found.
    for (const FunctionInfo* info : store().functions)
        if (std::strcmp(info->name, name) == 0)
            return info;
    return nullptr;
}

void standinRefuseRegistrations(uint32_t mask) { store().refusedRegistrations = mask; }

void standinRefuseArrayAllocationAt(int32_t k) { store().arrayRefusalCountdown = k > 0 ? k : 0; }
// Still 1 after a call that made fewer than k requests, which tells a test that its refusal was
// never reached.
int32_t standinArrayRefusalPending(void) { return store().arrayRefusalCountdown != 0; }

int64_t standinEmptyRequests(int32_t* rows, int32_t* cols)
{
    const Store& s = store();
    if (rows != nullptr)
        *rows = s.emptyRows;
    if (cols != nullptr)
        *cols = s.emptyCols;
    return s.emptyRequests;
}

void standinFillNewArrays(int32_t byte) { store().fillByte = byte >= 0 && byte <= 255 ? byte : -1; }

void standinFailCrtInit(uint32_t notificationMask) { store().failingNotifications = notificationMask; }

int32_t standinCrtInitCalls(uint32_t* notifications, int32_t capacity)
{
    const auto& calls = store().crtInitCalls;
    // The comparison is signed, so a negative capacity copies nothing. The full count is returned
    // whatever was copied, so a caller can tell that its buffer was too short.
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
    // A null real column table marks an array that holds nothing. Release clears the array to that
    // state, so releasing it twice frees and counts it once.
    if (array == nullptr || array->realColumns == nullptr)
        return;
    std::free(array->realColumns);
    std::free(array->imagColumns);
    *array = {};
    --store().liveArrays;
}

int64_t standinLiveArrays(void) { return store().liveArrays; }

} // extern "C"
