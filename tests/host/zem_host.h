// zem_host.h -- what the black-box tests need of a host: the library loaded the
// way a real host loads it, the thread's last error, and places to put files.
// The same test sources run against zem.dll under Wine and libzem.so natively.
#ifndef ZEM_TEST_HOST_H
#define ZEM_TEST_HOST_H

#include <cstdint>
#include <string>
#include <vector>

#include "zem.h"

namespace host {

// The library's two initialisation exports, found by name after loading it.
struct Library {
    ZEM_PFN_INITIALIZE initializeA = nullptr;
    ZEM_PFN_INITIALIZE initializeW = nullptr;
};
const Library &Zem();

// A table filled by ZEM_InitializeA or ZEM_InitializeW.
ZEM_FUNCTION_TABLE NarrowTable();
ZEM_FUNCTION_TABLE WideTable();

// The calling thread's last error, as the library sees it.
uint32_t LastError();
void SetLastError(uint32_t code);

// What a test puts in the last error before a call, to see whether it changed.
constexpr uint32_t kPoisonError = 0xDEADBEEFu;

// The folder bare names are looked up in (the driver directory's "3" folder),
// and a scratch folder of this run; both end without a separator.
const std::string &DataFolder();
const std::string &ScratchFolder();
std::string JoinPath(const std::string &folder, const std::string &name);
char Separator();

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes);
void RemoveFile(const std::string &path);
void MakeFolder(const std::string &path);
// Removes a folder and all it holds, however deep: on Windows through the
// "\\?\" form of its full path, which the 260-character limit does not stop.
void RemoveTree(const std::string &path);

// Runs from ScratchFolder() while alive, so relative names resolve there.
class InScratchFolder {
public:
    InScratchFolder();
    ~InScratchFolder();
    InScratchFolder(const InScratchFolder &) = delete;
    InScratchFolder &operator=(const InScratchFolder &) = delete;

private:
    std::string previous_;
};

// Loads the library and prepares the folders; called once by the test main.
void Prepare();
void CleanUp();

// Codes the system sets when a file cannot be opened, which the open passes on.
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;

}  // namespace host

#endif
