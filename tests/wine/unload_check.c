/* A host that unloads and reloads its plug-ins: loads sigplug.dll, which
 * registers its functions with the stand-in host, calls a few of them
 * (files, spectra, the filter designer, an error code) and frees the
 * library again, cycle after cycle. What the process holds is counted
 * before and after: the blocks of the C run time's heap and the open
 * handles. A library that unloads cleanly leaves both as they were.
 *
 *   unload_check SIGPLUG.DLL WORK-FOLDER [CYCLES]
 *
 * Exits 0 when nothing grew, 1 with what grew, 2 when a cycle failed.
 * Nothing is printed and nothing allocated between the counts but what the
 * cycles themselves do. */
#include <malloc.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "host/host_interface.h"
#include "standin_host/standin_host.h"

enum { MaxBlocks = 1 << 16, MaxHandles = 1 << 14, HandleValues = 1 << 18, Warmup = 3 };

typedef struct Heap {
    long blocks;
    long long bytes;
    int listed;
    void* at[MaxBlocks];
    size_t size[MaxBlocks];
} Heap;

typedef struct Handles {
    long count;
    HANDLE value[MaxHandles];
} Handles;

static Heap heapBefore, heapAfter;
static Handles handlesBefore, handlesAfter;

/* The C run time's heap, block by block. */
static int countHeap(Heap* heap)
{
    _HEAPINFO entry;
    int status;
    memset(heap, 0, sizeof *heap);
    entry._pentry = NULL;
    while ((status = _heapwalk(&entry)) == _HEAPOK) {
        if (entry._useflag != _USEDENTRY)
            continue;
        if (heap->listed < MaxBlocks) {
            heap->at[heap->listed] = entry._pentry;
            heap->size[heap->listed] = entry._size;
            ++heap->listed;
        }
        ++heap->blocks;
        heap->bytes += (long long)entry._size;
    }
    return status == _HEAPEND;
}

/* Every handle value that names an open handle; the process's handle count
 * is not to be had from every system. */
static void countHandles(Handles* handles)
{
    uintptr_t v;
    handles->count = 0;
    for (v = 4; v < HandleValues; v += 4) {
        DWORD flags;
        if (GetHandleInformation((HANDLE)v, &flags) && handles->count < MaxHandles)
            handles->value[handles->count++] = (HANDLE)v;
    }
}

/* The kind of a handle ("Semaphore", "File", ...), for the report. */
static const char* handleKind(HANDLE h)
{
    typedef LONG(NTAPI * QueryObject)(HANDLE, int, void*, ULONG, ULONG*);
    static union {
        struct {
            USHORT length, capacity;
            WCHAR* text;
        } name;
        char bytes[512];
    } info;
    static char kind[128];
    QueryObject query = (QueryObject)(void (*)(void))GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject");
    ULONG length = 0;
    if (query == NULL || query(h, 2 /* type information */, &info, sizeof info, &length) != 0)
        return "?";
    WideCharToMultiByte(CP_UTF8, 0, info.name.text, info.name.length / 2, kind, sizeof kind - 1, NULL, NULL);
    kind[sizeof kind - 1] = '\0';
    return kind;
}

typedef uint32_t(SIGPLUG_C_CALL* Call1)(void*, const void*);
typedef uint32_t(SIGPLUG_C_CALL* Call2)(void*, const void*, const void*);
typedef uint32_t(SIGPLUG_C_CALL* Call4)(void*, const void*, const void*, const void*, const void*);
typedef uint32_t(SIGPLUG_C_CALL* Call5)(void*, const void*, const void*, const void*, const void*, const void*);
typedef uint32_t(SIGPLUG_C_CALL* Call7)(void*, const void*, const void*, const void*, const void*, const void*,
                                        const void*, const void*);

/* The registered function's code for the arguments; 0xffffffff when it is
 * not registered with that many. */
