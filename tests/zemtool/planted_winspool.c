/* planted_winspool.c -- a stranger's WINSPOOL.DRV, as a download folder may
 * hold one beside a program: WINSPOOL.DRV is no KnownDLL, so a loader that
 * looks in the program's folder first takes it. Loading it writes the file
 * "planted-winspool-was-loaded" into the current folder. It exports the one
 * function the library and zemtool import from the real one, failing, so
 * that whatever binds to it loads. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    (void)module;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        HANDLE file = CreateFileA("planted-winspool-was-loaded", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI
    GetPrinterDriverDirectoryA(LPSTR server, LPSTR environment, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    (void)server;
    (void)environment;
    (void)level;
    (void)buffer;
    (void)size;
    (void)needed;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}
