// The report of a run whose memory ran out, in either form. It is written from fixed text
// straight to its stream or file, so that it needs no memory of its own.
#pragma once

#include <cstdio>

#include "io/textio.hpp"

namespace z7 {

// Console form on `console`: what the console holds is flushed, then the text and two line
// ends. A console with a stream reserved its buffer when it was made, so the text fits;
// one that collects its bytes in memory loses the report if there is no room for it.
void show_out_of_memory(TextOut& console);
// Console form straight on standard output, for a run that has no console yet.
void show_out_of_memory_on_stdout();
// Status form: debug.inf holds the text and one line end. False when it cannot be written.
bool log_out_of_memory();
// The status form as debug.inf holds it, on `f` (the console program's standard error).
void write_out_of_memory_status_form(std::FILE* f);

}  // namespace z7
