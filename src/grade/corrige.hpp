// t7tool corrige: grades a folder of submissions (or one) against an exercise file over the
// machine's cores, and writes the teacher's report, each student's feedback and
// results.json, and the pairs of similar submissions; --verifica checks an exercise (and
// that the teacher's solution passes it), --enunciado writes it without its hidden tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tool/command_line.hpp"

namespace z7::grade {

// The names of the files written for the students, one each, in the same order: each
// student's name made safe as the last part of a path (no folder, no control byte, no
// name that starts with "." or that a platform keeps for a device; what is not a letter,
// a digit, a byte of UTF-8 or one of "-_. " made "_", cut to 100 bytes), then
// `extension`; a name that another took already (in any case) gets "-2", "-3"...
std::vector<std::string> output_names(const std::vector<std::string>& students, std::string_view extension);

// t7tool corrige EXERCICIO PASTA [-o SAIDA] [--formato texto|csv|json|gradescope]
// [--feedback PASTA] [--semelhantes] [--base FONTE] [--tarefas N]; --verifica EXERCICIO
// [SOLUCAO]; --enunciado EXERCICIO [-o SAIDA]. Status 0 when every student was graded
// (or the exercise checks), 1 when the grading could not run, 2 bad usage.
int run_corrige(tool::Run& run, const tool::Args& args);

}  // namespace z7::grade
