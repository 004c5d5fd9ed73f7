// page_api.cpp -- the C interface the page's script calls: it hands the core
// the user's files as bytes and asks zemtool's own parts about them, so every
// verdict, merge, record, diff and dump the page shows is the C++'s.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "byte_map.h"
#include "datafile/format.h"
#include "platform/web/file_store.h"
#include "zemtool.h"

namespace {

// The texts of the last call, kept until the next one.
struct Results {
    std::string output;
    std::string errors;
};

Results &LastResults()
{
    static Results results;
    return results;
}

// The names written for zemtool, removed again when the page forgets its files.
std::vector<std::string> &WrittenNames()
{
    static std::vector<std::string> names;
    return names;
}

// zemtool reads files through the C library, the core through the platform's
// file store: both are given the same bytes under the same name.
bool WriteForZemtool(const char *name, const uint8_t *bytes, uint32_t size)
{
    std::FILE *file = std::fopen(name, "wb");
    if (file == nullptr) return false;
    WrittenNames().emplace_back(name);
    bool written = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" {

// Forgets every file given before.
EMSCRIPTEN_KEEPALIVE void zem_page_forget()
{
    zem::platform::web::ForgetFiles();
    for (const std::string &name : WrittenNames()) std::remove(name.c_str());
    WrittenNames().clear();
}

// The most bytes of a file the page needs to keep: what the library reads of
// any file (92,566 bytes) and one more, by which zemtool tells that a file goes
// on past them.
EMSCRIPTEN_KEEPALIVE uint32_t zem_page_bytes_kept() { return zem::format::kMaxDataFileSize + 1; }

// Keeps a file's bytes under its name; 0 when the name or the bytes cannot be kept.
EMSCRIPTEN_KEEPALIVE int zem_page_store(const char *name, const uint8_t *bytes, uint32_t size)
{
    return zem::platform::web::StoreFile(name, bytes, size) && WriteForZemtool(name, bytes, size) ? 1 : 0;
}

// Runs one zemtool command line: `count` arguments, each ended by a zero byte.
// Returns the exit status; zem_page_output and zem_page_errors give the texts.
EMSCRIPTEN_KEEPALIVE int zem_page_zemtool(const char *arguments, uint32_t count)
{
    std::vector<std::string> argv;
    for (uint32_t i = 0; i < count; i++) {
        argv.emplace_back(arguments);
        arguments += argv.back().size() + 1;
    }
    std::istringstream in;
    std::ostringstream out, err;
    int status = zemtool::RunZemtool(argv, in, out, err);
    LastResults() = {out.str(), err.str()};
    return status;
}

// The byte map of a stored file as JSON (byte_map.h); 0 when there is no such file.
EMSCRIPTEN_KEEPALIVE int zem_page_byte_map(const char *name)
{
    std::size_t size = 0;
    const uint8_t *bytes = zem::platform::web::StoredFile(name, &size);
    if (bytes == nullptr) return 0;
    // The map shows what the library reads.
    size = std::min<std::size_t>(size, zem::format::kMaxDataFileSize);
    LastResults() = {zem_page::ByteMapJson(std::vector<uint8_t>(bytes, bytes + size)), ""};
    return 1;
}

// The value of the whole field at `offset` of a stored file, in words; 0 when
// there is no such file or no whole field starts there.
EMSCRIPTEN_KEEPALIVE int zem_page_field_value(const char *name, uint32_t offset)
{
    std::size_t size = 0;
    const uint8_t *bytes = zem::platform::web::StoredFile(name, &size);
    if (bytes == nullptr) return 0;
    std::optional<std::string> value = zem_page::FieldValue(std::vector<uint8_t>(bytes, bytes + size), offset);
    if (!value) return 0;
    LastResults() = {*value, ""};
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char *zem_page_output() { return LastResults().output.c_str(); }

EMSCRIPTEN_KEEPALIVE const char *zem_page_errors() { return LastResults().errors.c_str(); }

}  // extern "C"
