/*
 * Calls a registered function of the plug-in with values of the runner's language and turns the
 * outcome into a result, warnings or a failure. callRegistered checks the registration and the
 * arguments, lays each argument out as the record the function expects, and calls it through a
 * signature chosen by its argument count. A nonzero code becomes exit status 1 with the function's
 * message, while the runner's own refusals give status 2. Notes from the plug-in, when
 * useCallNotes has set a source, add explanations and warnings.
 */
#include "runner/host_side/registered_call.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/error_code.h"
#include "runner/host_side/result_warnings.h"
#include "runner/language/value_text.h"
#include "standin_host/standin_host.h"

namespace {

// Completes "must be ..." in the message for an argument of the wrong kind.
const char* kindName(int32_t kind)
{
    switch (kind) {
    case Scalar:
        return "a scalar";
    case Array:
        return "a matrix";
    case FileName:
        return "a string";
    default:
        return "an unknown kind";
    }
}

// Returns false so that a caller can report and leave in one return statement.
bool runnerError(std::string message, CallFailure& failure)
{
    failure.exitStatus = 2;
    failure.message = "error: " + std::move(message);
    return false;
}

// Shared by all calls; while it is null, messages are built without the plug-in's notes.
CallNoteSource callNotes = nullptr;

// The plug-in's note of the call just made, if it keeps one.
const SigplugCallNote* lastNote() { return callNotes != nullptr ? callNotes() : nullptr; }

// What the runner saw of a call beyond its code.
struct CallContext {
    // Points into the caller's arguments, which outlive the call and its error message.
    const char* fileName = nullptr; // the call's file-name argument, if it has one
    int systemError = 0;            // errno after the call, which set it to 0 before
    // standinEmptyRequests counts up over many calls, so only a change from this value ties an
    // empty request to this one.
    int64_t emptyRequestsBefore = 0;
};

// The function's own error: its registered message, or the bare number
// for a code outside the registered table, then what explains it: what the
// plug-in says of the call, or else the file and the system's reason for a
// file error; and the host's refusal of an empty result for insufficient
// memory.
bool userError(const FunctionInfo& info, uint32_t code, const CallContext& context, CallFailure& failure)
{
    // Null for a code the table does not hold.
    const char* message = standinErrorMessage(code);
    failure.exitStatus = 1;
    failure.message = std::string(info.name) + ": " +
                      (message != nullptr ? std::string(message) : "error code " + std::to_string(code));
    const SigplugCallNote* note = lastNote();
    // Appended as it is, so the note brings its own separator. It also displaces the file name and
    // system reason below.
    if (note != nullptr && note->explanation != nullptr && note->explanation[0] != '\0') {
        failure.message += note->explanation;
    } else if (code == ErrorOpeningFile || code == ErrorReadingFile) {
        if (context.fileName != nullptr) {
            failure.message += ' ';
            failure.message += quoteString(context.fileName);
        }
        // A short read is no system error, and leaves errno at 0.
        if (context.systemError != 0) {
            failure.message += ": ";
            failure.message += std::strerror(context.systemError);
        }
    }
    int32_t rows = 0, cols = 0;
    // The count is compared only for this code, and the same call fills in the rows and columns. A
    // refused 0 x 3 result ends in "0 x 3 was asked for".
    if (code == InsufficientMemory && standinEmptyRequests(&rows, &cols) != context.emptyRequestsBefore)
        failure.message += ": the host has no empty arrays, and " + std::to_string(rows) + " x " +
                           std::to_string(cols) + " was asked for";
    return false;
}

// After success: the plug-in's warning, then the values it made NaN or
// infinite, with its hint at why.
void warnAboutResult(const FunctionInfo& info, const std::vector<Value>& arguments, const Value& result,
                     CallWarnings& warnings)
{
    const SigplugCallNote* note = lastNote();
    // A string_view must not be built from a null pointer, so an absent text becomes an empty one.
    const auto text = [](const char* t) { return std::string_view(t != nullptr ? t : ""); };
    if (note != nullptr && !text(note->warning).empty())
        warnings.push_back(std::string(info.name) + ": " + std::string(text(note->warning)));
    const std::string nonFinite =
        nonFiniteWarning(result, arguments, note != nullptr ? text(note->hint) : std::string_view());
    if (!nonFinite.empty())
        warnings.push_back(std::string(info.name) + ": " + nonFinite);
}

// Expands to one const void* parameter per index. For two arguments the entry is called as
// uint32_t(void*, const void*, const void*), the result record coming first. The cast is valid
// only if the function really has that signature.
template <std::size_t... Index>
uint32_t invokeWith(UserFunctionAddress entry, void* result, const void* const* arguments,
                    std::index_sequence<Index...>)
{
    using Entry = uint32_t(SIGPLUG_C_CALL*)(void*, decltype((void)Index, static_cast<const void*>(nullptr))...);
    return reinterpret_cast<Entry>(entry)(result, arguments[Index]...);
}

template <std::size_t Count>
uint32_t invokeArity(UserFunctionAddress entry, void* result, const void* const* arguments)
{
    return invokeWith(entry, result, arguments, std::make_index_sequence<Count>{});
}

// Every user function has the all-pointer signature of its arity.
uint32_t invoke(const FunctionInfo& info, void* result, const void* const* arguments)
{
    // The count is known only at run time but the signature has to be fixed at compile time, hence
    // one case for each arity.
    switch (info.argCount) {
    case 0:
        return invokeArity<0>(info.entry, result, arguments);
    case 1:
        return invokeArity<1>(info.entry, result, arguments);
    case 2:
        return invokeArity<2>(info.entry, result, arguments);
    case 3:
        return invokeArity<3>(info.entry, result, arguments);
    case 4:
        return invokeArity<4>(info.entry, result, arguments);
    case 5:
        return invokeArity<5>(info.entry, result, arguments);
    case 6:
        return invokeArity<6>(info.entry, result, arguments);
    case 7:
        return invokeArity<7>(info.entry, result, arguments);
    case 8:
        return invokeArity<8>(info.entry, result, arguments);
    case 9:
        return invokeArity<9>(info.entry, result, arguments);
    // Reached for ten arguments, as usableRegistration has refused counts that are negative or
    // above MaxUserFunctionArguments. That limit and this switch have to agree, and a larger one
    // needs more cases.
    default:
        return invokeArity<10>(info.entry, result, arguments);
    }
}

bool usableRegistration(const FunctionInfo& info)
{
    // The count is checked first, because it bounds the loop over argKinds below and the arrays in
    // callRegistered.
    if (info.entry == nullptr || info.argCount < 0 || info.argCount > MaxUserFunctionArguments)
        return false;
    // A function can take a file name but cannot return one.
    if (info.resultKind != Scalar && info.resultKind != Array)
        return false;
    for (int32_t k = 0; k < info.argCount; ++k)
        if (info.argKinds[k] != Scalar && info.argKinds[k] != Array && info.argKinds[k] != FileName)
            return false;
    return true;
}

bool kindMatches(int32_t kind, const Value& value)
{
    return (kind == Scalar && value.isScalar()) || (kind == Array && value.isMatrix()) ||
           (kind == FileName && value.isString());
}

// Array results go back to the host on every path, as the host does after
// an error return.
struct ResultArray {
    // Starts zeroed, so that a function which reports success without filling it in is recognised
    // by its null realColumns.
    ComplexArray array{};
    ~ResultArray() { standinReleaseArray(&array); }
};

} // namespace

