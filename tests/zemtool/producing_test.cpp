// producing_test.cpp -- zemtool for the people who make data files: warnings
// for strings no host sees whole, defaults for left-out numbers, new's template,
// the byte encodings of narrow strings, dump's byte view of damaged files, and
// how build replaces a file that is there.
#include <filesystem>
#include <functional>

#include "datafile/format.h"
#include "format_facts.h"
#include "zemtool_run.h"

namespace {

using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The JSON of a one-entry file with only its strings given.
Json StringsOnly()
{
    // No number, magic, version or entryCount is given here, so a build from this JSON rests on
    // the defaults that the first test below pins down. Several tests overwrite single members
    // before they build.
    Json entry = {{"keyName1", "A4"}, {"keyName2", "A4"}, {"text1", ""},
                  {"text2", ""},      {"extText1", ""},   {"extText2", ""}};
    // Json::array makes the single entry an array explicitly; plain braces around one value can be
    // taken as a copy of that value instead.
    return {{"setName", "short"}, {"entries", Json::array({entry})}};
}

// Checks nothing itself: callers look at status, out and err, because some of them expect a
// refusal. The options land after the fixed arguments.
ToolRun BuildToStandardOutput(const Json &json, std::vector<std::string> options = {})
{
    std::vector<std::string> arguments{"build", "-", "-o", "-"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return Zemtool(arguments, json.dump());
}

// Compares the whole file and not single fields. The expected bytes come from a spec with only the
// non-empty strings set, so a left-out member that build fills with anything but the spec's
// default breaks the equality.
TEST(ZemtoolProduceTest, LeftOutNumbersAreZeroAndTheMagicAndVersionValid)
{
    ToolRun run = BuildToStandardOutput(StringsOnly());
    ASSERT_EQ(run.status, 0) << run.err;
    zem::DataFileSpec expected;
    expected.header.SetWide("setName", u"short");
    zem::EntrySpec entry;
    entry.SetWide("keyName1", u"A4").SetWide("keyName2", u"A4");
    expected.entries.push_back(entry);
    EXPECT_EQ(AsBytes(run.out), zem::BuildDataFile(expected));
    EXPECT_EQ(Zemtool({"check", "-"}, run.out).status, 0);
}

struct CutCase {
    const char *name;
    // Edits the JSON of StringsOnly in place before the build.
    std::function<void(Json &)> change;
    // Holds only the text between "warning: " and the newline; the test adds both.
    std::string warning;  // empty: none
};

// GoogleTest finds this overload by the argument's type and prints the case by name in its
// messages; without it the struct would appear as raw bytes.
void PrintTo(const CutCase &c, std::ostream *os) { *os << c.name; }

// A field is full when no unit is left for the terminator: 31 units in a key of 32 leave one and
// give no warning, 32 leave none and hosts see 31. text2 holds 16 units, so there the limit is 15.
const CutCase kCutCases[] = {
    {"KeyOf32", [](Json &j) { j["entries"][0]["keyName1"] = std::string(32, 'k'); },
     "entries[0].keyName1: 32 UTF-16 units fill the field, so every host sees only the first 31"},
    {"KeyOf31", [](Json &j) { j["entries"][0]["keyName2"] = std::string(31, 'k'); }, ""},
    {"TextOf16", [](Json &j) { j["entries"][0]["text2"] = std::string(16, 't'); },
     "entries[0].text2: 16 UTF-16 units fill the field, so every host sees only the first 15"},
    {"SetNameOf32", [](Json &j) { j["setName"] = std::string(32, 's'); },
     "setName: 32 UTF-16 units fill the field, so every host sees only the first 31"},
    {"NarrowOf16Bytes",
     [](Json &j) {
         // Narrow fields are measured in encoded bytes, not characters: 14 n's and one accented
         // letter are 15 characters, but the letter takes two bytes in UTF-8, and 14 + 2 = 16
         // fills the field. The encoding must be named, since build refuses non-ASCII text without
         // one.
         j["narrowEncoding"] = "utf-8";
         j["entries"][0]["extText1"] = std::string(14, 'n') + "\u00e9";
     },
     "entries[0].extText1: 16 bytes fill the field, so every host sees only the first 15"},
};

class ZemtoolCutWarningTest : public ::testing::TestWithParam<CutCase> {};

// A full string is no error, so the status must stay 0. Standard error is compared as a whole, so
// a second warning, or one in the 31-unit case, fails the test too.
TEST_P(ZemtoolCutWarningTest, BuildWarnsOfAStringEveryHostSeesCut)
{
    Json json = StringsOnly();
    GetParam().change(json);
    ToolRun run = BuildToStandardOutput(json);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, GetParam().warning.empty() ? "" : About("-") + "warning: " + GetParam().warning + "\n");
}

// The case name becomes part of the test name, so names within a table must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Strings, ZemtoolCutWarningTest, ::testing::ValuesIn(kCutCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ZemtoolNewTest, WritesATemplateOfEveryFieldThatBuildsAValidFile)
{
    // 1 leaves --entries out and tests the default; 256 is the first count that needs a second
    // byte in entryCount.
    for (uint32_t entries : {1u, 3u, 256u}) {
        SCOPED_TRACE(entries);
        std::vector<std::string> arguments{"new"};
        if (entries != 1) arguments.insert(arguments.end(), {"--entries", std::to_string(entries)});
        ToolRun made = Zemtool(arguments);
        ASSERT_EQ(made.status, 0) << made.err;
        Json json = Json::parse(made.out);
        // The names come from the format's own table, so a field added there but not to the
        // template fails here. Only entry 0 is looked at for names.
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

struct EncodingCase {
    const char *name;
    const char *encoding;  // nullptr: none chosen
    const char *text;
    // Because empty stands for a refusal, a case that stores an empty text cannot be expressed in
    // this table.
    Bytes bytes;  // empty: refused
    // Read only in cases that build; the refusal branch returns before it.
    bool named;   // whether dump names the encoding beside the text
};

// Names extText2 literally, so it has to change together with the field the encoding test writes
// to.
const char *const kNoEncoding =
    "entries[0].extText2: holds non-ASCII text, and no encoding is chosen for its bytes; name one with "
    "--narrow-encoding (utf-8, windows-1252 or latin-1) or a \"narrowEncoding\" member, or write {\"bytes\": \"hex\"}\n";

void PrintTo(const EncodingCase &c, std::ostream *os) { *os << c.name; }

// The same text shows how the encodings differ: the accented letter is C3 A9 in UTF-8 but E9 in
// the other two, and the euro sign is E2 82 AC, 80 in Windows-1252 and absent from Latin-1. The
// ASCII cases give the same bytes with or without an encoding.
const EncodingCase kEncodings[] = {
    // Non-ASCII text with no encoding chosen: zemtool picks none for the producer.
    {"NoneChosen", nullptr, "caf\u00e9", {}, false},
    {"AsciiNeedsNone", nullptr, "cafe", {'c', 'a', 'f', 'e'}, false},
    {"Utf8", "utf-8", "caf\u00e9 \u20ac", {'c', 'a', 'f', 0xC3, 0xA9, ' ', 0xE2, 0x82, 0xAC}, true},
    {"Utf8Ascii", "utf-8", "cafe", {'c', 'a', 'f', 'e'}, false},
    {"Windows1252", "windows-1252", "caf\u00e9 \u20ac", {'c', 'a', 'f', 0xE9, ' ', 0x80}, true},
    {"Windows1252Lacks", "windows-1252", "\u0100", {}, true},
    {"Latin1", "latin-1", "caf\u00e9", {'c', 'a', 'f', 0xE9}, true},
    {"Latin1LacksEuro", "latin-1", "\u20ac", {}, true},
};

class ZemtoolEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

// Takes two paths: a case without bytes must be refused with the exact message and no output, any
// other goes through build, dump and a second build.
TEST_P(ZemtoolEncodingTest, NarrowTextIsStoredInTheChosenEncodingAndComesBack)
{
    const EncodingCase &c = GetParam();
    Json json = StringsOnly();
    json["entries"][0]["extText2"] = c.text;
    std::vector<std::string> options;
    // The same options go to dump further down, so both directions use one encoding; with none
    // chosen the list stays empty.
    if (c.encoding) options = {"--narrow-encoding", c.encoding};
    ToolRun built = BuildToStandardOutput(json, options);
    if (c.bytes.empty()) {
        EXPECT_EQ(built.status, 1);
        EXPECT_EQ(built.out, "");
        std::string why = c.encoding ? std::string("entries[0].extText2: holds a character that ") + c.encoding +
                                           " cannot encode; write {\"bytes\": \"hex\"} or choose another "
                                           "--narrow-encoding\n"
                                     : kNoEncoding;
        EXPECT_EQ(WithoutPosition(built.err, "-"), About("-") + why);
        return;
    }
    ASSERT_EQ(built.status, 0) << built.err;
    // Entry 0 starts at 150, so the field starts at 150 + 343 = 493. The longest case has 9 bytes
    // and the field 16, so the terminator tested below lies inside the field, at 502 for that
    // case.
    constexpr uint32_t kAt = facts::EntryOffset(0) + 343;  // extText2
    Bytes file = AsBytes(built.out);
    EXPECT_EQ(Bytes(file.begin() + kAt, file.begin() + kAt + c.bytes.size()), c.bytes);
    EXPECT_EQ(file[kAt + c.bytes.size()], 0);

    // dump in the same encoding gives the text and names the encoding, and the
    // JSON builds the same bytes without the option.
    std::vector<std::string> dump{"dump", "-"};
    dump.insert(dump.end(), options.begin(), options.end());
    ToolRun dumped = Zemtool(dump, built.out);
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    Json back = Json::parse(dumped.out);
    EXPECT_EQ(back["entries"][0]["extText2"], c.text);
    // dump names the encoding only when the text needs it: "cafe" dumped with utf-8 has no such
    // member, as its bytes mean the same without one.
    EXPECT_EQ(back.contains("narrowEncoding"), c.named);
    // No options are passed here, so the JSON alone has to carry what build needs.
    EXPECT_EQ(BuildToStandardOutput(back).out, built.out);
}

INSTANTIATE_TEST_SUITE_P(Encodings, ZemtoolEncodingTest, ::testing::ValuesIn(kEncodings),
                         [](const auto &info) { return std::string(info.param.name); });

// A plain TEST that runs once; the cases of the table run under the prefix Encodings/ and so form
// a suite of their own.
TEST(ZemtoolEncodingTest, BytesThatAreNoTextOfTheEncodingStayBytes)
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"bytes", 1);
    spec.entries[0].SetNarrow("extText1", "\x81\xE9");  // 0x81 is undefined in Windows-1252; E9 alone no UTF-8
    Bytes file = zem::BuildDataFile(spec);
    for (const char *encoding : {"utf-8", "windows-1252"}) {
        ToolRun dumped = Zemtool({"dump", "-", "--narrow-encoding", encoding}, AsText(file));
        Json json = Json::parse(dumped.out);
        // The hex covers the whole field of 16 bytes, zeros included: 2 bytes of content give 4
        // digits, and the other 14 give 28 zeros.
        EXPECT_EQ(json["entries"][0]["extText1"]["bytes"], "81e9" + std::string(28, '0')) << encoding;
        EXPECT_EQ(AsBytes(BuildToStandardOutput(json).out), file);
    }
    // Latin-1 maps each byte to the code point of the same number, so the same two bytes are text
    // here, and the zeros after them are not part of it.
    EXPECT_EQ(Json::parse(Zemtool({"dump", "-", "--narrow-encoding", "latin-1"}, AsText(file)).out)["entries"][0]
                  ["extText1"],
              "\u0081\u00e9");
}

struct HexCase {
    const char *name;
    // Changes the bytes of a valid one-entry file in place, its size included.
    std::function<void(Bytes &)> damage;
    // Each part is searched for on its own, so their order is not tested; a part with a newline
    // inside ties neighbouring lines together.
    std::vector<std::string> expected;  // lines or parts of lines of the view
};

void PrintTo(const HexCase &c, std::ostream *os) { *os << c.name; }

// The undamaged file is 150 bytes of header (0x96) and one entry of 361, 511 in all (0x1ff). The
// ^^ mark stands under the failing byte: offset and gap take 12 characters and each byte 3, so
// byte 7, the fourth in the row of offset 4, is marked at 12 + 3 * 3 = 21. Cutting at 200 leaves
// 50 of the 64 bytes of keyName1, hence "cut off".
const HexCase kHexCases[] = {
    {"Valid", [](Bytes &) {},
     {"file: 511 bytes; the library accepts it\n", "00000000    5a 45 4d 46", "magic       \"ZEMF\"\n",
      "0000000c    01 00 00 00                                      entryCount  1 (0x00000001)\n",
      "entry 0 at 00000096\n", "00000096    "}},
    {"NoEntries", [](Bytes &b) { zem::PutU32(b, 12, 0); },
     {"file: 511 bytes; the library refuses it: entry count is 0\n",
      "entryCount  0 (0x00000000)\n            ^^ refused here, byte 12: entry count is 0\n"}},
    {"Version", [](Bytes &b) { b[7] = 2; },
     {"00000004    00 00 00 02", "\n                     ^^ refused here, byte 7: version bytes 00 00 00 02"}},
    {"Truncated", [](Bytes &b) { b.resize(200); },
     {"^^ refused here, byte 8: totalSize 511 is beyond the file size 200\n",
      "00000096    ", "keyName1  (cut off by the end of the file)\n"}},
    {"Trailing", [](Bytes &b) { b.insert(b.end(), {0xAA, 0xBB}); },
     {"after the entries at 000001ff: 2 bytes the library loads and ignores\n000001ff    aa bb\n"}},
    // Cut where keyName1 of entry 0 ends (150 + 64 bytes): no field is cut, so
    // the view says where the file ends and what would have come next.
    {"CutBetweenFields", [](Bytes &b) { b.resize(214); },
     {"000000d6    -- the file ends here, at byte 214, before keyName2\n"}},
    {"CutBetweenEntries", [](Bytes &b) { b.resize(150); },
     {"00000096    -- the file ends here, at byte 150, before entry 0\n"}},
    {"CutInTheHeader", [](Bytes &b) { b.resize(32); },
     {"00000020    -- the file ends here, at byte 32, before setCode1\n"}},
    // A key of 32 units has no terminator: every host sees 31 of them.
    {"FullKey",
     [](Bytes &b) {
         // Writes the low byte of each little-endian unit, from 150 to 212, and leaves the high
         // bytes alone. The last unit ends at 213, just before keyName2.
         for (std::size_t i = 0; i < 32; i++) b[150 + 2 * i] = 'k';
     },
     {"keyName1    \"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\"  (fills its field: hosts see one unit fewer)\n"}},
};

class ZemtoolHexViewTest : public ::testing::TestWithParam<HexCase> {};

// The status is 0 for damaged files too, without --force, because every case leaves the magic
// intact; a case with a wrong magic would be refused and fail here.
TEST_P(ZemtoolHexViewTest, ShowsBytesBesideFieldsAndMarksTheFailure)
{
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"hex", 1));
    GetParam().damage(bytes);
    ToolRun run = Zemtool({"dump", "--hex", "-"}, AsText(bytes));
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string &part : GetParam().expected) EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    // Every field of the header is named, from the format's own table.
    for (const zem::format::Field &field : zem::format::kHeaderFields) {
        // Strictly less, because a field that starts exactly at the cut has no bytes to show: with
        // 32 bytes left, setCode1 at offset 32 is not required.
        if (field.offset < bytes.size()) {
            // The leading space keeps a name from matching the tail of a longer word.
            EXPECT_NE(run.out.find(" " + std::string(field.name)), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ZemtoolHexViewTest, ::testing::ValuesIn(kHexCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The heading's words stand over the columns they name.
TEST(ZemtoolHexViewTest, TheHeadingLinesUpWithItsColumns)
{
    ToolRun run = Zemtool({"dump", "--hex", "-"}, AsText(zem::BuildDataFile(zem::MakeDataSet(1, 2, u"hex", 1))));
    std::istringstream lines(run.out);
    std::string heading, line;
    std::getline(lines, heading);
    // The first line read is the one about the file; this second read overwrites it with the
    // heading.
    std::getline(lines, heading);
    // Skips to the row of the version field. If there is none, the loop ends with the output and
    // the assertion below prints the whole view.
    while (std::getline(lines, line) && line.rfind("00000004", 0) != 0) {
    }
    ASSERT_EQ(line.rfind("00000004    00 00 00 01", 0), 0u) << run.out;
    // The version row suits this because its four columns are easy to tell apart: the bytes 00 00
    // 00 01 read as a little-endian number give 0x01000000, which is 16777216. The first pair
    // spells out its type so that the shorter ones can convert to it.
    for (const auto &[word, column] : {std::pair<std::string, std::string>{"offset", "00000004"}, {"bytes", "00 00 00 01"},
                                       {"field", "version"}, {"value", "16777216"}}) {
        EXPECT_EQ(heading.find(word), line.find(column)) << word << "\n" << heading << "\n" << line;
    }
}

// check says of an accepted file which strings fill their field, in text and
// JSON; the file stays accepted.
TEST(ZemtoolCheckTest, SaysWhichStringsFillTheirField)
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"full", 2);
    // Entry 1 and not entry 0 is filled, so the notes also prove that the right index is reported.
    spec.entries[1].SetWide("keyName2", std::u16string(32, u'k'));
    spec.entries[1].SetNarrow("extText1", std::string(16, 'n'));
    std::string file = AsText(zem::BuildDataFile(spec));
    ToolRun run = Zemtool({"check", "-"}, file);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "-: accepted, 2 entries\n"
                       "  note: entries[1].keyName2: 32 UTF-16 units fill the field, so every host sees only the first 31\n"
                       "  note: entries[1].extText1: 16 bytes fill the field, so every host sees only the first 15\n");
    Json record = Json::parse(Zemtool({"check", "--json", "-"}, file).out);
    EXPECT_EQ(record["fullStrings"].size(), 2u);
    // The member must be there even with nothing to list: a missing one would read as null, which
    // does not equal an empty array.
    EXPECT_EQ(Json::parse(Zemtool({"check", "--json", "-"}, AsText(zem::BuildDataFile(zem::MakeDataSet(1, 2, u"x", 1))))
                              .out)["fullStrings"],
              Json::array());
}

TEST(ZemtoolNotADataFileTest, MagicComesFirstAndDumpRefusesWithoutForce)
{
    std::string text = "This is a text file, not a data file; it is long enough to pass the size test. ";
    while (text.size() < 600) text += text;
    TestFile file(InScratch("readme.txt"), AsBytes(text));

    ToolRun check = Zemtool({"check", file.path()});
    EXPECT_EQ(check.status, 1);
    // Searching from position 0 and expecting 0 makes this a prefix test, so the numbers after
    // "totalSize " stay open. That test fails because bytes 8 to 11 of the text, "a te", read as a
    // size far beyond 632.
    EXPECT_EQ(check.out.rfind(file.path() +
                                  ": refused: not a data file: magic bytes 54 68 69 73, expected 5A 45 4D 46 "
                                  "(\"ZEMF\")\n  the library's first failed test: totalSize ",
                              0),
              0u)
        << check.out;

    // A text file, and a data file whose only fault is its magic (which the
    // validator names first): the plain dump (JSON) and each view refuse both.
    Bytes wrongMagic = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"magic", 1));
    wrongMagic[3] = 'G';
    TestFile almost(InScratch("almost.zem"), wrongMagic);
    for (const TestFile *refused : {&file, &almost}) {
        // The empty list is the plain dump. It spells out its type because the loop cannot deduce
        // one from the bare braces of the others.
        for (const std::vector<std::string> &view : {std::vector<std::string>{}, {"--json"}, {"--hex"}}) {
            SCOPED_TRACE(refused->path() + " " + testing::PrintToString(view));
            std::vector<std::string> arguments = {"dump"};
            arguments.insert(arguments.end(), view.begin(), view.end());
            arguments.push_back(refused->path());
            ToolRun dump = Zemtool(arguments);
            EXPECT_EQ(dump.status, 1);
            EXPECT_EQ(dump.out, "");
            EXPECT_NE(dump.err.find(refused == &file ? ": not a data file: magic bytes 54 68 69 73"
                                                     : ": not a data file: magic bytes 5A 45 4D 47"),
                      std::string::npos)
                << dump.err;
            EXPECT_NE(dump.err.find("nothing dumped (--force dumps it all the same)"), std::string::npos);
            // Goes in before the last argument, so the path stays at the end, as in dump --hex
            // --force path.
            arguments.insert(arguments.end() - 1, "--force");
            ToolRun forced = Zemtool(arguments);
            EXPECT_EQ(forced.status, 0);
            EXPECT_NE(forced.out, "");
            // Forcing changes the outcome but not the verdict: the output comes with a warning
            // that the library refuses the file.
            EXPECT_NE(forced.err.find("warning: the library refuses this file: "), std::string::npos);
        }
    }
}

