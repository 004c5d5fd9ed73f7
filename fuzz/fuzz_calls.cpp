// fuzz_calls.cpp -- what a host and the system can do around a data file: the
// input's first four bytes choose the name opened (the file itself, its bare
// name in the data folder, its wide name, a folder, a device, a socket, a FIFO,
// a name of 260 bytes or more, a missing one), the system's failures (a heap
// that runs out; read() calls cut short, failing at once or part-way,
// interrupted, or delivering a few bytes each; no or a too-long driver
// directory) and the arguments a host may get wrong (null table, handle
// pointer, name, count or size pointer, a null buffer with a size, a foreign
// or invalid handle); the rest is the file. The library answers through the
// table and through the inspection steps zemtool runs; every answer is
// checked against the contract, and with the system failing nothing may
// leak or crash.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "interface/inspection.h"
#include "platform/posix/fault_injection.h"

namespace {

namespace faults = zem::fault_injection;
using fuzz::Require;

enum NameKind : uint8_t {
    kThePath,   // the file by its full path, a companion beside it
    kBareName,  // its bare name, found in the data folder
    kWidePath,  // the full path through the wide open
    kAFolder,
    kADevice,
    kASocket,
    kAFifo,
    kLongPath,       // a full path of 250 to 313 bytes, missing
    kLongBareName,   // a bare name of 200 to 263 bytes, missing
    kMissingFolder,  // a full path through a folder that does not exist
    kMissingName,    // a bare name found nowhere
    kEmptyName,
    kSubfolderName,  // "sub/x": a relative path into the data folder
    kNameKinds,
};

// Argument cases, one bit each.
constexpr uint8_t kNullHandlePointer = 1, kNullName = 2, kBadTable = 4, kForeignHandle = 8, kNullSizePointer = 16,
                  kNullCountPointer = 32, kNullBufferWithSize = 64, kInvalidHandles = 128;

struct Place {
    std::string folder = fuzz::Folder();
    std::string dataFolder = folder + "/3";
    std::string base = folder + "/callsad.zem";
    std::string companion = folder + "/callsed.zem";
    std::string socket = folder + "/socket";
    std::string fifo = folder + "/fifo";

