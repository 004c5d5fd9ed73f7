/* cookie_probe.c -- loads the zem.dll it is given as a host does and reads,
 * in the loaded image, the stack protector's cookie that the load
 * configuration points at: the loader must have replaced the default value
 * the file holds with one of its own, or every protected frame of the DLL
 * would be checked against a constant an attacker knows. Prints the verdict;
 * exits 0 only when the cookie was replaced. The offsets are the PE format's
 * (IMAGE_LOAD_CONFIG_DIRECTORY32 and 64). */
#include <windows.h>
#include <stdio.h>

int main(int argc, char **argv)
{
#if defined(_WIN64)
    const ULONGLONG defaultCookie = 0x00002B992DDFA232ull;
    const DWORD cookieField = 0x58;
    typedef ULONGLONG Cookie;
#else
    const DWORD defaultCookie = 0xBB40E64Eu;
    const DWORD cookieField = 0x3C;
    typedef DWORD Cookie;
#endif
    if (argc != 2) {
        fprintf(stderr, "usage: cookie_probe ZEM.DLL\n");
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    if (module == NULL) {
        printf("%s cannot be loaded (error %lu)\n", argv[1], (unsigned long)GetLastError());
        return 1;
    }
    const BYTE *base = (const BYTE *)module;
    const IMAGE_NT_HEADERS *headers = (const IMAGE_NT_HEADERS *)(base + ((const IMAGE_DOS_HEADER *)base)->e_lfanew);
    DWORD config = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG].VirtualAddress;
    if (config == 0) {
        printf("no load configuration\n");
        return 1;
    }
    const Cookie *cookie = *(const Cookie *const *)(base + config + cookieField);
    if (cookie == NULL) {
        printf("no stack cookie\n");
        return 1;
    }
    if (*cookie == defaultCookie) {
        printf("the stack cookie still holds the default value\n");
        return 1;
    }
    printf("the loader replaced the stack cookie\n");
    return 0;
}
