// system_names.h -- file names between zemtool and the system. Inside zemtool
// a name is UTF-8 text, as the user typed it; on Windows it reaches the system
// as UTF-16 through the wide file APIs, so every name that exists on disk is
// read and written exactly, whatever the code page. Natively a name is bytes
// and passes unchanged.
#ifndef ZEMTOOL_SYSTEM_NAMES_H
#define ZEMTOOL_SYSTEM_NAMES_H

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zemtool {

// The path a name stands for, and a path's name again.
std::filesystem::path PathOfName(const std::string &name);
std::string NameOfPath(const std::filesystem::path &path);

// std::fopen by name (_wfopen on Windows).
std::FILE *OpenFileByName(const std::string &name, const char *mode);

// A name as the library takes it, in the system code page, made by the
// library's own conversion (the one its wide open runs); on Windows a name
// that code page cannot hold exactly has none, and `refusal` holds the code
// the library's wide open fails with (1113).
struct LibraryName {
    std::optional<std::string> narrow;
    uint32_t refusal = 0;
};
LibraryName NameForLibrary(const std::string &name);

// The system code page names are converted to, in words ("code page 1252";
// natively "UTF-8").
std::string SystemCodePageName();

// A path the library made (in the system code page) as a name again.
std::string NameFromLibrary(const std::string &narrow);

// The UTF-16 name a host passes to the library's wide open: on Windows for a
// name that is not plain ASCII; nullopt where the narrow open takes the name
// as it is (natively always).
std::optional<std::u16string> WideNameForHost(const std::string &name);

// What zemtool does on this system with names, wildcards, consoles and
// encodings, as a paragraph of the general help; "" natively, where it does
// what every POSIX program does.
const char *SystemNotes();

// The command line's arguments as UTF-8: on Windows the wide command line, so
// that no argument passes through the code page's best-fit copy. nullopt with
// `why` set for an argument no UTF-8 holds (an unpaired surrogate).
#if defined(_WIN32)
std::optional<std::vector<std::string>> ArgumentsAsUtf8(int argc, wchar_t **argv, std::string &why);
#endif

}  // namespace zemtool

#endif