    Place()
    {
        std::filesystem::create_directories(dataFolder);
        std::filesystem::create_directories(dataFolder + "/sub");
        Require(mkfifo(fifo.c_str(), 0600) == 0, "a FIFO made");
        int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        Require(socket.size() < sizeof address.sun_path, "a socket path that fits");
        std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
        Require(s >= 0 && bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0, "a socket bound");
        close(s);
    }
};

std::string NameOf(const Place &place, NameKind kind, uint8_t length)
{
    switch (kind) {
    case kThePath:
    case kWidePath: return place.base;
    case kBareName: return "callsad.zem";
    case kAFolder: return place.folder;
    case kADevice: return "/dev/null";
    case kASocket: return place.socket;
    case kAFifo: return place.fifo;
    case kLongPath: return place.folder + "/" + std::string(250 + length % 64 - place.folder.size(), 'a');
    case kLongBareName: return std::string(200 + length % 64, 'b');
    case kMissingFolder: return place.folder + "/nosuch/callsad.zem";
    case kMissingName: return "missingad.zem";
    case kEmptyName: return "";
    case kSubfolderName: return "sub/callsad.zem";
    case kNameKinds: break;
    }
    return "";
}

// What the read() system calls do for this input (bits 3 to 5 of the
// switches): each switch acts on every call of the read loop.
enum ReadFault : uint8_t {
    kReadsWhole,
    kReadsCutShort,        // the file ends after a few bytes
    kReadsCutAfterHeader,  // the file ends after the header and some entries
    kReadsFail,            // the first call fails (EIO)
    kReadsFailPartWay,     // a call fails once some bytes came
    kReadsInterrupted,     // the first calls are interrupted by a signal (EINTR)
    kReadsInPieces,        // each call delivers a few bytes
    kReadsAllAtOnce,       // interrupted, in pieces, then failing part-way
};

// Interruptions and small pieces change nothing the caller sees: the read loop
// makes the call again and gathers the whole request.
bool HarmlessReads(ReadFault fault)
{
    return fault == kReadsWhole || fault == kReadsInterrupted || fault == kReadsInPieces;
}

ReadFault ReadFaultOf(uint8_t switches) { return static_cast<ReadFault>((switches >> 3) & 7); }

// The system's failures for this input; all lifted by Lift.
void Inject(uint8_t switches, uint8_t amount)
{
    if (switches & 7) {
        faults::HeapFailAfter((switches & 7) - 1);
    }
    switch (ReadFaultOf(switches)) {
    case kReadsWhole: break;
    case kReadsCutShort: faults::LimitReadsTo(amount); break;
    case kReadsCutAfterHeader: faults::LimitReadsTo(150 + amount * 4); break;
    case kReadsFail: faults::FailReads(true); break;
    case kReadsFailPartWay: faults::FailReadsAfter(1 + amount * 4); break;
    case kReadsInterrupted: faults::InterruptReads(1 + amount % 8); break;
    case kReadsInPieces: faults::DeliverReadsInPiecesOf(1 + amount % 64); break;
    case kReadsAllAtOnce:
        faults::InterruptReads(1 + amount % 4);
        faults::DeliverReadsInPiecesOf(1 + amount % 16);
        faults::FailReadsAfter(150 + amount * 4);
        break;
    }
    static const std::string tooLong(300, 'd');
    switch (switches >> 6) {
    case 1: unsetenv("ZEM_PRINTER_DRIVER_DIR"); break;
    case 2: setenv("ZEM_PRINTER_DRIVER_DIR", "", 1); break;
    case 3: setenv("ZEM_PRINTER_DRIVER_DIR", tooLong.c_str(), 1); break;
    default: break;
    }
}

void Lift()
{
    faults::HeapFailAfter(-1);
    faults::LimitReadsTo(-1);
    faults::FailReadsAfter(-1);
    faults::InterruptReads(0);
    faults::DeliverReadsInPiecesOf(0);
    setenv("ZEM_PRINTER_DRIVER_DIR", fuzz::Folder().c_str(), 1);
}

const HZEMDATA kUntouched = reinterpret_cast<HZEMDATA>(static_cast<intptr_t>(0x5A5A5A5A));

// The initialisation with a table a host may get wrong.
void Initialize(uint8_t amount)
{
    Require(!ZEM_InitializeA(nullptr) && ZEM_GetLastError() == ZEM_ERROR_INVALID_PARAMETER, "a null table");
    std::vector<uint8_t> memory(ZEM_MAX_TABLE_SIZE + 1, 0xEE);
    auto *table = reinterpret_cast<ZEM_FUNCTION_TABLE *>(memory.data());
    ZEM_DWORD sizes[] = {static_cast<ZEM_DWORD>(sizeof *table - 1 - amount % 4), ZEM_MAX_TABLE_SIZE + 1 + amount,
                         0xFFFFFFFFu};
    for (ZEM_DWORD size : sizes) {
        table->cbSize = size;
        Require(!ZEM_InitializeW(table) && ZEM_GetLastError() == ZEM_ERROR_INVALID_PARAMETER,
                "a table size out of range is refused");
        Require(table->cbSize == size && memory[sizeof size] == 0xEE, "a refused table is untouched");
    }
    table->cbSize = static_cast<ZEM_DWORD>(sizeof *table + amount);
    Require(ZEM_InitializeA(table) && table->cbSize == sizeof *table, "a larger table is filled");
    for (std::size_t i = sizeof *table; i < sizeof *table + amount; i++) {
        Require(memory[i] == 0, "a larger table's extra bytes are cleared");
    }
    Require(memory[sizeof *table + amount] == 0xEE, "nothing written past the table");
}

// Queries and closes on handles that designate no image of this library.
void QueryInvalid(HZEMDATA handle, const char *what)
{
    uint8_t buffer[300];
    ZEM_DWORD needed = 7, count = 7;
    std::memset(buffer, 0xCD, sizeof buffer);
    Require(!fuzz::NarrowTable().pfnGetInfo(handle, 1, buffer, sizeof buffer, &needed) &&
                ZEM_GetLastError() == ZEM_ERROR_INVALID_HANDLE,
            what);
    Require(!fuzz::NarrowTable().pfnEnumEntries(handle, 3, buffer, sizeof buffer, &needed, &count) &&
                ZEM_GetLastError() == ZEM_ERROR_INVALID_HANDLE,
            what);
    Require(needed == 7 && count == 7 && buffer[0] == 0xCD, "nothing written for an invalid handle");
    Require(!fuzz::NarrowTable().pfnClose(handle) && ZEM_GetLastError() == ZEM_ERROR_INVALID_HANDLE, what);
}

// The query arguments a host may get wrong, on an open handle.
void QueryArguments(HZEMDATA handle, uint8_t cases)
{
    const ZEM_FUNCTION_TABLE &table = fuzz::NarrowTable();
    ZEM_DWORD needed = 7, count = 7;
    if (cases & kNullCountPointer) {
        Require(!table.pfnEnumEntries(handle, 1, nullptr, 0, &needed, nullptr) &&
                    ZEM_GetLastError() == ZEM_ERROR_INVALID_PARAMETER && needed == 7,
                "a null count pointer is refused before anything is written");
    }
    std::vector<uint8_t> buffer(259 * 256);
    if (cases & kNullSizePointer) {
        Require(table.pfnGetInfo(handle, 2, buffer.data(), 70, nullptr), "a null size pointer is allowed");
        Require(table.pfnEnumEntries(handle, 3, buffer.data(), static_cast<ZEM_DWORD>(buffer.size()), nullptr, &count),
                "a null size pointer is allowed");
    }
    if (cases & kNullBufferWithSize) {
        Require(!table.pfnGetInfo(handle, 1, nullptr, 4096, &needed) &&
                    ZEM_GetLastError() == ZEM_ERROR_INVALID_PARAMETER && needed == 118,
                "a null buffer with a size is refused, its size reported");
        Require(!table.pfnEnumEntries(handle, 2, nullptr, 0xFFFFFFFFu, &needed, &count) &&
                    ZEM_GetLastError() == ZEM_ERROR_INVALID_PARAMETER && needed == 154 * count,
                "a null buffer with a size is refused, its size and count reported");
    }
    if (cases & kForeignHandle) {
        // A byte-for-byte copy of the image with its prefix, elsewhere.
        std::span<const uint8_t> image = zem::ImageBytes(reinterpret_cast<const uint8_t *>(handle));
        std::vector<uint8_t> copy(image.size() + 16);
        std::memcpy(copy.data(), image.data() - 8, image.size() + 8);
        QueryInvalid(reinterpret_cast<HZEMDATA>(copy.data() + 8), "a copy of an image is refused");
    }
}

std::vector<ZEM_WCHAR> Wide(const std::string &name)
{
    std::vector<ZEM_WCHAR> wide(name.begin(), name.end());
    wide.push_back(0);
    return wide;
}

// The steps zemtool shows a name and a file by.
void Inspect(const std::string &name, const uint8_t *data, std::size_t size, bool opened, bool faultless)
{
    zem::NameResolution resolution = zem::ResolveName(name.c_str());
    Require(std::strlen(resolution.path) < zem::kInspectedPathSize, "a resolved path is terminated");
    zem::BytesInspection bytes = zem::InspectBytes({data, size});
    if (bytes.image.get() != nullptr) {
        zem::CompanionInspection companion = zem::InspectCompanion(resolution.path, bytes.image.get());
        (void)companion;
        for (const char *field : {"entryCount", "totalSize", "noSuchField"}) {
            (void)zem::HeaderNumber(zem::ImageBytes(bytes.image.get()).data(), field);
        }
    }
    zem::NameResolution again{};
    zem::OwnedImage image = zem::OpenInspectedImage(name.c_str(), again);
    if (faultless) {
        Require((image.get() != nullptr) == opened, "the inspected open agrees with the open");
        Require(image.get() != nullptr || again.failure.failed, "a failed inspected open says so");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Place place;
    if (size < 4) {
        return 0;
    }
    const auto kind = static_cast<NameKind>(data[0] % kNameKinds);
    const uint8_t switches = data[1], cases = data[2], amount = data[3];
    data += 4;
    size -= 4;
    fuzz::WriteFile(place.base, data, size);
    fuzz::WriteFile(place.companion, data, size);
    fuzz::WriteFile(place.dataFolder + "/callsad.zem", data, size);
    fuzz::WriteFile(place.dataFolder + "/sub/callsad.zem", data, size);
    const std::string name = NameOf(place, kind, amount);
    // Without a failure the inspected open must agree with the open.
    const bool faultless = (switches & ~0x38) == 0 && HarmlessReads(ReadFaultOf(switches));

    if (cases & kBadTable) {
        Initialize(amount);
    }
    if (cases & kInvalidHandles) {
        QueryInvalid(nullptr, "a null handle is refused");
        QueryInvalid(ZEM_INVALID_DATA_HANDLE, "the invalid handle is refused");
    }

    Inject(switches, amount);
    const ZEM_FUNCTION_TABLE &table = kind == kWidePath ? fuzz::WideTable() : fuzz::NarrowTable();
    std::vector<ZEM_WCHAR> wide = Wide(name);
    const void *argument = kind == kWidePath ? static_cast<const void *>(wide.data()) : name.c_str();
    HZEMDATA handle = kUntouched;
    ZEM_SetLastError(0);
    if (cases & (kNullHandlePointer | kNullName)) {
        Require(
            !table.pfnOpen((cases & kNullHandlePointer) ? nullptr : &handle, (cases & kNullName) ? nullptr : argument),
            "an open with a null argument fails");
        Require(ZEM_GetLastError() == ZEM_ERROR_INVALID_PARAMETER && handle == kUntouched,
                "a null argument is refused with 87, the handle untouched");
    }
    bool opened = table.pfnOpen(&handle, argument);
    Require(opened ? handle != ZEM_INVALID_DATA_HANDLE && handle != nullptr : handle == ZEM_INVALID_DATA_HANDLE,
            "the handle says whether the open succeeded");
    if (opened) {
        QueryArguments(handle, cases);
        fuzz::QueryEverything(handle);
        Require(table.pfnClose(handle), "an open handle closes");
    }
    Inspect(name, data, size, opened, faultless);
    Lift();
    return 0;
}
