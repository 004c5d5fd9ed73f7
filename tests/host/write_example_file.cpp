// write_example_file.cpp -- writes a small data file for the host example's test.
//     write_example_file PATH
#include <cstdio>

#include "data_file_builder.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_example_file PATH\n");
        return 2;
    }
    zem::DataFileSpec spec = zem::MakeDataSet(3, 4, u"example set", 0);
    spec.setValues[3] = 42;
    spec.entries.push_back(zem::MakeEntry(1, u"alpha", u"first"));
    spec.entries.push_back(zem::MakeEntry(2, u"beta", u"second"));
    spec.entries[0].extText1 = zem::Narrow16("one");
    spec.entries[1].extText1 = zem::Narrow16("two");
    std::vector<uint8_t> bytes = zem::BuildDataFile(spec);
    std::FILE *file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::perror(argv[1]);
        return 1;
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
