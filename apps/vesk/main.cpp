/*
 * Passes the arguments after the program name to Run and returns its result as the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "Cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return Tech::Vesk::Cli::Run(args, std::cout, std::cerr);
}
