// system_names_win32.cpp -- names to the library on Windows: the system code
// page, converted by the library's own conversion, and UTF-16 for its wide
// open.
#include "system_names.h"

#include <string>

#include "interface/inspection.h"
#include "text_encoding.h"

#include <windows.h>

namespace zemtool {

// Carries file names between zemtool's strings and the narrow and wide forms the library takes.
// ASCII names skip conversion in both directions; others pass through UTF-16, narrowed by the
// library one way and widened by Windows from the active code page the other. A name the library
// cannot narrow comes back with `narrow` left unset and the failure code in `refusal`.
LibraryName NameForLibrary(const std::string &name)
{
    LibraryName result;
    if (IsAscii(name)) {
        result.narrow = name;
        return result;
    }
    std::u16string units = NameInUtf16(name);
    std::wstring wide(units.begin(), units.end());
    char narrow[zem::kInspectedPathSize];
    zem::OpenFailure failure;
    if (zem::NarrowNameOf(wide.c_str(), narrow, failure)) {
        result.narrow = narrow;
    } else {
        result.refusal = failure.code;
    }
    return result;
}

std::string SystemCodePageName() { return "code page " + std::to_string(GetACP()); }

std::optional<std::u16string> WideNameForHost(const std::string &name)
{
    if (IsAscii(name)) {
        return std::nullopt;
    }
    return NameInUtf16(name);
}

std::string NameFromLibrary(const std::string &narrow)
{
    if (IsAscii(narrow)) {
        return narrow;
    }
    // This first call only counts the units needed; the second fills them. An empty string never
    // gets here, since it counts as ASCII.
    int units = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    if (units == 0 ||
        MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), wide.data(), units) != units) {
        return narrow;
    }
    return Utf16ForDisplay(std::u16string(wide.begin(), wide.end()));
}

}  // namespace zemtool
