// file_patterns.cpp -- expanding '*' and '?' in file operands, on Windows.
#include "file_patterns.h"

#if defined(_WIN32)
#include "windows_api.h"

#include <algorithm>

#include "system_names.h"
#include "text_encoding.h"
#endif

namespace zemtool {

#if defined(_WIN32)
namespace {

// Where the wildcards may stand: after a "\\?\" or "\\.\" prefix, whose '?'
// and '.' are syntax, not a pattern.
std::size_t PatternStart(const std::string &operand)
{
    return operand.rfind("\\\\?\\", 0) == 0 || operand.rfind("\\\\.\\", 0) == 0 ? 4 : 0;
}

bool IsPattern(const std::string &operand)
{
    return operand.find_first_of("*?", PatternStart(operand)) != std::string::npos;
}

std::wstring Upper(std::wstring text)
{
    if (!text.empty()) {
        CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    }
    return text;
}

// Whether `name` matches `pattern`, both upper-cased: '*' any run, '?' one unit.
bool Matches(const std::wstring &pattern, const std::wstring &name)
{
    std::size_t p = 0, n = 0, star = std::wstring::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            p++;
            n++;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (star != std::wstring::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') {
        p++;
    }
    return p == pattern.size();
}

// The folder's full path in the "\\?\" form, which the system takes as it
// stands, ending in a separator; empty when the system cannot make it.
std::wstring VerbatimFolder(const std::string &folder)
{
    std::wstring name = PathOfName(folder.empty() ? "." : folder).wstring();
    DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return {};
    }
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
    full.resize(length);
    if (full.empty()) {
        return {};
    }
    if (full.back() != L'\\') {
        full += L'\\';
    }
    if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) {
        return full;
    }
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
    }
    return L"\\\\?\\" + full;
}

// The operand that names exactly the file a pattern matched. Windows' path
// rules drop a trailing dot or space from a name, so "dot.zem." as typed
// would open "dot.zem": such a name goes on as the "\\?\" form of its full
// path, which no rule changes. A file named "-" in the current folder goes on
// as ".\-", never the operand that means standard input. nullopt when no
// name can be made (the folder's full path is beyond the system).
std::optional<std::string> OperandForMatch(const std::string &folder, const std::string &name)
{
    if (name.back() == '.' || name.back() == ' ') {
        std::wstring verbatim = VerbatimFolder(folder);
        std::optional<std::string> full =
            verbatim.empty() ? std::nullopt : Utf16ToUtf8(std::u16string(verbatim.begin(), verbatim.end()));
        if (!full) {
            return std::nullopt;
        }
        return *full + name;
    }
    if (folder.empty() && name == "-") {
        return ".\\-";
    }
    return folder + name;
}

// The files in one folder whose names match the pattern. The system's own
// search also matches a file by its short 8.3 name ("*.zem" finds
// "notes.zemx" as NOTES~1.ZEM), so each long name is matched again here.
std::vector<std::string> MatchingFiles(const std::string &folder, const std::string &leaf)
{
    std::optional<std::u16string> units = Utf8ToUtf16(leaf);
    std::wstring pattern = Upper(units ? std::wstring(units->begin(), units->end()) : std::wstring());
    // "*.*" is every name, with or without a dot, as everywhere on Windows.
    if (pattern == L"*.*") {
        pattern = L"*";
    }
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW data;
    HANDLE search =
        FindFirstFileExW(PathOfName(folder + leaf).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !Matches(pattern, Upper(name))) {
                continue;
            }
            // A name that no UTF-8 holds (a lone surrogate) could be passed on
            // only as another name.
            if (!Utf16ToUtf8(std::u16string(name.begin(), name.end()))) {
                continue;
            }
            found.push_back(name);
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    std::sort(found.begin(), found.end(), [](const std::wstring &a, const std::wstring &b) {
        int order = CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE);
        return order == CSTR_LESS_THAN || (order == CSTR_EQUAL && a < b);
    });
    std::vector<std::string> names;
    for (const std::wstring &name : found) {
        std::optional<std::string> operand =
            OperandForMatch(folder, *Utf16ToUtf8(std::u16string(name.begin(), name.end())));
        if (operand) {
            names.push_back(*operand);
        }
    }
    return names;
}

}  // namespace

std::optional<std::vector<std::string>> ExpandFilePatterns(const std::vector<std::string> &operands,
                                                           std::string &unmatched)
{
    std::vector<std::string> expanded;
    for (const std::string &operand : operands) {
        if (!IsPattern(operand)) {
            expanded.push_back(operand);
            continue;
        }
        std::size_t split = operand.find_last_of("\\/:");
        std::string folder = split == std::string::npos ? "" : operand.substr(0, split + 1);
        std::string leaf = operand.substr(folder.size());
        std::vector<std::string> names;
        if (!IsPattern(folder) && !leaf.empty()) {
            names = MatchingFiles(folder, leaf);
        }
        if (names.empty()) {
            unmatched = operand;
            return std::nullopt;
        }
        expanded.insert(expanded.end(), names.begin(), names.end());
    }
    return expanded;
}
#else
std::optional<std::vector<std::string>> ExpandFilePatterns(const std::vector<std::string> &operands, std::string &)
{
    return operands;
}
#endif

}  // namespace zemtool
