// scratch_folder.cpp -- unique temporary folders.
#include "scratch_folder.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#define ZEM_PROCESS_ID _getpid
#else
#include <unistd.h>
#define ZEM_PROCESS_ID getpid
#endif

namespace support {
namespace fs = std::filesystem;
namespace {

// Process id and a counter, so parallel programs and folders of one program
// never share a name.
std::string UniquePath(const std::string &prefix)
{
    static std::atomic<unsigned> counter{0};
    std::string name = prefix + "-" + std::to_string(ZEM_PROCESS_ID()) + "-" + std::to_string(counter++);
    fs::path path = fs::temp_directory_path() / name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path.string();
}

}  // namespace

TemporaryFolder::TemporaryFolder(const std::string &prefix) : path_(UniquePath(prefix)) {}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TemporaryFolder::Join(const std::string &name) const { return (fs::path(path_) / name).string(); }

const std::string &ProcessFolder(const std::string &prefix)
{
    // Only the process that made it removes it: a forked child that ends
    // through exit (a coverage build's, see forked_child.h) leaves it alone.
    static const int owner = ZEM_PROCESS_ID();
    static const std::string *folder = [&prefix] {
        auto *made = new std::string(UniquePath(prefix));
        std::atexit([] {
            if (ZEM_PROCESS_ID() != owner) {
                return;
            }
            std::error_code ignored;
            fs::remove_all(*folder, ignored);
        });
        return made;
    }();
    return *folder;
}

}  // namespace support
