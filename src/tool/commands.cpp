// Reads the command line of t7tool, runs the subcommand it names over the files it names,
// and collects what goes to standard output and standard error. Help and usage texts
// live here; every message is in Portuguese, every line end CR LF.
#include "tool/commands.hpp"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "tool/check_description.hpp"
#include "tool/disassemble.hpp"
#include "tool/explain.hpp"
#include "tool/findings.hpp"
#include "tool/grammar.hpp"
#include "tool/read_hex.hpp"
#include "tool/write_image.hpp"

namespace z7::tool {

namespace {

constexpr const char* kUsage =
    "uso: t7tool COMANDO ARGUMENTOS\n"
    "  check DESCRICAO                 verifica um arquivo de descricao do conjunto de instrucoes\n"
    "  disasm DESCRICAO ARQUIVO.hex    desmonta uma imagem HEX\n"
    "  image --format FORMATO ARQUIVO.hex [-o SAIDA]\n"
    "                                  grava a imagem de 128 palavras para FPGA e simuladores\n"
    "  explain DESCRICAO FONTE         monta o fonte e explica cada palavra de codigo\n"
    "  grammar DESCRICAO --format textmate|vim [-o SAIDA]\n"
    "                                  grava o realce de sintaxe para editores\n"
    "\"t7tool COMANDO --help\" mostra a ajuda de um comando, \"t7tool --version\" a versao.\n"
    "Saida: 0 sucesso, 1 achados ou erros, 2 uso errado.\n";

constexpr const char* kCheckUsage = "uso: t7tool check DESCRICAO\n";
constexpr const char* kCheckHelp =
    "Le o arquivo de descricao como o montador o le e aponta, com o numero da linha, cada\n"
    "problema que a montagem so mostraria ao usar a instrucao, ou nunca:\n"
    "  erros: linha de instrucao com menos de 19 campos, inteiro que nao e numero, Cod que\n"
    "    nao e digito hexadecimal nem marcador, marcador fora dos slots onde pode ser\n"
    "    preenchido, camp que nao nomeia slot, Palvras menor que 1, bloco sem $ENDFLAGS,\n"
    "    falta da linha $INST;\n"
    "  avisos: mnemonico com minusculas, repetido, ou que esconde um registrador, .ORG, DB,\n"
    "    uma diretiva ou um comentario; Reg ou Const que nao batem com o modelo; dois\n"
    "    modelos que podem dar o mesmo codigo; codigo que nao teria quatro digitos.\n"
    "Uma linha por achado: ARQUIVO:LINHA: erro|aviso: texto.\n"
    "Saida: 0 sem achados, 1 com achados, 2 uso errado.\n";

constexpr const char* kDisasmUsage = "uso: t7tool disasm DESCRICAO ARQUIVO.hex\n";
constexpr const char* kDisasmHelp =
    "Le a imagem Intel HEX (somas de verificacao conferidas) e mostra cada palavra como a\n"
    "instrucao que a descricao da para ela: a primeira, na ordem do arquivo, cujo modelo da\n"
    "essa palavra. Registradores saem como R0 a R15 e constantes como #...H; os seis saltos\n"
    "(JND, JZD, JCD, JVD, JMPD, JSRD) mostram tambem o destino. Cada linha traz em\n"
    "comentario o endereco e a palavra, e as palavras zero do fim da imagem vem numa linha so.\n"
    "O texto monta de novo na mesma imagem; uma palavra que nenhum modelo da sai como\n"
    "comentario \"dado\" e nao volta.\n"
    "Saida: 0 sucesso, 1 erro nos arquivos, 2 uso errado.\n";

constexpr const char* kImageUsage = "uso: t7tool image --format FORMATO ARQUIVO.hex [-o SAIDA]\n";
constexpr const char* kImageHelp =
    "Grava as 128 palavras da imagem HEX em SAIDA (sem -o, na saida padrao) no FORMATO:\n"
    "  logisim   \"v2.0 raw\" e as palavras, para a ROM de um simulador logico\n"
    "  mif       Memory Initialization File, WIDTH=16, DEPTH=128, enderecos e dados em hexadecimal\n"
    "  coe       arquivo de coeficientes, radix 16\n"
    "  readmemh  uma palavra por linha, para o $readmemh de Verilog\n"
    "  bin       256 bytes, cada palavra com o byte alto primeiro\n"
    "Saida: 0 sucesso, 1 erro nos arquivos, 2 uso errado.\n";

constexpr const char* kExplainUsage = "uso: t7tool explain DESCRICAO FONTE\n";
constexpr const char* kExplainHelp =
    "Monta o fonte como o z7ari (os mesmos passos e os mesmos erros, sem gravar arquivo) e\n"
    "mostra, para cada linha de codigo, endereco, palavra e texto, e abaixo dela que operando\n"
    "preencheu que digito, os digitos literais do modelo e, num salto, o deslocamento e o\n"
    "destino.\n"
    "Saida: 0 sucesso, 1 erro nos arquivos ou na montagem, 2 uso errado.\n";

constexpr const char* kGrammarUsage = "uso: t7tool grammar DESCRICAO --format textmate|vim [-o SAIDA]\n";
constexpr const char* kGrammarHelp =
    "Grava em SAIDA (sem -o, na saida padrao) o realce de sintaxe dos fontes para o conjunto\n"
    "de instrucoes da descricao, lendo cada linha como o montador a le: mnemonicos,\n"
    "registradores R0 a R15, diretivas, DB, constantes, definicoes de rotulo, referencias\n"
    "(#NOME), nomes e comentarios.\n"
    "  textmate  gramatica TextMate (JSON), para o Visual Studio Code e outros editores\n"
    "  vim       arquivo de sintaxe do Vim\n"
    "Saida: 0 sucesso, 1 erro nos arquivos, 2 uso errado.\n";

// Collects a run's streams; text goes through TextOut, so every "\n" leaves as CR LF.
class Run {
 public:
  TextOut out;
  TextOut err;

