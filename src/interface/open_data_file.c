/* open_data_file.c -- turning a file name into a data handle. */
#include <string.h>

#include "bounded_copy.h"
#include "companion_merge.h"
#include "data_image.h"
#include "operations.h"
#include "platform.h"
#include "validate_image.h"

/* A name that exists as a path is used unchanged; any other is a file installed
 * in the "3" folder of the printer-driver directory. A path that does not fit
 * the buffer is never cut: the open fails. */
static int ResolveFullPath(const char *name, char *fullPath)
{
    if (PlatformPathExists(name)) {
        return BoundedCopy(fullPath, PLATFORM_MAX_PATH, name);
    }
    if (!PlatformGetDriverDirectory(fullPath)) {
        return 0;
    }
    return BoundedAppend(fullPath, PLATFORM_MAX_PATH, PLATFORM_DATA_SUBFOLDER) &&
           BoundedAppend(fullPath, PLATFORM_MAX_PATH, name);
}

/* Reads the whole file into a new image. The image's loaded length is what
 * the read really delivered, so a file that shrank after its size was taken
 * cannot pass validation with zeros standing in for data. */
static uint8_t *ReadWholeFile(const char *path)
{
    PlatformFile *file = PlatformOpenFileForReading(path);
    if (file == NULL) {
        return NULL;
    }
    uint8_t *image = NULL;
    uint32_t size = PlatformGetFileSize(file);
    if (size != 0) {
        image = AllocateImage(size);
    }
    if (image != NULL) {
        uint32_t bytesRead = 0;
        if (PlatformReadFile(file, image, size, &bytesRead)) {
            SetImageLoadedLength(image, bytesRead);
        } else {
            ReleaseImage(image);
            image = NULL;
        }
    }
    PlatformCloseFile(file);
    return image;
}

ZEM_BOOL ZEM_CALL OpenDataFileA(HZEMDATA *phData, const char *pszName)
{
    if (phData == NULL || pszName == NULL) {
        PlatformSetLastError(ZEM_ERROR_INVALID_PARAMETER);
        return 0;
    }
    *phData = ZEM_INVALID_DATA_HANDLE;

    char fullPath[PLATFORM_MAX_PATH];
    if (!ResolveFullPath(pszName, fullPath)) {
        return 0;
    }
    uint8_t *image = ReadWholeFile(fullPath);
    if (image == NULL) {
        return 0;
    }
    if (!ValidateImage(image)) {
        ReleaseImage(image);
        PlatformSetLastError(ZEM_ERROR_INVALID_HANDLE);
        return 0;
    }
    /* Whether or not the companion merges, the open succeeds: the image is then
     * the merged one or the base image unchanged. */
    if (strstr(fullPath, BASE_FILE_PATTERN) != NULL) {
        MergeCompanion(fullPath, &image);
    }
    *phData = (HZEMDATA)image;
    return 1;
}

ZEM_BOOL ZEM_CALL OpenDataFileW(HZEMDATA *phData, const ZEM_WCHAR *pwszName)
{
    char narrowName[PLATFORM_MAX_PATH];
    if (PlatformWideToNarrow(pwszName, narrowName) == 0) {
        return 0;
    }
    return OpenDataFileA(phData, narrowName);
}