static uint32_t call(const char* name, void* result, int count, const void* const* a)
{
    const FunctionInfo* f = standinFindFunction(name);
    if (f == NULL || f->argCount != count)
        return 0xffffffffu;
    switch (count) {
    case 1:
        return ((Call1)f->entry)(result, a[0]);
    case 2:
        return ((Call2)f->entry)(result, a[0], a[1]);
    case 4:
        return ((Call4)f->entry)(result, a[0], a[1], a[2], a[3]);
    case 5:
        return ((Call5)f->entry)(result, a[0], a[1], a[2], a[3], a[4]);
    case 7:
        return ((Call7)f->entry)(result, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    default:
        return 0xffffffffu;
    }
}

/* One cycle; a description of what failed, or NULL. */
static const char* cycle(const char* library)
{
    static const ComplexScalar zero = {0, 0}, one = {1, 0}, two = {2, 0}, three = {3, 0}, four = {4, 0},
                               seven = {7, 0}, eight = {8, 0}, points = {64, 0}, low = {0.1, 0}, high = {0.15, 0};
    const char* failure = NULL;
    ComplexArray signal = {0, 0, NULL, NULL}, result = {0, 0, NULL, NULL};
    ComplexScalar scalar = {0, 0};
    HostString file = {"cycle.bin"};
    HMODULE module = LoadLibraryA(library);
    int k;

    if (module == NULL)
        return "LoadLibrary failed";
    if (standinCreateArray(&signal, 256, 1, 0) == 0) {
        FreeLibrary(module);
        return "no host array";
    }
    for (k = 0; k < 256; ++k)
        signal.realColumns[0][k] = (double)(k % 17) - 0.25 * (double)(k % 5);
    {
        const void* window[] = {&one, &eight};
        const void* badWindow[] = {&seven, &eight};
        const void* psd[] = {&signal, &four, &three, &points, &one};
        const void* design[] = {&signal, &two, &zero, &three, &four, &low, &high};
        const void* writeBin[] = {&file, &zero, &signal, &four};
        const void* readBin[] = {&file, &zero, &points, &one, &four};
        const void* fileLen[] = {&file};
        if (call("Window", &result, 2, window) != 0 || result.rows != 8)
            failure = "Window(1, 8) failed";
        else if (call("Window", &result, 2, badWindow) == 0)
            failure = "Window(7, 8) did not fail";
        else if (call("PSD", &result, 5, psd) != 0 || result.rows != 64)
            failure = "PSD failed";
        else if (call("MakeFilter", &result, 7, design) != 0 || result.rows != 256)
            failure = "MakeFilter failed";
        else if (call("WriteBin", &scalar, 4, writeBin) != 0)
            failure = "WriteBin failed";
        else if (call("ReadBin", &result, 5, readBin) != 0 || result.rows != 64)
            failure = "ReadBin failed";
        else if (call("FileLen", &scalar, 1, fileLen) != 0 || scalar.real != 2048)
            failure = "FileLen failed";
    }
    standinReleaseArray(&result);
    standinReleaseArray(&signal);
    standinReset();
    if (!FreeLibrary(module) && failure == NULL)
        failure = "FreeLibrary failed";
    if (failure == NULL && GetModuleHandleA("sigplug.dll") != NULL)
        failure = "the library stays loaded after FreeLibrary";
    return failure;
}

static int inHeap(const Heap* heap, void* at, size_t size)
{
    int k;
    for (k = 0; k < heap->listed; ++k)
        if (heap->at[k] == at && heap->size[k] == size)
            return 1;
    return 0;
}

static int inHandles(const Handles* handles, HANDLE h)
{
    long k;
    for (k = 0; k < handles->count; ++k)
        if (handles->value[k] == h)
            return 1;
    return 0;
}

int main(int argc, char** argv)
{
    char library[MAX_PATH];
    const char* failure = NULL;
    long cycles = argc > 3 ? strtol(argv[3], NULL, 10) : 200;
    long done = 0;
    int k, shown;

    if (argc < 3 || cycles < 1) {
        fprintf(stderr, "usage: unload_check SIGPLUG.DLL WORK-FOLDER [CYCLES]\n");
        return 2;
    }
    if (GetFullPathNameA(argv[1], sizeof library, library, NULL) == 0 || !SetCurrentDirectoryA(argv[2])) {
        fprintf(stderr, "unload_check: cannot find %s or enter %s\n", argv[1], argv[2]);
        return 2;
    }
    /* What the process takes once (the C run time's buffers, the host's
     * store) is taken by the first cycles. */
    fflush(stderr);
    for (k = 0; k < Warmup && failure == NULL; ++k)
        failure = cycle(library);
    if (failure == NULL && !countHeap(&heapBefore))
        failure = "the heap walk failed";
    countHandles(&handlesBefore);
    while (failure == NULL && done < cycles) {
        failure = cycle(library);
        ++done;
    }
    if (failure == NULL && !countHeap(&heapAfter))
        failure = "the heap walk failed";
    countHandles(&handlesAfter);
    if (failure != NULL) {
        fprintf(stderr, "unload_check: cycle %ld: %s\n", done, failure);
        return 2;
    }

    printf("%ld load/unload cycles: heap %ld blocks (%lld bytes) before, %ld (%lld) after; "
           "handles %ld before, %ld after\n",
           cycles, heapBefore.blocks, heapBefore.bytes, heapAfter.blocks, heapAfter.bytes, handlesBefore.count,
           handlesAfter.count);
    if (heapAfter.blocks == heapBefore.blocks && heapAfter.bytes == heapBefore.bytes &&
        handlesAfter.count == handlesBefore.count)
        return 0;
    for (k = 0, shown = 0; k < heapAfter.listed && shown < 10; ++k)
        if (!inHeap(&heapBefore, heapAfter.at[k], heapAfter.size[k])) {
            printf("  new block of %lu bytes\n", (unsigned long)heapAfter.size[k]);
            ++shown;
        }
    for (k = 0, shown = 0; k < handlesAfter.count && shown < 10; ++k)
        if (!inHandles(&handlesBefore, handlesAfter.value[k])) {
            printf("  new handle %p: %s\n", handlesAfter.value[k], handleKind(handlesAfter.value[k]));
            ++shown;
        }
    return 1;
}