bool checkArgumentCount(const FunctionInfo& info, std::size_t count, CallFailure& failure)
{
    // Comes before the count, so that callRegistered can rely on both the registration and the
    // number of arguments once this returns true.
    if (!usableRegistration(info))
        return runnerError(std::string(info.name) + " has an unusable registration", failure);
    if (count == static_cast<std::size_t>(info.argCount))
        return true;
    // Reads, for instance, "NAME takes 2 arguments (PARAMETERS), got 3".
    return runnerError(std::string(info.name) + " takes " + std::to_string(info.argCount) +
                           (info.argCount == 1 ? " argument" : " arguments") + " (" + info.parameters +
                           "), got " + std::to_string(count),
                       failure);
}

void useCallNotes(CallNoteSource source) { callNotes = source; }

bool callRegistered(const FunctionInfo& info, const std::vector<Value>& arguments, Value& result,
                    CallFailure& failure, CallWarnings& warnings)
{
    if (!checkArgumentCount(info, arguments.size(), failure))
        return false;
    // records holds pointers into these three arrays. They have a fixed size and live until the
    // function returns, so the addresses stay valid throughout the call. An argument uses the same
    // index k in records and in the one array of its kind.
    std::array<ComplexScalar, MaxUserFunctionArguments> scalars{};
    std::array<ComplexArray, MaxUserFunctionArguments> arrays{};
    std::array<HostString, MaxUserFunctionArguments> strings{};
    std::array<const void*, MaxUserFunctionArguments> records{};
    CallContext context;
    for (int32_t k = 0; k < info.argCount; ++k) {
        const Value& value = arguments[static_cast<std::size_t>(k)];
        // Must precede the conversion, since the function will read the record as its registered
        // kind without being told what it got.
        if (!kindMatches(info.argKinds[k], value))
            return runnerError(std::string(info.name) + " argument " + std::to_string(k + 1) + " must be " +
                                   kindName(info.argKinds[k]) + ", got " + describeKind(value),
                               failure);
        if (value.isScalar()) {
            scalars[k] = {value.scalar().real(), value.scalar().imag()};
            records[k] = &scalars[k];
        } else if (value.isMatrix()) {
            // A copy of the record: the function sees the sheet's storage
            // but cannot change the sheet's record.
            arrays[k] = value.matrix().array();
            records[k] = &arrays[k];
        } else {
            // A reference and not a copy: the pointer from c_str() is kept in strings and in
            // context beyond this block.
            const std::string& text = value.string();
            // The function sees a C string, which would end at the NUL: a name of "a", NUL, "b"
            // would silently open "a".
            if (std::memchr(text.data(), '\0', text.size()) != nullptr)
                return runnerError(std::string(info.name) + " argument " + std::to_string(k + 1) +
                                       ": a file name cannot hold a NUL byte",
                                   failure);
            strings[k] = {text.c_str()};
            records[k] = &strings[k];
            // With several file names, the first is the one an error message quotes.
            if (context.fileName == nullptr)
                context.fileName = text.c_str();
        }
    }

    // Taken after all arguments have passed, right before the call, so that the difference seen in
    // userError comes from the function.
    context.emptyRequestsBefore = standinEmptyRequests(nullptr, nullptr);
    if (info.resultKind == Scalar) {
        ComplexScalar scalar{0.0, 0.0};
        // A successful call does not clear errno, so an older error would otherwise be reported as
        // the reason for this one.
        errno = 0;
        const uint32_t code = invoke(info, &scalar, records.data());
        // Saved at once, before building a message can change it.
        context.systemError = errno;
        if (code != 0)
            return userError(info, code, context, failure);
        // result is assigned only after success; a failed call leaves the caller's value alone.
        result = Complex(scalar.real, scalar.imag);
        warnAboutResult(info, arguments, result, warnings);
        return true;
    }
    // Declared before the call, so that an error return below releases whatever the function had
    // stored in it.
    ResultArray out;
    errno = 0;
    const uint32_t code = invoke(info, &out.array, records.data());
    context.systemError = errno;
    if (code != 0)
        return userError(info, code, context, failure);
    // A code of 0 alone is not enough: an array without storage, or with fewer than one row or
    // column, is refused as the runner's error with status 2.
    if (out.array.realColumns == nullptr || out.array.rows < 1 || out.array.cols < 1)
        return runnerError(std::string(info.name) + " reported success without a result array", failure);
    // The matrix takes the array over without copying its elements here; warnAboutResult then
    // examines it through result.
    result = MatrixPtr(HostMatrix::adopt(out.array));
    warnAboutResult(info, arguments, result, warnings);
    return true;
}
