#include "host/error_code.h"
#include "host/host_interface.h"
#include "plugin/function_table.h"

namespace {

#if defined(__MINGW32__)
// mingw's _CRT_INIT runs the C initialisers only. Its DLL start-up also
// applies the pseudo-relocations, runs the C++ constructors (the function
// table among them) and, on detach, the exit list; it then calls DllMain,
// the run time's default, which agrees. So the start-up is the initialiser.
extern "C" int SIGPLUG_ENTRY_CALL DllMainCRTStartup(void* module, unsigned long notification, void* reserved);

int32_t initialiseRunTime(void* module, uint32_t notification, void* reserved)
{
    return DllMainCRTStartup(module, notification, reserved);
}
#else
int32_t initialiseRunTime(void* module, uint32_t notification, void* reserved)
{
    return _CRT_INIT(module, notification, reserved);
}
#endif

} // namespace

// Attach registers the error table, then the functions in table order. A host
// that refuses the table or the first function still gets a loaded library;
// later refusals lose only that function, so their results are not read.
extern "C" int32_t SIGPLUG_ENTRY_CALL libraryEntryPoint(void* module, uint32_t notification, void* reserved)
{
    if (notification > ThreadDetach)
        return 1;
    if (notification != ProcessAttach)
        return initialiseRunTime(module, notification, reserved) != 0;

    if (initialiseRunTime(module, ProcessAttach, reserved) == 0)
        return 0;
    if (CreateUserErrorMessageTable(module, errorMessageCount, errorMessages) == 0)
        return 1;
    const auto functions = functionTable();
    if (functions.empty() || CreateUserFunction(module, &functions[0]) == 0)
        return 1;
    for (const FunctionInfo& info : functions.subspan(1))
        CreateUserFunction(module, &info);
    return 1;
}
