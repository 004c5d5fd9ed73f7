// documents_test.cpp -- the documents of zemtool against zemtool itself: every
// command and option its help lists is described in docs/zemtool.md and in the
// manual page.
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "zemtool_run.h"

namespace {

using namespace zemtool_test;

std::string Document(const std::string &name)
{
    std::ifstream file(std::string(ZEM_SOURCE_DIR) + "/docs/" + name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The manual page writes every hyphen of an option as "\-".
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The options a help text names.
std::set<std::string> OptionsIn(const std::string &help)
{
    static const std::regex kOption("(^|[\\s\\[|])(--?[a-zA-Z][a-z-]*)");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), kOption); it != std::sregex_iterator(); ++it) {
        options.insert((*it)[2].str());
    }
    return options;
}

TEST(ZemtoolDocumentsTest, DescribeEveryCommandAndOptionTheHelpNames)
{
    const std::string documents[] = {Document("zemtool.md"), Document("zemtool.1")};
    ASSERT_NE(documents[0], "");
    ASSERT_NE(documents[1], "");
    for (const char *command : {"show", "check", "diff", "dump", "build", "new", "help"}) {
        std::string help = Zemtool({"help", command}).out;
        ASSERT_NE(help, "");
        for (const std::string &document : documents) {
            EXPECT_NE(document.find(std::string("zemtool ") + command), std::string::npos) << command;
            for (const std::string &option : OptionsIn(help)) {
                EXPECT_NE(document.find(option), std::string::npos) << command << " " << option;
            }
        }
    }
    for (const std::string &option : OptionsIn(Zemtool({"help"}).out)) {
        for (const std::string &document : documents) EXPECT_NE(document.find(option), std::string::npos) << option;
    }
    // The exit statuses, with their meanings.
    EXPECT_NE(documents[0].find("| 3 | an input file does not exist or cannot be read"), std::string::npos);
    EXPECT_NE(documents[1].find(".B 3\nan input file does not exist or cannot be read"), std::string::npos);
    // check's status for a companion that will not merge, and diff's own.
    EXPECT_NE(documents[0].find("| 1 | a file refused, a base file's companion that exists but does not merge"),
              std::string::npos);
    EXPECT_NE(documents[1].find(".B 1\na file refused, a base file's companion that exists but does not merge"),
              std::string::npos);
    for (const std::string &document : documents) {
        EXPECT_NE(document.find("0 the same, 1 different, 2 trouble"), std::string::npos);
    }
    EXPECT_NE(Zemtool({"help", "diff"}).out.find("0 the same, 1 different, 2 trouble"), std::string::npos);
    EXPECT_NE(Zemtool({"help", "check"}).out.find("1 a file\nrefused or a companion that exists but does not merge"),
              std::string::npos);
}

}  // namespace
