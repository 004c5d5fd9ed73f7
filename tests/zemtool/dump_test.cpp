// dump_test.cpp -- zemtool dump: the byte view (--hex) of valid files and of
// every damaged file, files that are no data file refused without --force, and
// bytes that are no text of the chosen encoding.
#include <filesystem>
#include <functional>
#include <sstream>

#include "damaged_files.h"
#include "datafile/format.h"
#include "format_facts.h"
#include "zemtool_fixtures.h"
#include "zemtool_run.h"

namespace {

using blackbox::InScratch;
using blackbox::TestFile;
using namespace zemtool_test;
using Json = nlohmann::ordered_json;

// Every case damages a fresh copy of the same valid file, 150 header bytes and one entry of 361,
// so the offsets in the expected parts count on those 511 bytes. Each part is looked for by
// itself: order between parts is not checked, while a part with a line break in it also pins which
// lines are neighbours.
struct HexCase {
    const char *name;
    std::function<void(Bytes &)> damage;
    std::vector<std::string> expected;  // lines or parts of lines of the view
};

// googletest finds this by the argument's type and prints the case's name in a failure, not the
// raw bytes of the struct.
void PrintTo(const HexCase &c, std::ostream *os) { *os << c.name; }

const HexCase kHexCases[] = {
    {"Valid",
     [](Bytes &) {},
     {"file: 511 bytes; the library accepts it\n", "00000000    5a 45 4d 46", "magic       \"ZEMF\"\n",
      "0000000c    01 00 00 00                                      entryCount  1 (0x00000001)\n",
      "entry 0 at 00000096\n", "00000096    "}},
    {"Truncated",
     [](Bytes &b) { b.resize(200); },
     {"^^ refused here, byte 8: totalSize 511 is beyond the file size 200\n", "00000096    ",
      "keyName1  (cut off by the end of the file)\n"}},
    {"Trailing",
     [](Bytes &b) {
         // totalSize stays 511, so the two bytes lie past the data it counts, from offset 0x1ff =
         // 511 on.
         b.insert(b.end(), {0xAA, 0xBB});
     },
     {"after the entries at 000001ff: 2 bytes the library loads and ignores\n000001ff    aa bb\n"}},
    // Cut where keyName1 of entry 0 ends (150 + 64 bytes): no field is cut, so
    // the view says where the file ends and what would have come next.
    {"CutBetweenFields",
     [](Bytes &b) { b.resize(214); },
     {"000000d6    -- the file ends here, at byte 214, before keyName2\n"}},
    {"CutBetweenEntries",
     [](Bytes &b) { b.resize(150); },
     {"00000096    -- the file ends here, at byte 150, before entry 0\n"}},
    {"CutInTheHeader",
     [](Bytes &b) { b.resize(32); },
     {"00000020    -- the file ends here, at byte 32, before setCode1\n"}},
    // A key of 32 units has no terminator: every host sees 31 of them.
    {"FullKey",
     [](Bytes &b) {
         // Only the low byte of each two-byte unit is set. The last one written is 150 + 62 = 212,
         // in the field's final unit, so no zero unit is left to end the key.
         for (std::size_t i = 0; i < 32; i++) {
             b[150 + 2 * i] = 'k';
         }
     },
     {"keyName1    \"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\"  (fills its field: hosts see one unit fewer)\n"}},
};

class ZemtoolDumpHexViewTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(ZemtoolDumpHexViewTest, ShowsBytesBesideFieldsAndMarksTheFailure)
{
    Bytes bytes = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"hex", 1));
    GetParam().damage(bytes);
    ToolRun run = Zemtool({"dump", "--hex", "-"}, AsText(bytes));
    // A file the library refuses still dumps with status 0 and without --force here, because no
    // case touches the magic.
    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string &part : GetParam().expected) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    }
    // Every field of the header is named, from the format's own table.
    for (const zem::format::Field &field : zem::format::kHeaderFields) {
        // A field that starts before the cut is named even when its end is missing, so only its
        // offset counts. With 32 bytes left, setCode1 at offset 32 is not asked for.
        if (field.offset < bytes.size()) {
            EXPECT_NE(run.out.find(" " + std::string(field.name)), std::string::npos);
        }
    }
}

// The case's name becomes the end of the test's name, so it must be unique in the table and hold
// no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Files, ZemtoolDumpHexViewTest, ::testing::ValuesIn(kHexCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The line that marks a failed test: under its byte, for a byte of the header
// (each field starts a line of at most sixteen bytes, whose bytes start at
// column 12, three columns a byte), or after the last line for a byte the file
// ends before.
std::string Mark(uint32_t offset, std::size_t size, const std::string &reason)
{
    if (offset >= size) {
        return "\n^^ the file ends at byte " + std::to_string(size) + ": " + reason + "\n";
    }
    const zem::format::Field *field = nullptr;
    for (const zem::format::Field &candidate : zem::format::kHeaderFields) {
        if (offset >= candidate.offset && offset < candidate.end()) {
            field = &candidate;
        }
    }
    EXPECT_NE(field, nullptr) << "a mark at byte " << offset << ", in no field of the header";
    uint32_t column = field == nullptr ? 0 : (offset - field->offset) % 16;
    return "\n" + std::string(12 + 3 * column, ' ') + "^^ refused here, byte " + std::to_string(offset) + ": " +
           reason + "\n";
}

