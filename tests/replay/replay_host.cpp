// replay_host.cpp -- replays fuzz inputs through the library as a host loads
// it and prints one digest line per input, so that the lines of libzem.so and
// of both zem.dll can be compared: every target must give the same answers.
//     replay_host LIST [--trace]
// LIST holds one input a line, "KIND PATH", KIND being the fuzz target the
// input belongs to:
//   open_query   the bytes as a file, opened by its full path
//   merge        a 4-byte little-endian length, that many bytes of base file,
//                the companion after them; the base opened by its full path
//   wide_open    a UTF-16 name, opened narrow and wide among an installed pair
//                when it is portable (see PortableName), else reported skipped
// Each opened handle goes through every query at every level (and one past
// them) with buffers of 0, required - 1, required and required + 16 bytes, and
// is closed. The digest covers every BOOL, the last error after each failure
// that defines one (a success defines none, nor does the open of an empty
// file), every size and count, whether the open set the handle, and every byte
// of every buffer, the untouched tail too.
// --trace prints each call's results before its input's digest line.
#include "zem_host.h"

#include "crash_report.h"
#include "data_file_builder.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kCanary = 0xCD;
constexpr std::size_t kLargestBuffer = 1u << 20;

// FNV-1a over everything a call answers, and, with --trace, the answers.
class Digest {
public:
    explicit Digest(bool trace) : trace_(trace) {}

    void Add(const void *data, std::size_t size)
    {
        const auto *bytes = static_cast<const uint8_t *>(data);
        for (std::size_t i = 0; i < size; i++) {
            hash_ = (hash_ ^ bytes[i]) * 0x100000001B3u;
        }
    }
    void Add(uint32_t value)
    {
        uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        Add(bytes, sizeof bytes);
    }
    // One call: its BOOL, the last error when it failed and the contract
    // defines one, and what else it gave.
    void Call(const std::string &what, ZEM_BOOL ok, std::initializer_list<uint32_t> values,
              const Bytes *buffer = nullptr, bool errorDefined = true)
    {
        uint32_t error = ok || !errorDefined ? 0 : host::LastError();
        Add(ok ? 1u : 0u);
        Add(error);
        for (uint32_t value : values) {
            Add(value);
        }
        if (buffer != nullptr) {
            Add(buffer->data(), buffer->size());
        }
        if (trace_) {
            std::printf("  %s: %s", what.c_str(), ok ? "TRUE" : "FALSE");
            if (!ok && errorDefined) {
                std::printf(" error %u", error);
            }
            for (uint32_t value : values) {
                std::printf(" %u", value);
            }
            if (buffer != nullptr) {
                Digest bytes(false);
                bytes.Add(buffer->data(), buffer->size());
                std::printf(" bytes %s", bytes.Hex().c_str());
            }
            std::printf("\n");
        }
    }
    std::string Hex() const
    {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

private:
    bool trace_;
    uint64_t hash_ = 0xCBF29CE484222325u;
};

// A handle's value is the library's business; what it shows of the handle is
// whether the open left it alone, set it to the invalid handle or to another.
uint32_t HandleKind(HZEMDATA handle, HZEMDATA before)
{
    if (handle == before) {
        return 0;
    }
    if (handle == ZEM_INVALID_DATA_HANDLE) {
        return 1;
    }
    return handle == nullptr ? 2 : 3;
}

void Query(Digest &digest, const ZEM_FUNCTION_TABLE &table, HZEMDATA handle, bool enumeration, ZEM_DWORD level,
           ZEM_DWORD size)
{
    Bytes buffer(size + 16, kCanary);
    ZEM_DWORD needed = 0xFFFFFFFFu, count = 0xFFFFFFFFu;
    uint8_t *target = size == 0 ? nullptr : buffer.data();
    host::SetLastError(host::kPoisonError);
    std::string what = (enumeration ? "enum " : "info ") + std::to_string(level) + " size " + std::to_string(size);
    if (enumeration) {
        ZEM_BOOL ok = table.pfnEnumEntries(handle, level, target, size, &needed, &count);
        digest.Call(what, ok, {needed, count}, &buffer);
    } else {
        ZEM_BOOL ok = table.pfnGetInfo(handle, level, target, size, &needed);
        digest.Call(what, ok, {needed}, &buffer);
    }
}

void QueryEverything(Digest &digest, const ZEM_FUNCTION_TABLE &table, HZEMDATA handle)
{
    for (bool enumeration : {false, true}) {
        for (ZEM_DWORD level = 0; level <= (enumeration ? 4u : 3u); level++) {
            ZEM_DWORD needed = 0, count = 0;
            if (enumeration) {
                table.pfnEnumEntries(handle, level, nullptr, 0, &needed, &count);
            } else {
                table.pfnGetInfo(handle, level, nullptr, 0, &needed);
            }
            if (needed > kLargestBuffer) {
                needed = kLargestBuffer;
            }
            for (ZEM_DWORD size : {0u, needed ? needed - 1 : 0u, needed, needed + 16}) {
                Query(digest, table, handle, enumeration, level, size);
            }
        }
    }
}

// Opens the name through the table, queries and closes what it opened. The
// open of an empty file fails with no defined last error: the system's calls
// leave what they leave (natively the caller's value, under Wine 0).
void OpenQueryClose(Digest &digest, const ZEM_FUNCTION_TABLE &table, const void *name, const std::string &what,
                    bool emptyFile = false)
{
    HZEMDATA before = reinterpret_cast<HZEMDATA>(static_cast<intptr_t>(0x5A5A5A5A));
    HZEMDATA handle = before;
    host::SetLastError(host::kPoisonError);
    ZEM_BOOL opened = table.pfnOpen(&handle, name);
    digest.Call(what, opened, {HandleKind(handle, before)}, nullptr, !emptyFile);
    if (opened) {
        QueryEverything(digest, table, handle);
        host::SetLastError(host::kPoisonError);
        digest.Call("close", table.pfnClose(handle), {});
    }
}

// A name that means the same on every system: lower-case letters, digits,
// '_', '-' and '.', in components joined by '/', none empty or ending in '.'
// (Windows drops trailing dots and matches names without regard to case, and
// takes more characters as separators or refuses them), and short enough that
// the driver directory's own length, which differs, cannot decide whether the
// path fits.
bool PortableName(const std::u16string &name, std::string &narrow)
{
    constexpr std::size_t kLongestName = 150;
    if (name.empty() || name.size() > kLongestName || name.front() == u'/' || name.back() == u'/') {
        return false;
    }
    narrow.clear();
    for (std::size_t i = 0; i < name.size(); i++) {
        char16_t unit = name[i];
        bool letter = (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') || unit == u'_' ||
                      unit == u'-' || unit == u'.';
        if (unit == u'/') {
            if (name[i - 1] == u'/' || name[i - 1] == u'.') {
                return false;
            }
        } else if (!letter) {
            return false;
        }
        narrow.push_back(static_cast<char>(unit));
    }
    return narrow.back() != '.';
}

Bytes ReadInput(std::string path)
{
#if defined(_WIN32)
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;  // Wine's drive for the Unix root
    }
#endif
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void InstallPair()
{
    Bytes base = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"fuzz", 3, 1));
    Bytes companion = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"fuzz", 2, 2));
    host::WriteFile(host::JoinPath(host::DataFolder(), "ad.zem"), base);
    host::WriteFile(host::JoinPath(host::DataFolder(), "ed.zem"), companion);
}