// build replaces the file a link names and keeps the link; the new file keeps
// the bits of the one it replaces, so a private file stays private.
TEST(ZemtoolReplaceTest, ALinkStaysALinkAndAFileKeepsItsPermissions)
{
#if defined(_WIN32)
    GTEST_SKIP() << "links and permission bits are POSIX ones";
#else
    std::string folder = InScratch("replace");
    // Leftovers of a run that stopped early would make create_symlink throw and upset the count of
    // files below.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string target = folder + "/private.zem", link = folder + "/link.zem";
    host::WriteFile(target, {1, 2, 3});
    // Owner-only bits differ from what a new file usually gets, so a replacement that did not copy
    // them would show.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // A relative link is resolved from the folder that holds it, so the bare name reaches
    // private.zem there.
    fs::create_symlink("private.zem", link);

    Json json = StringsOnly();
    ToolRun run = Zemtool({"build", "-", "-o", link}, json.dump());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), AsBytes(BuildToStandardOutput(json).out));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // Exactly the target and the link may be there, so this count has to come before dangling.zem
    // is created.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "a temporary file left";
    // The same again by the file's own path, since the first build reached it through the link.
    ASSERT_EQ(Zemtool({"build", "-", "-o", target}, json.dump()).status, 0);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A link to nothing is refused, not replaced by a file.
    std::string dangling = folder + "/dangling.zem";
    fs::create_symlink("nothing.zem", dangling);
    run = Zemtool({"build", "-", "-o", dangling}, json.dump());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, About(dangling) + "cannot be written: is a symbolic link to a file that does not exist; build "
                                  "writes through links, never over them\n");
    EXPECT_TRUE(fs::is_symlink(dangling));
    // exists follows links, so the target is asked for by its own path: the refused build must not
    // have created it.
    EXPECT_FALSE(fs::exists(folder + "/nothing.zem"));
    fs::remove_all(folder);
#endif
}

}  // namespace
