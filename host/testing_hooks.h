/* Hooks the plug-in exports so that tests can drive its failure paths and see
 * that nothing is left behind, and so that a host program can say more about
 * a call than its code. Each costs one counter update per allocation or
 * file, or a few stores per call, never work per element. */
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

/* The form the spectra's transforms run in from now on: 1 plain, 2 SSE2,
 * 3 AVX2, 4 AVX-512, or 0 for the widest the processor has (the default).
 * Returns 0, and changes nothing, where the build or the processor has not
 * the form. Every form gives the same bits. */
SIGPLUG_EXPORT int32_t sigplugUseFftForm(int32_t form);

/* What the last call of a user function says beyond its code, for the host
 * program to show after the registered message (host/call_note.h). Every
 * call starts with all texts empty and no file; the record stays valid, and
 * holds the last call's note, until the next call. */
typedef struct SigplugCallNote {
    /* After an error code: the words that follow its message, from their
     * separator on, as in ": n = -3; n must be at least 1" or, for a file,
     * " \"x.tmp\": File exists"; "" when the message says all there is. */
    const char* explanation;
    /* After success: what is wrong with the result although the call
     * succeeded ("the filter is unstable: a pole has |z| = 1.17"), or "". */
    const char* warning;
    /* After success: what makes values of the result NaN or infinite, where
     * the function knows ("d = 0 segments"), or "". */
    const char* hint;
    /* The file an error concerns (the call's file name or one derived from
     * it), or null; and the system's reason for it (an errno value), or 0. */
    const char* fileName;
    int32_t systemError;
} SigplugCallNote;

SIGPLUG_EXPORT const SigplugCallNote* sigplugCallNote(void);

#ifdef __cplusplus
}
#endif

#endif
