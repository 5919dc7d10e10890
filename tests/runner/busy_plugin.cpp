// A plug-in of one function that takes its time, for Ctrl-C at the prompt:
// Busy(s) says "busy" on standard error, then works for s seconds without
// a look at signals, as any user function does, and returns s.
#include <chrono>
#include <cstdio>

#include "host/host_interface.h"

namespace {

uint32_t SIGPLUG_C_CALL busy(ComplexScalar* result, const ComplexScalar* seconds)
{
    std::fputs("busy\n", stderr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds->real);
    while (std::chrono::steady_clock::now() < end) {
    }
    result->real = seconds->real;
    return 0;
}

const FunctionInfo busyInfo = {
    "Busy", "s", "works for s seconds", reinterpret_cast<UserFunctionAddress>(&busy), Scalar, 1, {Scalar}};

} // namespace

extern "C" int32_t SIGPLUG_ENTRY_CALL libraryEntryPoint(void* module, uint32_t notification, void*)
{
    if (notification == ProcessAttach)
        CreateUserFunction(module, &busyInfo);
    return 1;
}
