// system_names.cpp -- UTF-8 names to the system and back: UTF-16 and the wide
// APIs on Windows, the bytes themselves elsewhere.
#include "system_names.h"

#if defined(_WIN32)
#include "windows_api.h"
#endif

#include "interface/inspection.h"
#include "text_encoding.h"

namespace zemtool {

#if defined(_WIN32)
namespace {

// UTF-8 to the system's UTF-16. Text that is no UTF-8 came from no argument
// (every argument was converted from UTF-16); its bytes are taken one for one
// so that it names no other file.
std::wstring Wide(const std::string &name)
{
    std::optional<std::u16string> units = Utf8ToUtf16(name);
    if (!units) {
        return std::wstring(name.begin(), name.end());
    }
    return std::wstring(units->begin(), units->end());
}

std::string Utf8(const std::wstring &wide) { return Utf16ForDisplay(std::u16string(wide.begin(), wide.end())); }

}  // namespace

std::filesystem::path PathOfName(const std::string &name) { return std::filesystem::path(Wide(name)); }

std::string NameOfPath(const std::filesystem::path &path) { return Utf8(path.wstring()); }

std::FILE *OpenFileByName(const std::string &name, const char *mode)
{
    std::string narrowMode(mode);
    return _wfopen(Wide(name).c_str(), std::wstring(narrowMode.begin(), narrowMode.end()).c_str());
}

LibraryName NameForLibrary(const std::string &name)
{
    LibraryName result;
    if (IsAscii(name)) {
        result.narrow = name;
        return result;
    }
    std::wstring wide = Wide(name);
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

const char *SystemNotes()
{
    return "On Windows, names are taken as typed (the wide command line and file APIs); a name\n"
           "the library cannot take exactly, in the system code page, is refused (error 1113),\n"
           "never mapped to another file. An argument holding * or ? is a pattern, quoted or\n"
           "not, expanded by zemtool in name order; one that matches no file is an error. Text\n"
           "goes to a console as UTF-16 and to a file or a pipe as UTF-8. build reads JSON in\n"
           "UTF-8 and in UTF-16 with a byte order mark (PowerShell 5's >). show and diff load\n"
           "only the zem.dll beside zemtool.exe.\n";
}

std::optional<std::u16string> WideNameForHost(const std::string &name)
{
    if (IsAscii(name)) {
        return std::nullopt;
    }
    std::wstring wide = Wide(name);
    return std::u16string(wide.begin(), wide.end());
}

std::string NameFromLibrary(const std::string &narrow)
{
    if (IsAscii(narrow)) {
        return narrow;
    }
    int units = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    if (units == 0 ||
        MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), wide.data(), units) != units) {
        return narrow;
    }
    return Utf8(wide);
}

std::optional<std::vector<std::string>> ArgumentsAsUtf8(int argc, wchar_t **argv, std::string &why)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; i++) {
        std::wstring wide(argv[i]);
        std::optional<std::string> utf8 = Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
        if (!utf8) {
            why = "argument " + std::to_string(i) + " (" + Utf8(wide) +
                  ") holds a lone surrogate, which no UTF-8 name can hold; zemtool passes no name on but exactly";
            return std::nullopt;
        }
        arguments.push_back(*utf8);
    }
    return arguments;
}
#else
std::filesystem::path PathOfName(const std::string &name) { return std::filesystem::path(name); }

std::string NameOfPath(const std::filesystem::path &path) { return path.string(); }

std::FILE *OpenFileByName(const std::string &name, const char *mode) { return std::fopen(name.c_str(), mode); }

LibraryName NameForLibrary(const std::string &name) { return {name, 0}; }

std::string NameFromLibrary(const std::string &narrow) { return narrow; }

std::string SystemCodePageName() { return "UTF-8"; }

const char *SystemNotes() { return ""; }

std::optional<std::u16string> WideNameForHost(const std::string &) { return std::nullopt; }
#endif

}  // namespace zemtool
