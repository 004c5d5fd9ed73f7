// temporary_file_cleanup.h -- a temporary file that an interruption removes:
// Ctrl-C, SIGTERM or SIGHUP, and on Windows Ctrl-C, Ctrl-Break or the console
// closed, end the program as they would, but never leave the file behind.
#ifndef ZEMTOOL_TEMPORARY_FILE_CLEANUP_H
#define ZEMTOOL_TEMPORARY_FILE_CLEANUP_H

#include <string>

namespace zemtool {

// One at a time. From its construction to Created() and from Hold() to
// Disarm(), an interruption waits; in between it removes the file first
// natively. On Windows, where an open file cannot be removed, it waits until
// Disarm() throughout, and Hold() tells the program to remove the file.
class TemporaryFileCleanup {
public:
    explicit TemporaryFileCleanup(const std::string &path);
    ~TemporaryFileCleanup();
    TemporaryFileCleanup(const TemporaryFileCleanup &) = delete;
    TemporaryFileCleanup &operator=(const TemporaryFileCleanup &) = delete;

    // The file exists now, made by this program.
    void Created();
    // Holds interruptions back while the file is renamed or removed; true when
    // one came before, and the file must then be removed, never renamed.
    bool Hold();
    // The file is gone (renamed or removed): an interruption ends the program
    // as usual again.
    void Disarm();

private:
    bool held_ = true;
};

}  // namespace zemtool

#endif
