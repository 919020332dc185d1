// Test vectors of an instruction set for whoever builds the processor: sources that z7ari
// assembles without error, each line testing one operand field at one edge value, the
// code word each line must give, and the lines whose constant is out of its field with
// the error each one must give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tool/command_line.hpp"
#include "tool/findings.hpp"

namespace z7::tool {

struct VectorFile {
  std::string name;  // "vetores-1.asm", "vetores.txt", "vetores-erros.txt"
  std::string text;  // "\n" line ends
};

struct VectorSet {
  // The sources vetores-1.asm, vetores-2.asm, ... (each within the image), then
  // vetores.txt and vetores-erros.txt; none when no instruction can be tested.
  std::vector<VectorFile> files;
  // What is not tested and why, at the line of the description it is about.
  std::vector<Finding> skipped;
  std::size_t source_count = 0;  // how many of the files are sources
  std::size_t vector_count = 0;  // code lines over all sources
  std::size_t error_count = 0;   // lines of vetores-erros.txt
};

// Reads the text of a description (`description_name` only names it in the headers).
VectorSet make_vectors(const std::string& description, const std::string& description_name);

// t7tool vectors DESCRIPTION [-o FOLDER]: the files into FOLDER (made when it is missing)
// or the current folder, what is not tested and a summary on standard output.
int run_vectors(Run& run, const Args& args);

}  // namespace z7::tool
