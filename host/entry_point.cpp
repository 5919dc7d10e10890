#include "host/error_code.h"
#include "host/function_table.h"
#include "host/host_interface.h"

// Attach registers the error table, then the functions in table order. A host
// that refuses the table or the first function still gets a loaded library;
// later refusals lose only that function, so their results are not read.
extern "C" int32_t libraryEntryPoint(void* module, uint32_t notification, void* reserved)
{
    if (notification > ThreadDetach)
        return 1;
    if (notification != ProcessAttach)
        return _CRT_INIT(module, notification, reserved) != 0;

    if (_CRT_INIT(module, ProcessAttach, reserved) == 0)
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
