// zemtool_fixtures.h -- the data files and folders that tests of several of
// zemtool's commands start from.
#ifndef ZEMTOOL_FIXTURES_H
#define ZEMTOOL_FIXTURES_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "blackbox.h"
#include "zemtool_run.h"

namespace zemtool_test {

// A valid file of two entries.
inline Bytes ValidFile() { return zem::BuildDataFile(zem::MakeDataSet(1, 2, u"words", 2)); }

inline Bytes DataFile(const std::u16string &name, std::size_t entries = 2)
{
    return zem::BuildDataFile(zem::MakeDataSet(1, 2, name, entries));
}

// The JSON of a one-entry file with only its strings given.
inline nlohmann::ordered_json StringsOnly()
{
    using Json = nlohmann::ordered_json;
    Json entry = {{"keyName1", "A4"}, {"keyName2", "A4"}, {"text1", ""},
                  {"text2", ""},      {"extText1", ""},   {"extText2", ""}};
    return {{"setName", "short"}, {"entries", Json::array({entry})}};
}

inline ToolRun BuildToStandardOutput(const nlohmann::ordered_json &json, std::vector<std::string> options = {})
{
    std::vector<std::string> arguments{"build", "-", "-o", "-"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return Zemtool(arguments, json.dump());
}

// The example pair, built from the JSON files under examples/.
class ExampleFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *stem : {"sampad", "samped"}) {
            std::string built = blackbox::InScratch(std::string(stem) + ".zem");
            ToolRun run = Zemtool({"build", std::string("examples/") + stem + ".json", "-o", built});
            ASSERT_EQ(run.status, 0) << run.err;
            built_.push_back(built);
        }
    }
    void TearDown() override
    {
        for (const std::string &path : built_) {
            host::RemoveFile(path);
        }
    }
    std::vector<std::string> built_;
};

// A base file whose companion overrides entries by either key, empty keys
// included.
class CompanionPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        zem::DataFileSpec base = zem::MakeDataSet(1, 2, u"pair", 3, 1);
        base.entries[0].SetWide("keyName1", u"Letter").SetWide("keyName2", u"LTR");
        base.entries[1].SetWide("keyName1", u"A4").SetWide("keyName2", u"A4");
        base.entries[2].SetWide("keyName1", u"Blank").SetWide("keyName2", u"");
        zem::DataFileSpec companion = zem::MakeDataSet(1, 2, u"pair", 2, 5);
        companion.entries[0].SetWide("keyName1", u"A4").SetWide("keyName2", u"A4-R");
        companion.entries[1].SetWide("keyName1", u"Other").SetWide("keyName2", u"");
        base_ = std::make_unique<blackbox::TestFile>(blackbox::InScratch("checkpairad.zem"), zem::BuildDataFile(base));
        companion_ =
            std::make_unique<blackbox::TestFile>(blackbox::InScratch("checkpaired.zem"), zem::BuildDataFile(companion));
    }
    std::unique_ptr<blackbox::TestFile> base_, companion_;
};

// A path from UTF-8 text, exactly, on every system.
inline std::filesystem::path Utf8Path(const std::string &utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A folder of its own for names and their cases, empty at the start of each test.
class NamesFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string In(const std::string &name) const { return folder_ + "/" + name; }
    // Every file of the folder with its bytes.
    std::vector<std::pair<std::string, std::string>> Contents() const
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::filesystem::directory_entry &entry :
             std::filesystem::recursive_directory_iterator(Utf8Path(folder_))) {
            if (!entry.is_regular_file()) {
                continue;
            }
            std::u8string name = entry.path().filename().u8string();
            std::ifstream file(entry.path(), std::ios::binary);
            files.emplace_back(std::string(name.begin(), name.end()),
                               std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string folder_ = blackbox::InScratch("names-and-encodings");
};

}  // namespace zemtool_test

#endif
