// test_main.cpp -- the black-box test programs' main: load the library as a
// host does, then run every test; a crash ends the run with a failing status.
#include <gtest/gtest.h>

#include "crash_report.h"
#include "zem_host.h"

int main(int argc, char **argv)
{
    support::ReportCrashes();
    ::testing::InitGoogleTest(&argc, argv);
    host::Prepare();
    int result = RUN_ALL_TESTS();
    host::CleanUp();
    return result;
}
