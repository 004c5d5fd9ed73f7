// main.cpp -- zemtool's entry point.
#include <iostream>

#include "zemtool.h"

int main(int argc, char **argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return zemtool::RunZemtool(arguments, std::cout, std::cerr);
}
