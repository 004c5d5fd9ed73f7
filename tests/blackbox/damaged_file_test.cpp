// damaged_file_test.cpp -- every way a file can fail validation, one row each.
#include "blackbox.h"
#include "damaged_files.h"

namespace {

using namespace damaged_files;

class DamagedFileTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFileTest, OpenAcceptsOnlyValidFiles)
{
    const DamageCase &c = GetParam();
    Bytes bytes = BuildCase(c);
    // Naming the file after the case keeps the cases from sharing one scratch file.
    blackbox::TestFile file(blackbox::InScratch(std::string(c.name) + ".zem"), bytes);

    blackbox::OpenResult opened = blackbox::OpenNarrow(file.path());
    if (c.accepted) {
        ASSERT_TRUE(opened.ok) << "last error " << opened.error;
        // Opening is not enough: the image behind the handle must equal the file byte for byte.
        EXPECT_EQ(blackbox::HandleBytes(opened.handle, bytes.size()), bytes);
        EXPECT_TRUE(host::NarrowTable().pfnClose(opened.handle));
    } else {
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.error, ZEM_ERROR_INVALID_HANDLE);
        // A refused open still writes the handle, as the invalid value.
        EXPECT_EQ(opened.handle, ZEM_INVALID_DATA_HANDLE);
    }
}

// The case name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Variants, DamagedFileTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
