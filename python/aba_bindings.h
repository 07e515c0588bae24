// tarvind.AbaFramework and the task functions' overloads for it
// (aba_bindings.cpp); registered after the module's own functions, which
// they overload.
#pragma once

#include <pybind11/pybind11.h>

void register_aba(pybind11::module_& m);
