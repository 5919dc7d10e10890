/* Hooks the plug-in exports so that tests can drive its failure paths and see
 * that nothing is left behind. Each costs one counter update per allocation
 * or file, never per element. */
#ifndef SIGPLUG_TESTING_HOOKS_H
#define SIGPLUG_TESTING_HOOKS_H

#include <stdint.h>

#include "host/host_interface.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The k-th working allocation from now on fails (k >= 1); 0 disarms. */
SIGPLUG_EXPORT void sigplugFailAllocationAt(int32_t k);
/* Nonzero while an armed failure has not been reached yet. */
SIGPLUG_EXPORT int32_t sigplugAllocationFailurePending(void);
/* Working allocations taken and not yet released. */
SIGPLUG_EXPORT int64_t sigplugLiveAllocations(void);
/* Files (streams and descriptors) opened and not yet closed. */
SIGPLUG_EXPORT int64_t sigplugOpenFiles(void);

#ifdef __cplusplus
}
#endif

#endif
