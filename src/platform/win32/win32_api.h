// windows.h for this backend, without the macros that would rename members of the seam
// (MessageBox would become MessageBoxA in some files and not in others).
#pragma once

#include <windows.h>

#undef MessageBox
