// system_names.h -- file names between the user and the library. A name is
// UTF-8 text, as the user typed it; on Windows the library takes it in the
// system code page, converted as the library's wide open converts, and a
// host passes a name that is not plain ASCII to the wide open as UTF-16.
// Elsewhere, and on the page, a name is bytes and passes unchanged. The build
// compiles one of system_names_win32.cpp and system_names_posix.cpp.
#ifndef ZEMTOOL_SYSTEM_NAMES_H
#define ZEMTOOL_SYSTEM_NAMES_H

#include <cstdint>
#include <optional>
#include <string>

namespace zemtool {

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

}  // namespace zemtool

#endif
