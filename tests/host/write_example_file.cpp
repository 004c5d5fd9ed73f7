// write_example_file.cpp -- writes a small data file for the host example's test.
//     write_example_file PATH
#include <cstdio>

#include "crash_report.h"
#include "data_file_builder.h"
#include "file_writer.h"

// Builds a two-entry data set in memory and writes it to the path in argv[1]. The set starts with
// no entries, so both are pushed before they are indexed for extText1. Exits with 2 on a wrong
// argument count, 1 when building or writing throws, otherwise 0.
int main(int argc, char **argv)
{
    support::ReportCrashes();
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_example_file PATH\n");
        return 2;
    }
    zem::DataFileSpec spec = zem::MakeDataSet(3, 4, u"example set", 0);
    spec.header.SetNumber("setValue4", 42);
    spec.entries.push_back(zem::MakeEntry(1, u"alpha", u"first"));
    spec.entries.push_back(zem::MakeEntry(2, u"beta", u"second"));
    spec.entries[0].SetNarrow("extText1", "one");
    spec.entries[1].SetNarrow("extText1", "two");
    try {
        support::WriteFileBytes(argv[1], zem::BuildDataFile(spec));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "write_example_file: %s\n", e.what());
        return 1;
    }
    return 0;
}
