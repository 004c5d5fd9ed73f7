// zemtool_run.h -- zemtool's command lines run in-process for the tests (with
// the helper the fuzz targets share), and the file and text helpers around them.
#ifndef ZEMTOOL_RUN_H
#define ZEMTOOL_RUN_H

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "blackbox.h"
#include "tool_run.h"
#include "zemtool.h"

namespace zemtool_test {

using Bytes = std::vector<uint8_t>;

using support::ToolRun;

// `terminal`: standard output taken for a terminal.
inline ToolRun Zemtool(const std::vector<std::string> &arguments, const std::string &input = "", bool terminal = false)
{
    return support::RunInProcess(zemtool::RunZemtool, arguments, input, terminal);
}

inline std::string ReadText(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline Bytes ReadBytes(const std::string &path)
{
    std::string text = ReadText(path);
    return Bytes(text.begin(), text.end());
}

inline std::string AsText(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }
inline Bytes AsBytes(const std::string &text) { return Bytes(text.begin(), text.end()); }

// The start of every message zemtool writes about a file.
inline std::string About(const std::string &path) { return "zemtool: " + path + ": "; }

// An error line of build with the line and column after the file name left
// out: "zemtool: in.json:1:7: field: why" reads "zemtool: in.json: field: why".
inline std::string WithoutPosition(const std::string &err, const std::string &path)
{
    const std::string start = "zemtool: " + path + ":";
    if (err.rfind(start, 0) != 0) {
        return err;
    }
    std::size_t end = err.find(": ", start.size());
    if (end == std::string::npos) {
        return err;
    }
    return "zemtool: " + path + err.substr(end);
}

// The number of times `part` occurs in `text`.
inline std::size_t Count(const std::string &text, const std::string &part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

}  // namespace zemtool_test

#endif
