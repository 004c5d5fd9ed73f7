/* system_error_codes.h -- the Windows system error codes the POSIX stand-ins
 * report, so a native host sees the numbers zem.dll's host would see. */
#ifndef ZEM_SYSTEM_ERROR_CODES_H
#define ZEM_SYSTEM_ERROR_CODES_H

#define ERROR_FILE_NOT_FOUND         2u
#define ERROR_PATH_NOT_FOUND         3u
#define ERROR_ACCESS_DENIED          5u
#define ERROR_NOT_ENOUGH_MEMORY      8u
#define ERROR_READ_FAULT            30u
#define ERROR_INVALID_PARAMETER     87u
#define ERROR_INSUFFICIENT_BUFFER  122u
#define ERROR_ENVVAR_NOT_FOUND     203u
#define ERROR_FILENAME_EXCED_RANGE 206u

#endif
