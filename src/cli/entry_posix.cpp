// The entry point of a console program where the arguments are bytes already.
#include "cli/program_main.hpp"

int main(int argc, char** argv) { return program_main(std::vector<std::string>(argv + 1, argv + argc)); }
