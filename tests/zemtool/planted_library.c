/* planted_library.c -- a stranger's library under the library's file name, as
 * a driver folder or an unpacked archive may hold one: loading it writes the
 * file "planted-library-was-loaded" into the current folder, so that a test
 * sees whether zemtool loaded it. It exports nothing of the library's. */
#if defined(_WIN32)
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    (void)module;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        HANDLE file = CreateFileA("planted-library-was-loaded", GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
    return TRUE;
}
#else
#include <stdio.h>

__attribute__((constructor)) static void Planted(void)
{
    FILE *file = fopen("planted-library-was-loaded", "w");
    if (file != NULL) {
        fclose(file);
    }
}
#endif
