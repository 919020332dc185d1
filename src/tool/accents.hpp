// t7tool's Portuguese with its accents: the terminal gets its texts in plain ASCII ("nao e
// uma instrucao"), the page the same texts as they are written ("não é uma instrução").
// One table holds the words and phrases that differ; reads a text, writes its accented form.
#pragma once

#include <string>
#include <string_view>

namespace z7::tool {

// `text` (UTF-8, or ASCII as t7tool writes it) with each word or phrase of the table in its
// accented form. A word is taken whole, its letters as the table writes them (a capital
// first letter too); a word inside double quotes (a token or a value quoted), in a file
// name ("descricao.isa", "dir/nao") or written in capitals is left as it is.
std::string accented(std::string_view text);

}  // namespace z7::tool