// Every damaged file's byte view: the verdict first, then each failed test
// marked at its byte; a file without the magic is shown only when forced.
class ZemtoolDumpDamagedFileTest : public ::testing::TestWithParam<damaged_files::DamageCase> {};

TEST_P(ZemtoolDumpDamagedFileTest, SaysTheVerdictAndMarksEachFailedTest)
{
    const damaged_files::DamageCase &c = GetParam();
    const std::string file = AsText(damaged_files::BuildCase(c));
    const std::size_t size = damaged_files::LoadedBytes(c).size();
    EXPECT_EQ(Zemtool({"dump", "--hex", "-"}, file).status, c.magicMissing() ? 1 : 0);
    ToolRun run = Zemtool({"dump", "--hex", "--force", "-"}, file);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string verdict =
        c.accepted ? "accepts it" : "refuses it: " + std::string(c.magicNoted() ? c.magicNote : c.reason);
    EXPECT_EQ(run.out.rfind("file: " + std::to_string(size) + " bytes; the library " + verdict + "\n", 0), 0u)
        << run.out.substr(0, 300);
    EXPECT_EQ(Count(run.out, "^^"), c.accepted ? 0u : c.magicNoted() ? 2u : 1u) << run.out.substr(0, 2000);
    for (const zem::format::Field &field : zem::format::kHeaderFields) {
        if (field.offset < size) {
            EXPECT_NE(run.out.find(" " + std::string(field.name)), std::string::npos) << field.name;
        }
    }
    if (c.accepted) {
        return;
    }
    EXPECT_NE(run.out.find(Mark(c.failingOffset, size, c.reason)), std::string::npos) << run.out.substr(0, 2000);
    if (c.magicNoted()) {
        EXPECT_NE(run.out.find(Mark(c.magicNoteOffset, size, c.magicNote)), std::string::npos)
            << run.out.substr(0, 2000);
    }
}

INSTANTIATE_TEST_SUITE_P(DamagedFiles, ZemtoolDumpDamagedFileTest, ::testing::ValuesIn(damaged_files::kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The heading's words stand over the columns they name.
TEST(ZemtoolDumpHexViewTest, TheHeadingLinesUpWithItsColumns)
{
    ToolRun run = Zemtool({"dump", "--hex", "-"}, AsText(zem::BuildDataFile(zem::MakeDataSet(1, 2, u"hex", 1))));
    std::istringstream lines(run.out);
    std::string heading, line;
    std::getline(lines, heading);
    // The first line is the "file: ..." summary; this second read replaces it with the heading.
    std::getline(lines, heading);
    // Without such a row the loop runs to the end of the output, and the assertion below fails and
    // prints the whole view.
    while (std::getline(lines, line) && line.rfind("00000004", 0) != 0) {
    }
    ASSERT_EQ(line.rfind("00000004    00 00 00 01", 0), 0u) << run.out;
    // The value is the row's four bytes read lowest first: 00 00 00 01 is 0x01000000 = 16777216.
    // The first element spells out its type because the braces after it have none to deduce.
    for (const auto &[word, column] : {std::pair<std::string, std::string>{"offset", "00000004"},
                                       {"bytes", "00 00 00 01"},
                                       {"field", "version"},
                                       {"value", "16777216"}}) {
        EXPECT_EQ(heading.find(word), line.find(column)) << word << "\n" << heading << "\n" << line;
    }
}

TEST(ZemtoolDumpNotADataFileTest, MagicComesFirstAndDumpRefusesWithoutForce)
{
    std::string text = "This is a text file, not a data file; it is long enough to pass the size test. ";
    // Doubling takes the 79 characters to 158, 316 and then 632, long enough that totalSize, not
    // the file's length, is the library's first failed test.
    while (text.size() < 600) {
        text += text;
    }
    TestFile file(InScratch("readme.txt"), AsBytes(text));

    ToolRun check = Zemtool({"check", file.path()});
    EXPECT_EQ(check.status, 1);
    // rfind from position 0 matches at the very start or not at all. 54 68 69 73 are the letters
    // "This".
    EXPECT_EQ(check.out.rfind(file.path() + ": refused: not a data file: magic bytes 54 68 69 73, expected 5A 45 4D 46 "
                                            "(\"ZEMF\")\n  the library's first failed test: totalSize ",
                              0),
              0u)
        << check.out;

    // A text file, and a data file whose only fault is its magic (which the
    // validator names first): the plain dump (JSON) and each view refuse both.
    Bytes wrongMagic = zem::BuildDataFile(zem::MakeDataSet(1, 2, u"magic", 1));
    // 'G' is 0x47 where the magic has 0x46, hence the 5A 45 4D 47 expected below.
    wrongMagic[3] = 'G';
    TestFile almost(InScratch("almost.zem"), wrongMagic);
    for (const TestFile *refused : {&file, &almost}) {
        // The empty list is the plain dump, without a view option.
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
            // The path is the last argument, so the option goes in just before it, as in "dump
            // --hex --force PATH".
            arguments.insert(arguments.end() - 1, "--force");
            ToolRun forced = Zemtool(arguments);
            EXPECT_EQ(forced.status, 0);
            EXPECT_NE(forced.out, "");
            // --force turns the refusal into a warning: the dump goes to standard output, the
            // library's objection to standard error.
            EXPECT_NE(forced.err.find("warning: the library refuses this file: "), std::string::npos);
        }
    }
}

TEST(ZemtoolDumpEncodingTest, BytesThatAreNoTextOfTheEncodingStayBytes)
{
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, u"bytes", 1);
    spec.entries[0].SetNarrow("extText1", "\x81\xE9");  // 0x81 is undefined in Windows-1252; E9 alone no UTF-8
    Bytes file = zem::BuildDataFile(spec);
    for (const char *encoding : {"utf-8", "windows-1252"}) {
        ToolRun dumped = Zemtool({"dump", "-", "--narrow-encoding", encoding}, AsText(file));
        Json json = Json::parse(dumped.out);
        // A field that does not decode becomes an object with its bytes in hex, padding included:
        // 2 bytes and 14 zeros make 32 digits.
        EXPECT_EQ(json["entries"][0]["extText1"]["bytes"], "81e9" + std::string(28, '0')) << encoding;
        // Building from that JSON must give back the same file, so the hex form loses nothing.
        EXPECT_EQ(AsBytes(BuildToStandardOutput(json).out), file);
    }
    // Latin-1 gives every byte a character of the same number, so the same two bytes come out as
    // an ordinary string.
    EXPECT_EQ(
        Json::parse(Zemtool({"dump", "-", "--narrow-encoding", "latin-1"}, AsText(file)).out)["entries"][0]["extText1"],
        "\u0081\u00e9");
}

