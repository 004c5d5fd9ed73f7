// new_test.cpp -- zemtool new: a template of every field that builds a valid
// file.
#include "datafile/format.h"
#include "zemtool_fixtures.h"
#include "zemtool_run.h"

namespace {

using namespace zemtool_test;
using Json = nlohmann::ordered_json;

// Chains three runs: the JSON from new goes to build, and the built bytes go to check. One entry
// is asked for without --entries, so that round tests the default, while 3 and 256 go through the
// option. An empty built.err means the template has to build without even a warning, and the
// expected line covers singular and plural.
TEST(ZemtoolNewTest, WritesATemplateOfEveryFieldThatBuildsAValidFile)
{
    for (uint32_t entries : {1u, 3u, 256u}) {
        SCOPED_TRACE(entries);
        std::vector<std::string> arguments{"new"};
        if (entries != 1) {
            arguments.insert(arguments.end(), {"--entries", std::to_string(entries)});
        }
        ToolRun made = Zemtool(arguments);
        ASSERT_EQ(made.status, 0) << made.err;
        Json json = Json::parse(made.out);
        for (const zem::format::Field &field : zem::format::kEntryFields) {
            EXPECT_TRUE(json["entries"][0].contains(std::string(field.name))) << field.name;
        }
        ToolRun built = BuildToStandardOutput(json);
        ASSERT_EQ(built.status, 0) << built.err;
        EXPECT_EQ(built.err, "");
        ToolRun check = Zemtool({"check", "-"}, built.out);
        EXPECT_EQ(check.out, "-: accepted, " + std::to_string(entries) + (entries == 1 ? " entry\n" : " entries\n"));
    }
}

}  // namespace
