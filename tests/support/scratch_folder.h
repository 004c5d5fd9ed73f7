// scratch_folder.h -- folders of a test's own, removed when they are done with.
#ifndef ZEM_SUPPORT_SCRATCH_FOLDER_H
#define ZEM_SUPPORT_SCRATCH_FOLDER_H

#include <string>

namespace support {

// A new folder under the system's temporary folder, named after `prefix` and
// this process, removed with everything in it when the object goes.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string &prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    const std::string &path() const { return path_; }
    std::string Join(const std::string &name) const;

private:
    std::string path_;
};

// One folder for the whole process, made on first use and removed at its exit
// (never a forked child's). Its name outlives static destruction, so exit
// handlers may still use it.
const std::string &ProcessFolder(const std::string &prefix);

}  // namespace support

#endif
