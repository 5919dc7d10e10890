/* The stand-in for the worksheet host's library: the three host operations
 * and the run-time initialiser of host/host_interface.h, plus what a host
 * program needs around them: the registration store it reads, arrays of its
 * own, and refusals on demand for tests. Calls must not overlap. */
#ifndef SIGPLUG_STANDIN_HOST_H
#define SIGPLUG_STANDIN_HOST_H

#include <stdint.h>

#include "host/host_interface.h"

/* As a Windows DLL the stand-in exports just this interface and the host
 * operations: not its static run time, whose unwinder would clash with the
 * plug-in's own. */
#if defined(_WIN32) && defined(SIGPLUG_BUILDING_STANDIN_HOST)
#define STANDIN_EXPORT __declspec(dllexport)
#else
#define STANDIN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

STANDIN_EXPORT int32_t SIGPLUG_C_CALL CreateUserErrorMessageTable(void* instance, int32_t count,
                                                                  const char* const* messages);
STANDIN_EXPORT int32_t SIGPLUG_C_CALL CreateUserFunction(void* instance, const FunctionInfo* info);
STANDIN_EXPORT int32_t SIGPLUG_C_CALL MathcadArrayAllocate(ComplexArray* array, int32_t rows, int32_t cols,
                                                           int32_t allocateReal, int32_t allocateImaginary);

/* Forget every registration and every armed refusal. */
STANDIN_EXPORT void standinReset(void);

/* The registered error table: the message of code k (1-based), or null when
 * no table was registered or k is outside it. */
STANDIN_EXPORT const char* standinErrorMessage(uint32_t code);
STANDIN_EXPORT int32_t standinErrorMessageCount(void);

/* Registered functions in registration order, and lookup by name. */
STANDIN_EXPORT int32_t standinFunctionCount(void);
STANDIN_EXPORT const FunctionInfo* standinFunctionAt(int32_t index);
STANDIN_EXPORT const FunctionInfo* standinFindFunction(const char* name);

/* Refuse registrations: bit 0 refuses the error table, bit k the k-th
 * CreateUserFunction call after the reset (k = 1 .. 31). */
STANDIN_EXPORT void standinRefuseRegistrations(uint32_t mask);

/* The k-th MathcadArrayAllocate from now on is refused (k >= 1); 0 disarms.
 * Results of 0 rows or 0 columns are always refused, and so are results
 * larger than the memory the process can have (host/platform_memory.h). */
STANDIN_EXPORT void standinRefuseArrayAllocationAt(int32_t k);
STANDIN_EXPORT int32_t standinArrayRefusalPending(void);

/* How many result requests the host has refused since the reset because
 * they asked for fewer than 1 row or column, the host having no empty
 * arrays; the shape of the last one in rows and cols (when not null). */
STANDIN_EXPORT int64_t standinEmptyRequests(int32_t* rows, int32_t* cols);

/* From now on the storage of every new array is filled with the byte
 * (0 to 255; anything else leaves it as the allocator gives it), so that a
 * test sees a function that relies on fresh storage being zero. */
STANDIN_EXPORT void standinFillNewArrays(int32_t byte);

/* _CRT_INIT fails for the notifications whose bit is set in the mask
 * (Linux builds: a Windows plug-in brings its own run time). */
STANDIN_EXPORT void standinFailCrtInit(uint32_t notificationMask);
/* Copies up to capacity of the notifications _CRT_INIT has received since
 * the reset, oldest first; returns how many it received. */
STANDIN_EXPORT int32_t standinCrtInitCalls(uint32_t* notifications, int32_t capacity);

/* Arrays of the host's own (worksheet values), never refused on demand.
 * Storage of either kind is given back with standinReleaseArray. */
STANDIN_EXPORT int32_t standinCreateArray(ComplexArray* array, int32_t rows, int32_t cols, int32_t imaginary);
STANDIN_EXPORT void standinReleaseArray(ComplexArray* array);
/* Arrays allocated and not yet released. */
STANDIN_EXPORT int64_t standinLiveArrays(void);

#ifdef __cplusplus
}
#endif

#endif
