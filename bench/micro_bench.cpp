// Micro-benchmarks of the hot paths, on a program of the benchmark's mix held in memory:
// line reading, tokenizing and classifying, symbol lookup, the encoder (pass 5) and the
// three writers. Reads examples/z7.isa; the writers write into a temporary folder.
//
//   z7_micro_bench [--benchmark_filter=REGEX] [any other Google Benchmark flag]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#include "core/records.hpp"
#include "core/text.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "output/writers.hpp"
#include "passes/passes.hpp"

namespace {

using namespace z7;

// The mix of bench/gen_mix.py, in short: blocks of 8 lines opening with a label, ALU lines,
// two loads of 8-bit immediates, one jump back to a label at most 2 blocks away, a DB line
// every other block, a comment line every fourth block, a trailing comment on one line in
// five; a ".ORG #0" every 8,192 lines.
std::string program(int lines) {
  static const char* const kAlu[] = {"ADD", "SUB", "AND", "OR", "XOR", "MOV", "CMP"};
  static const char* const kJumps[] = {"JZD", "JND", "JCD", "JVD", "JZD", "JND", "JMPD", "JSRD"};
  std::mt19937 rng(1);
  auto reg = [&rng] { return "R" + std::to_string(rng() % 16); };
  std::string text;
  int data = 0;
  int segment_first_block = 0;
  for (int i = 0, block = 0; i < lines; ++block) {
    if (i % 8192 == 0) {
      text += ".ORG #0\n";
      segment_first_block = block;
      ++i;
    }
    for (int k = 0; k < 8 && i < lines && (i % 8192 != 0); ++k, ++i) {
      std::string line;
      if (k == 0) {
        line = "B" + std::to_string(block) + ": " + kAlu[rng() % 7] + " " + reg() + ", " + reg();
      } else if (k == 3 && block % 2 == 0) {
        line = "\tD" + std::to_string(++data) + ": DB #" + std::to_string(rng() % 65536) + ", #" +
               std::to_string(rng() % 65536) + ", #1AH, #2BH";
      } else if (k == 5 && block % 4 == 0) {
        line = "; walk the table";
      } else if (k == 2 || k == 4) {
        line = std::string("\t") + (rng() % 2 ? "LDL " : "LDH ") + reg() + ", #" + std::to_string(rng() % 256);
      } else if (k == 6) {
        int target = block - static_cast<int>(rng() % 3);
        if (target < segment_first_block) target = block;
        line = std::string("\t") + kJumps[rng() % 8] + " B" + std::to_string(target);
      } else {
        line = std::string("\t") + kAlu[rng() % 7] + " " + reg() + ", " + reg();
      }
      if (rng() % 5 == 0 && line[0] != ';') line += "\t; next block";
      text += line + "\n";
    }
  }
  return text;
}

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A run's lists after all five passes, made once per size.
struct Assembled {
  InstrList instr_list;
  Assembly run;
  LineList& all_lines = run.all_lines;
  LineList& code_lines = run.code_lines;
  SymbolList& symbol_list = run.symbol_list;
  TextOut console;
  Reporter rep{console};

  explicit Assembled(int lines) {
    rep.debug_mode = 1;  // no progress lines
    load_instruction_set_text(instr_list, read_file(Z7_SOURCE_DIR "/examples/z7.isa"));
    run_passes(instr_list, SourceInput::text(program(lines)), run, rep);
    if (rep.failed()) std::abort();
  }
};

Assembled& assembled(int lines) {
  static Assembled small(10000);
  static Assembled large(100000);
  return lines <= 10000 ? small : large;
}

// A temporary folder for the writers' files, removed at exit.
struct ScratchFolder {
  std::string path;
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "z7bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::string& scratch_folder() {
  static const ScratchFolder folder;
  return folder.path;
}

void BM_FetchLine(benchmark::State& state) {
  const std::string text = program(static_cast<int>(state.range(0)));
  std::string line;
  for (auto _ : state) {
    LineReader reader(text);
    std::int64_t n = 0;
    while (fetch_line(line, reader) == 0) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// What every pass after the first does to each line: tokens and their classes.
void BM_TokenizeClassify(benchmark::State& state) {
  Assembled& a = assembled(static_cast<int>(state.range(0)));
  TextOut console;
  Reporter rep(console);
  for (auto _ : state) {
    int tokens = 0;
    for (const SourceLine& line : a.all_lines) {
      LineTokens t(line.text(), a.instr_list, rep, line.line_number);
      while (t.next()) tokens += t.cls;
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(a.all_lines.size()));
}

// Every label and memory word looked up by name and by address, in list order.
void BM_FindSymbol(benchmark::State& state) {
  Assembled& a = assembled(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::size_t found = 0;
    for (const Symbol& s : a.symbol_list) {
      found += a.symbol_list.find_symbol(s.name) != nullptr;
      found += a.symbol_list.find_symbol_at(s.address) != nullptr;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<std::int64_t>(a.symbol_list.size()));
}

// Pass 5 over the code lines; encoding them again gives the same codes.
void BM_Encode(benchmark::State& state) {
  Assembled& a = assembled(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    substitute_code(a.instr_list, a.code_lines, a.rep);
    benchmark::DoNotOptimize(a.code_lines.last());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(a.code_lines.size()));
}

void BM_WriteHex(benchmark::State& state) {
  Assembled& a = assembled(static_cast<int>(state.range(0)));
  const std::string name = scratch_folder() + "/PROG.hex";
  for (auto _ : state) write_hex(name, a.code_lines, a.rep);
  state.SetItemsProcessed(state.iterations());
}

void BM_WriteListing(benchmark::State& state) {
  Assembled& a = assembled(static_cast<int>(state.range(0)));
  const std::string name = scratch_folder() + "/PROG.txt";
  for (auto _ : state) write_listing(name, a.code_lines, a.symbol_list, a.rep);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(a.code_lines.size()));
}

void BM_WriteSymbols(benchmark::State& state) {
  Assembled& a = assembled(static_cast<int>(state.range(0)));
  const std::string name = scratch_folder() + "/PROG.sym";
  for (auto _ : state) write_symbols(name, a.code_lines, a.symbol_list, a.rep);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(a.code_lines.size() + a.symbol_list.size()));
}

BENCHMARK(BM_FetchLine)->Arg(10000)->Arg(100000);
BENCHMARK(BM_TokenizeClassify)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FindSymbol)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Encode)->Arg(10000)->Arg(100000);
BENCHMARK(BM_WriteHex)->Arg(10000);
BENCHMARK(BM_WriteListing)->Arg(10000)->Arg(100000);
BENCHMARK(BM_WriteSymbols)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
