// runner_probe.cpp -- a GoogleTest program that ends in each way a test run
// must count as a failure, for the test of the runner itself (runner_test.sh).
//     runner_probe [--without-crash-report] [GoogleTest options]
// A plain run runs only Passes; each way to end is a disabled test, run alone
// with --gtest_also_run_disabled_tests --gtest_filter=RunnerProbe.DISABLED_NAME.
// --without-crash-report leaves a crash to the system (to Wine's debugger),
// as in a program without the test programs' crash report.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "crash_report.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Some threads that ran and ended: under Wine 8, a crash after them ended the
// process with status 0.
void RunSomeThreads()
{
    std::atomic<int> sum{0};
    std::vector<std::thread> threads;
    for (int i = 1; i <= 4; i++) {
        threads.emplace_back([&sum, i] { sum += i; });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    ASSERT_EQ(sum.load(), 10);
}

void WriteThroughNull()
{
    volatile int *volatile nowhere = nullptr;
    *nowhere = 1;
}

// Each frame keeps a buffer the compiler cannot drop, so the recursion cannot
// become a loop; the stack runs out long before the limit, which the compiler
// cannot know.
volatile int recursionLimit = 1 << 30;

int Recurse(int depth)
{
    if (depth == recursionLimit) {
        return 0;
    }
    volatile char frame[512];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    return Recurse(depth + 1) + frame[0];
}

TEST(RunnerProbe, Passes) { RunSomeThreads(); }

TEST(RunnerProbe, DISABLED_CrashesAfterOtherThreadsRan)
{
    RunSomeThreads();
    WriteThroughNull();
}

TEST(RunnerProbe, DISABLED_CrashesInAnotherThread)
{
    std::thread crashing(WriteThroughNull);
    crashing.join();
}

TEST(RunnerProbe, DISABLED_OverflowsTheStack)
{
    RunSomeThreads();
    std::printf("%d\n", Recurse(0));
}

TEST(RunnerProbe, DISABLED_ThrowsOutOfAThread)
{
    std::thread throwing([] { throw std::runtime_error("out of a thread"); });
    throwing.join();
}

// A process that stops early with status 0: every test after it unrun.
TEST(RunnerProbe, DISABLED_EndsWithStatusZero)
{
    RunSomeThreads();
    std::fflush(stdout);
    std::_Exit(0);
}

// Killed from outside: natively by a signal, on Windows by a TerminateProcess
// that gives status 0.
TEST(RunnerProbe, DISABLED_IsKilled)
{
    std::fflush(stdout);
#if defined(_WIN32)
    TerminateProcess(GetCurrentProcess(), 0);
#else
    std::raise(SIGKILL);
#endif
}

TEST(RunnerProbe, DISABLED_FailsAnExpectation) { EXPECT_EQ(1 + 1, 3); }

}  // namespace

int main(int argc, char **argv)
{
    bool crashReport = true;
    if (argc > 1 && std::strcmp(argv[1], "--without-crash-report") == 0) {
        crashReport = false;
        argv[1] = argv[0];
        argc--;
        argv++;
    }
    if (crashReport) {
        support::ReportCrashes();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
