/* plugin.c -- a plug-in DLL that uses zem and has no DllMain of its own, as a
 * driver's helper may be: the C runtime's start-up then looks for a DllMain
 * among the libraries it is linked with, and must find the runtime's own, not
 * an import of zem.dll's entry point. */
#include "zem.h"

__declspec(dllexport) unsigned long PluginTableSize(void)
{
    ZEM_FUNCTION_TABLE table;
    table.cbSize = sizeof table;
    return ZEM_InitializeA(&table) ? (unsigned long)table.cbSize : 0;
}
