/* The stand-in for the worksheet host's library: the three host operations
 * and the run-time initialiser of host/host_interface.h, plus what a host
 * program needs around them: the registration store it reads, arrays of its
 * own, and refusals on demand for tests. Calls must not overlap. */
#ifndef SIGPLUG_STANDIN_HOST_H
#define SIGPLUG_STANDIN_HOST_H

#include <stdint.h>

#include "host/host_interface.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Forget every registration and every armed refusal. */
void standinReset(void);

/* The registered error table: the message of code k (1-based), or null when
 * no table was registered or k is outside it. */
const char* standinErrorMessage(uint32_t code);
int32_t standinErrorMessageCount(void);

/* Registered functions in registration order, and lookup by name. */
int32_t standinFunctionCount(void);
const FunctionInfo* standinFunctionAt(int32_t index);
const FunctionInfo* standinFindFunction(const char* name);

/* Refuse registrations: bit 0 refuses the error table, bit k the k-th
 * CreateUserFunction call after the reset (k = 1 .. 31). */
void standinRefuseRegistrations(uint32_t mask);

/* The k-th MathcadArrayAllocate from now on is refused (k >= 1); 0 disarms.
 * Results of 0 rows or 0 columns are always refused, and so are results
 * larger than the memory the process can have (host/platform_memory.h). */
void standinRefuseArrayAllocationAt(int32_t k);
int32_t standinArrayRefusalPending(void);

/* _CRT_INIT fails for the notifications whose bit is set in the mask. */
void standinFailCrtInit(uint32_t notificationMask);
/* Copies up to capacity of the notifications _CRT_INIT has received since
 * the reset, oldest first; returns how many it received. */
int32_t standinCrtInitCalls(uint32_t* notifications, int32_t capacity);

/* Arrays of the host's own (worksheet values), never refused on demand.
 * Storage of either kind is given back with standinReleaseArray. */
int32_t standinCreateArray(ComplexArray* array, int32_t rows, int32_t cols, int32_t imaginary);
void standinReleaseArray(ComplexArray* array);
/* Arrays allocated and not yet released. */
int64_t standinLiveArrays(void);

#ifdef __cplusplus
}
#endif

#endif