std::string Replay(const std::string &kind, const Bytes &input, bool trace)
{
    Digest digest(trace);
    const ZEM_FUNCTION_TABLE narrow = host::NarrowTable();
    if (kind == "open_query") {
        std::string path = host::JoinPath(host::ScratchFolder(), "input.zem");
        host::WriteFile(path, input);
        OpenQueryClose(digest, narrow, path.c_str(), "open", input.empty());
    } else if (kind == "merge") {
        if (input.size() < 4) {
            return "skip short";
        }
        std::size_t baseSize =
            input[0] | (input[1] << 8) | (input[2] << 16) | (static_cast<std::size_t>(input[3]) << 24);
        baseSize = std::min(baseSize, input.size() - 4);
        std::string base = host::JoinPath(host::ScratchFolder(), "pairad.zem");
        host::WriteFile(base, Bytes(input.begin() + 4, input.begin() + 4 + static_cast<std::ptrdiff_t>(baseSize)));
        host::WriteFile(host::JoinPath(host::ScratchFolder(), "paired.zem"),
                        Bytes(input.begin() + 4 + static_cast<std::ptrdiff_t>(baseSize), input.end()));
        OpenQueryClose(digest, narrow, base.c_str(), "open", baseSize == 0);
    } else if (kind == "wide_open") {
        std::u16string name;
        for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
            char16_t unit = static_cast<char16_t>(input[i] | (input[i + 1] << 8));
            if (unit == 0) {
                break;
            }
            name.push_back(unit);
        }
        std::string ascii;
        if (!PortableName(name, ascii)) {
            return "skip not portable";
        }
        // Relative names resolve in the scratch folder, which holds no "3".
        host::InScratchFolder here;
        OpenQueryClose(digest, narrow, ascii.c_str(), "open narrow");
        std::vector<ZEM_WCHAR> wide(name.begin(), name.end());
        wide.push_back(0);
        OpenQueryClose(digest, host::WideTable(), wide.data(), "open wide");
    } else {
        throw std::runtime_error("unknown kind " + kind);
    }
    return digest.Hex();
}

std::string BaseName(const std::string &path)
{
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char **argv)
{
    support::ReportCrashes();
    try {
        if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--trace")) {
            std::fprintf(stderr, "usage: replay_host LIST [--trace]\n");
            return 2;
        }
        bool trace = argc == 3;
        host::Prepare();
        InstallPair();
        Bytes listBytes = ReadInput(argv[1]);
        std::istringstream list(std::string(listBytes.begin(), listBytes.end()));
        std::string kind, path;
        while (list >> kind && std::getline(list >> std::ws, path)) {
            if (!path.empty() && path.back() == '\r') {
                path.pop_back();
            }
            if (trace) {
                std::printf("%s/%s\n", kind.c_str(), BaseName(path).c_str());
            }
            std::string digest = Replay(kind, ReadInput(path), trace);
            std::printf("%s/%s %s\n", kind.c_str(), BaseName(path).c_str(), digest.c_str());
        }
        host::CleanUp();
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "replay_host: %s\n", error.what());
        return 1;
    }
}
