/* The boundary between the plug-in and its worksheet host: the value records
 * that cross it, the registration record of a user function, and the host
 * operations the plug-in calls. C-compatible, so that any host (the real one,
 * the stand-in, a ctypes binding) can read it. */
#ifndef SIGPLUG_HOST_INTERFACE_H
#define SIGPLUG_HOST_INTERFACE_H

#include <stdint.h>

/* Calling conventions, stated once. The loader calls a library's entry point,
 * and the entry point the run time's initialiser, with the standard
 * convention of the platform's DLL entries; user functions and the host
 * operations use the C convention. Both are the only convention on x86-64. */
#if defined(_WIN32) && defined(__i386__)
#define SIGPLUG_ENTRY_CALL __stdcall
#define SIGPLUG_C_CALL __cdecl
#else
#define SIGPLUG_ENTRY_CALL
#define SIGPLUG_C_CALL
#endif

/* What the plug-in exports, as a Windows DLL and as a shared object alike:
 * its entry point and the testing hooks (host/testing_hooks.h), nothing
 * else; the shared object keeps everything else inside (plugin/exports.map). */
#if defined(_WIN32) && defined(SIGPLUG_BUILDING_PLUGIN)
#define SIGPLUG_EXPORT __declspec(dllexport)
#elif defined(SIGPLUG_BUILDING_PLUGIN)
#define SIGPLUG_EXPORT __attribute__((visibility("default")))
#else
#define SIGPLUG_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A number: arguments are read through real; a scalar result gets only its
 * real part written. */
typedef struct ComplexScalar {
    double real;
    double imag;
} ComplexScalar;

/* A matrix stored by columns: element (r, c) is realColumns[c][r]. A null
 * imagColumns makes the array real; a non-null one makes it complex even when
 * every imaginary element is zero. */
typedef struct ComplexArray {
    int32_t rows;
    int32_t cols;
    double** realColumns;
    double** imagColumns;
} ComplexArray;

/* A file-name argument: a NUL-terminated 8-bit path, used unchanged. */
typedef struct HostString {
    const char* text;
} HostString;

/* Kinds of result and argument records. */
typedef enum ValueKind {
    Scalar = 1,   /* ComplexScalar */
    Array = 2,    /* ComplexArray */
    FileName = 13 /* HostString */
} ValueKind;

/* Any user function's address. The host calls it as
 * uint32_t entry(result, argument 1, ..., argument argCount), every
 * parameter a pointer to its record; 0 is success, else an error code. */
typedef void(SIGPLUG_C_CALL* UserFunctionAddress)(void);

enum { MaxUserFunctionArguments = 10 };

/* One registered user function; the host keeps the pointer. */
typedef struct FunctionInfo {
    const char* name;
    const char* parameters;
    const char* description;
    UserFunctionAddress entry;
    int32_t resultKind;
    int32_t argCount;
    int32_t argKinds[MaxUserFunctionArguments]; /* slots past argCount hold 0 */
} FunctionInfo;

/* Host operations; each returns nonzero on success. */
int32_t SIGPLUG_C_CALL CreateUserErrorMessageTable(void* instance, int32_t count, const char* const* messages);
int32_t SIGPLUG_C_CALL CreateUserFunction(void* instance, const FunctionInfo* info);
int32_t SIGPLUG_C_CALL MathcadArrayAllocate(ComplexArray* array, int32_t rows, int32_t cols, int32_t allocateReal,
                                            int32_t allocateImaginary);

/* The C run-time initialiser that the library entry point forwards every
 * notification to (the name is the run time's own). The stand-in host
 * provides it; a Windows build uses its run time's DLL start-up in its place
 * (plugin/entry_point.cpp). */
int32_t SIGPLUG_ENTRY_CALL _CRT_INIT(void* instance, uint32_t notification, void* reserved);

/* Library entry notifications. */
enum {
    ProcessDetach = 0,
    ProcessAttach = 1,
    ThreadAttach = 2,
    ThreadDetach = 3
};

/* The plug-in's entry point, called by the loader with the notifications
 * above; returns a truth value. */
SIGPLUG_EXPORT int32_t SIGPLUG_ENTRY_CALL libraryEntryPoint(void* module, uint32_t notification, void* reserved);

#ifdef __cplusplus
}
#endif

#endif
