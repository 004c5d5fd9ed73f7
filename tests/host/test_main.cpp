// test_main.cpp -- the black-box test programs' main: load the library as a
// host does, then run every test.
#include <gtest/gtest.h>

#include "zem_host.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    host::Prepare();
    int result = RUN_ALL_TESTS();
    host::CleanUp();
    return result;
}