// The controls a terminal acts on (C1, U+009B its CSI among them) and the
// bidirectional ones that reorder a line are written as \uXXXX in every JSON
// zemtool writes, so that the JSON shown to a terminal (git log -p of the
// textconv) holds none raw, and a reader of the JSON gets the very strings.
TEST(ZemtoolJsonOutputTest, TerminalControlsAreEscapedInsideJsonStrings)
{
    const std::u16string name = u"a\u0080b\u009B[31mc\u009Fd\u202Ae\u202Ef\u2066g\u2069h\u2028i";
    zem::DataFileSpec spec = zem::MakeDataSet(1, 2, name, 1);
    TestFile file(InScratch("controls.zem"), zem::BuildDataFile(spec));
    const std::string utf8 = "a\u0080b\u009B[31mc\u009Fd\u202Ae\u202Ef\u2066g\u2069h\u2028i";
    // The first code point of each range, its last, and one outside on each side.
    const char *kEscapes[] = {"\\u0080", "\\u009b", "\\u009f", "\\u202a", "\\u202e", "\\u2066", "\\u2069", "\\u2028"};
    struct Output {
        const char *command;
        std::vector<std::string> arguments;
        std::function<std::string(const Json &)> setName;
    };
    const Output kOutputs[] = {
        {"dump", {"dump", file.path()}, [](const Json &j) { return j["setName"].get<std::string>(); }},
        {"dump --textconv",
         {"dump", "--textconv", file.path()},
         [](const Json &j) { return j["setName"].get<std::string>(); }},
        {"show --json",
         {"show", "--json", file.path()},
         [](const Json &j) { return j["set"]["setName"].get<std::string>(); }},
    };
    for (const Output &o : kOutputs) {
        SCOPED_TRACE(o.command);
        ToolRun run = Zemtool(o.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        for (const char *raw : {"\xC2\x80", "\xC2\x9B", "\xC2\x9F", "\xE2\x80\xAA", "\xE2\x80\xAE", "\xE2\x81\xA6",
                                "\xE2\x81\xA9", "\xE2\x80\xA8"}) {
            EXPECT_EQ(run.out.find(raw), std::string::npos) << "a raw control in: " << run.out.substr(0, 200);
        }
        for (const char *escape : kEscapes) {
            EXPECT_NE(run.out.find(escape), std::string::npos) << escape;
        }
        EXPECT_EQ(o.setName(Json::parse(run.out)), utf8);
    }
    // One past each end of the ranges is no control, and stays as it is.
    zem::DataFileSpec plain = zem::MakeDataSet(1, 2, u"~\u00A0\u2027\u202F\u2065\u206A", 1);
    TestFile plainFile(InScratch("neighbours.zem"), zem::BuildDataFile(plain));
    std::string dumped = Zemtool({"dump", plainFile.path()}).out;
    EXPECT_NE(dumped.find("\"setName\": \"~\u00A0\u2027\u202F\u2065\u206A\""), std::string::npos) << dumped;
}

}  // namespace