  ToolRun finish(int status) {
    ToolRun r;
    r.status = status;
    r.out = out.captured() + raw_;
    r.err = err.captured();
    return r;
  }
  void raw(std::string_view bytes) { raw_ += bytes; }

  int usage(const std::string& command, const std::string& problem, const char* usage_text) {
    err << "t7tool " << command << ": " << problem << "\n" << usage_text;
    return 2;
  }

  // The file's bytes, or a report of the failure on standard error.
  std::optional<std::string> input(const std::string& name) {
    std::optional<std::string> bytes = read_file(name);
    if (!bytes) err << name << ": erro: nao foi possivel abrir o arquivo\n";
    return bytes;
  }

  void findings(TextOut& stream, const std::string& file, const std::vector<Finding>& list) {
    for (const Finding& f : list) stream << format_finding(file, f) << "\n";
  }

 private:
  std::string raw_;
};

bool wants_help(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") return true;
  }
  return false;
}

int run_check(Run& run, const std::vector<std::string>& args) {
  if (args.size() != 2) return run.usage("check", "falta o arquivo de descricao, ou sobra argumento", kCheckUsage);
  std::optional<std::string> text = run.input(args[1]);
  if (!text) return 1;
  std::vector<Finding> findings = check_description(*text);
  run.findings(run.out, args[1], findings);
  return findings.empty() ? 0 : 1;
}

// The image of a HEX file, or nothing after its errors went to standard error.
std::optional<HexImage> hex_input(Run& run, const std::string& name) {
  std::optional<std::string> text = run.input(name);
  if (!text) return std::nullopt;
  HexImage image = read_hex(*text);
  if (!image.errors.empty()) {
    run.findings(run.err, name, image.errors);
    return std::nullopt;
  }
  return image;
}

int run_disasm(Run& run, const std::vector<std::string>& args) {
  if (args.size() != 3) return run.usage("disasm", "sao precisos a descricao e o arquivo HEX", kDisasmUsage);
  std::optional<std::string> description = run.input(args[1]);
  if (!description) return 1;
  std::optional<HexImage> image = hex_input(run, args[2]);
  if (!image) return 1;
  InstrList instr_list;
  load_instruction_set_text(instr_list, *description);
  run.out << disassemble(instr_list, *image);
  return 0;
}

// Writes a whole output file; close_file cuts a longer old file where the new bytes end.
bool write_output(Run& run, const std::string& name, const std::string& bytes) {
  FilePtr file = open_binary(name, "w");
  bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  written = close_file(std::move(file)) && written;
  if (!written) run.err << name << ": erro: nao foi possivel gravar o arquivo\n";
  return written;
}

int run_image(Run& run, const std::vector<std::string>& args) {
  std::optional<std::string> format_name;
  std::optional<std::string> output;
  std::vector<std::string> inputs;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--format" || a == "-o") {
      if (i + 1 == args.size()) return run.usage("image", a + " sem valor", kImageUsage);
      (a == "-o" ? output : format_name) = args[++i];
    } else if (a.size() > 1 && a.front() == '-') {
      return run.usage("image", "opcao desconhecida: " + a, kImageUsage);
    } else {
      inputs.push_back(a);
    }
  }
  if (!format_name) return run.usage("image", "falta --format", kImageUsage);
  std::optional<ImageFormat> format = image_format(*format_name);
  if (!format) {
    return run.usage("image", "formato desconhecido: " + *format_name + " (logisim, mif, coe, readmemh ou bin)",
                     kImageUsage);
  }
  if (inputs.size() != 1) return run.usage("image", "e preciso um arquivo HEX", kImageUsage);

  std::optional<HexImage> image = hex_input(run, inputs[0]);
  if (!image) return 1;
  std::string bytes = image_bytes(*format, *image);
  if (!output) {
    run.raw(bytes);
    return 0;
  }
  return write_output(run, *output, bytes) ? 0 : 1;
}

