#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

// Whether a Windows test runs under Wine, whose own parts differ from Windows in a few
// places the tests name. Wine's ntdll has a function that Windows' lacks.
inline bool RunningUnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}
