// dll_main.cpp -- the DLL entry point, which the loader calls directly: zem.dll
// links no C runtime start-up. The library keeps no per-process or per-thread
// state, so there is nothing to set up or tear down.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    (void)module;
    (void)reason;
    (void)reserved;
    return TRUE;
}