int run_explain(Run& run, const std::vector<std::string>& args) {
  if (args.size() != 3) return run.usage("explain", "sao precisos a descricao e o fonte", kExplainUsage);
  std::optional<std::string> description = run.input(args[1]);
  if (!description) return 1;
  std::optional<std::string> source = run.input(args[2]);
  if (!source) return 1;
  InstrList instr_list;
  load_instruction_set_text(instr_list, *description);
  Explanation e = explain_program(instr_list, *source);
  if (e.error) {
    run.findings(run.err, args[2], {*e.error});
    return 1;
  }
  run.out << e.text;
  return 0;
}

// The grammar's text with the platform's line ends.
std::string platform_lines(const std::string& text) {
#ifdef _WIN32
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
#else
  return text;
#endif
}

int run_grammar(Run& run, const std::vector<std::string>& args) {
  std::optional<std::string> format_name;
  std::optional<std::string> output;
  std::vector<std::string> inputs;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--format" || a == "-o") {
      if (i + 1 == args.size()) return run.usage("grammar", a + " sem valor", kGrammarUsage);
      (a == "-o" ? output : format_name) = args[++i];
    } else if (a.size() > 1 && a.front() == '-') {
      return run.usage("grammar", "opcao desconhecida: " + a, kGrammarUsage);
    } else {
      inputs.push_back(a);
    }
  }
  if (!format_name) return run.usage("grammar", "falta --format", kGrammarUsage);
  std::optional<GrammarFormat> format = grammar_format(*format_name);
  if (!format)
    return run.usage("grammar", "formato desconhecido: " + *format_name + " (textmate ou vim)", kGrammarUsage);
  if (inputs.size() != 1) return run.usage("grammar", "e preciso um arquivo de descricao", kGrammarUsage);
  std::optional<std::string> description = run.input(inputs[0]);
  if (!description) return 1;
  InstrList instr_list;
  load_instruction_set_text(instr_list, *description);
  std::string name = inputs[0];
  if (std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  std::string bytes = platform_lines(write_grammar(*format, instr_list, name));
  if (!output) {
    run.raw(bytes);
    return 0;
  }
  return write_output(run, *output, bytes) ? 0 : 1;
}

struct Command {
  const char* name;
  int (*run)(Run&, const std::vector<std::string>&);
  const char* usage;
  const char* help;
};

constexpr Command kCommands[] = {
    {"check", run_check, kCheckUsage, kCheckHelp},         {"disasm", run_disasm, kDisasmUsage, kDisasmHelp},
    {"image", run_image, kImageUsage, kImageHelp},         {"explain", run_explain, kExplainUsage, kExplainHelp},
    {"grammar", run_grammar, kGrammarUsage, kGrammarHelp},
};

}  // namespace

ToolRun run_tool(const std::vector<std::string>& args) {
  Run run;
  if (args.empty()) {
    run.err << kUsage;
    return run.finish(2);
  }
  if (args[0] == "--help" || args[0] == "-h") {
    run.out << kUsage;
    return run.finish(0);
  }
  if (args[0] == "--version" && args.size() == 1) {
    run.out << "t7tool " << Z7_VERSION << "\n";
    return run.finish(0);
  }
  for (const Command& c : kCommands) {
    if (args[0] != c.name) continue;
    if (wants_help(args)) {
      run.out << c.usage << c.help;
      return run.finish(0);
    }
    return run.finish(c.run(run, args));
  }
  run.err << "t7tool: comando desconhecido: " << args[0] << "\n" << kUsage;
  return run.finish(2);
}

}  // namespace z7::tool
