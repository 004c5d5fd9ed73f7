// system_names_posix.cpp -- names to the library natively and on the page:
// the bytes themselves, whose code page is UTF-8.
#include "system_names.h"

namespace zemtool {

LibraryName NameForLibrary(const std::string &name) { return {name, 0}; }

std::string NameFromLibrary(const std::string &narrow) { return narrow; }

std::string SystemCodePageName() { return "UTF-8"; }

std::optional<std::u16string> WideNameForHost(const std::string &) { return std::nullopt; }

}  // namespace zemtool
