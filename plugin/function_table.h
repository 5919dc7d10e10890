// The registration records of the user functions, in registration order.
#pragma once

#include <span>

#include "host/host_interface.h"

std::span<const FunctionInfo> functionTable();
