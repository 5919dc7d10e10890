// Registration needs one address type for every user function, while each
// function is written with its own record types. UserEntry<F>::call has F's
// arity with every record passed as void*, so the host can call it through
// the matching all-pointer type without undefined behaviour; it also starts
// the call's note (host/call_note.h) afresh. functionRow
// checks at compile time that the registered kinds match F's record types.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "host/call_note.h"
#include "host/floating_point_environment.h"
#include "host/host_interface.h"
#include "host/library_locale.h"

template <class Record>
using ErasedRecord = const void*;

template <class Record>
constexpr ValueKind kindOfRecord()
{
    using Plain = std::remove_const_t<Record>;
    static_assert(std::is_same_v<Plain, ComplexScalar> || std::is_same_v<Plain, ComplexArray> ||
                      std::is_same_v<Plain, HostString>,
                  "user functions take host records only");
    if constexpr (std::is_same_v<Plain, ComplexScalar>)
        return Scalar;
    else if constexpr (std::is_same_v<Plain, ComplexArray>)
        return Array;
    else
        return FileName;
}

template <auto Function>
struct UserEntry;

template <class Result, class... Arguments, uint32_t (*Function)(Result*, Arguments*...)>
struct UserEntry<Function> {
    static_assert(sizeof...(Arguments) <= MaxUserFunctionArguments);
    static_assert((std::is_const_v<Arguments> && ...), "arguments are read only");

    static constexpr ValueKind resultKind = kindOfRecord<Result>();
    static constexpr bool argumentKindsAre(std::initializer_list<ValueKind> kinds)
    {
        constexpr ValueKind actual[] = {kindOfRecord<Arguments>()..., Scalar};
        if (kinds.size() != sizeof...(Arguments))
            return false;
        std::size_t k = 0;
        for (ValueKind kind : kinds)
            if (kind != actual[k++])
                return false;
        return true;
    }

    static uint32_t SIGPLUG_C_CALL call(void* result, ErasedRecord<Arguments>... arguments)
    {
        const LibraryFloatingPoint environment;
        const LibraryLocale locale;
        startCallNote();
        return Function(static_cast<Result*>(result), static_cast<Arguments*>(arguments)...);
    }
};

// One registration record; the kinds of the result and the arguments are
// checked against Function's records.
template <auto Function, ValueKind Result, ValueKind... Kinds>
FunctionInfo functionRow(const char* name, const char* parameters, const char* description)
{
    using Entry = UserEntry<Function>;
    static_assert(Entry::resultKind == Result, "registered result kind differs from the record");
    static_assert(Entry::argumentKindsAre({Kinds...}), "registered kinds differ from the records");
    return {name,
            parameters,
            description,
            reinterpret_cast<UserFunctionAddress>(&Entry::call),
            Entry::resultKind,
            static_cast<int32_t>(sizeof...(Kinds)),
            {Kinds...}};
}
