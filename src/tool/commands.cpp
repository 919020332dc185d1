// Reads the command line of t7tool, runs the subcommand it names over the files it names,
// and collects what goes to standard output and standard error. Help and usage texts
// live here; every message is in Portuguese. Text leaves with the tool's line ends
// (kToolLineEnd), a memory image as its bytes.
#include "tool/commands.hpp"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "tool/check_description.hpp"
#include "tool/disassemble.hpp"
#include "tool/explain.hpp"
#include "tool/findings.hpp"
#include "tool/grammar.hpp"
#include "tool/lint.hpp"
#include "tool/read_hex.hpp"
#include "tool/run.hpp"
#include "tool/vectors.hpp"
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
    "  vectors DESCRICAO [-o PASTA]    grava vetores de teste do decodificador de cada instrucao\n"
    "  lint DESCRICAO FONTE [--json] [--breve]\n"
    "                                  aponta todos os erros do fonte e as armadilhas\n"
    "  run DESCRICAO FONTE [--passos N] [--entrada P:V[,V...]] [--imagem] [--traco] [--json]\n"
    "                                  executa o programa com o efeito de cada instrucao\n"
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

constexpr const char* kVectorsUsage = "uso: t7tool vectors DESCRICAO [-o PASTA]\n";
constexpr const char* kVectorsHelp =
    "Grava em PASTA (sem -o, na pasta atual; criada se falta) vetores de teste para conferir o\n"
    "decodificador de um processador com a descricao, a palavra que cada linha deve dar\n"
    "calculada pelas regras do proprio montador:\n"
    "  vetores-N.asm      fontes que o z7ari monta sem erro, cada um com no maximo 128 linhas de\n"
    "                     codigo (cabe na imagem): cada registrador com R0 e R15, cada constante\n"
    "                     no menor valor do campo, -1, 0, 1 e no maior, e nos seis saltos (JND,\n"
    "                     JZD, JCD, JVD, JMPD, JSRD) rotulos nos deslocamentos extremos;\n"
    "  vetores.txt        arquivo, endereco, palavra, instrucao e o que a linha testa, e no fim o\n"
    "                     que nao foi testado e por que;\n"
    "  vetores-erros.txt  para cada constante, valores fora do campo, com o erro que cada linha,\n"
    "                     montada sozinha, deve dar (CODIGO TEXTO).\n"
    "O que nao e testado aparece tambem na saida padrao, como aviso na linha da descricao.\n"
    "Saida: 0 sucesso, 1 erro nos arquivos ou nenhuma instrucao a testar, 2 uso errado.\n";

constexpr const char* kLintUsage = "uso: t7tool lint DESCRICAO FONTE [--json] [--breve]\n";
constexpr const char* kLintHelp =
    "Monta o fonte com os passos do z7ari, sem gravar arquivo, e aponta de uma vez todos os\n"
    "erros (e nao so o primeiro) e as armadilhas que montam sem aviso. Uma linha por achado:\n"
    "  FONTE:LINHA:COLUNA: erro [CODIGO]: texto      o que faria o z7ari parar (100 a 119)\n"
    "  FONTE:LINHA:COLUNA: aviso [NOME]: texto       uma armadilha\n"
    "e abaixo dele as notas (\"    nota: ...\"), a linha do fonte e um ^ sob a coluna.\n"
    "Avisos: alem-da-imagem, fora-de-posicao, valor-de-rotulo, salto-absoluto,\n"
    "nome-lido-como-numero, rotulo-registrador. Um comentario \"; lint: ignora NOME\" na\n"
    "linha cala aquele aviso nela. A ultima linha conta os achados: N erro(s), M aviso(s).\n"
    "  --breve  sem a linha do fonte e o ^\n"
    "  --json   um objeto JSON por achado e linha, sem a contagem\n"
    "Saida: 0 sem erros (avisos podem haver), 1 com erros, 2 uso errado.\n";

// Collects a run's streams. Text goes through the two writers, so every "\n" leaves as the
// tool's line end; raw() keeps bytes as they are (a memory image).
class Run {
 public:
  TextOut out{kToolLineEnd};
  TextOut err{kToolLineEnd};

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

  // Reports a file that could not be written; returns `ok`.
  // Whether `output` names the input file, by name or as the same file; says so.
  bool output_is_input(const std::string& output, const std::string& input) {
    if (output != input && !same_file(output, input)) return false;
    err << output << ": erro: arquivo de saida igual ao de entrada\n";
    return true;
  }

  bool written(const std::string& name, bool ok) {
    if (!ok) err << name << ": erro: nao foi possivel gravar o arquivo\n";
    return ok;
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

// The arguments of a command that takes --format NAME and -o FILE in any order beside its
// input files; --format is required. Reports a usage error and returns nothing on one.
struct FormatArgs {
  std::string format;
  std::optional<std::string> output;
  std::vector<std::string> inputs;
};

std::optional<FormatArgs> format_args(Run& run, const std::vector<std::string>& args, const char* command,
                                      const char* usage_text) {
  std::optional<std::string> format;
  FormatArgs parsed;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--format" || a == "-o") {
      if (i + 1 == args.size()) {
        run.usage(command, a + " sem valor", usage_text);
        return std::nullopt;
      }
      (a == "-o" ? parsed.output : format) = args[++i];
    } else if (a.size() > 1 && a.front() == '-') {
      run.usage(command, "opcao desconhecida: " + a, usage_text);
      return std::nullopt;
    } else {
      parsed.inputs.push_back(a);
    }
  }
  if (!format) {
    run.usage(command, "falta --format", usage_text);
    return std::nullopt;
  }
  parsed.format = *format;
  return parsed;
}

int run_image(Run& run, const std::vector<std::string>& args) {
  std::optional<FormatArgs> parsed = format_args(run, args, "image", kImageUsage);
  if (!parsed) return 2;
  const std::string& format_name = parsed->format;
  const std::optional<std::string>& output = parsed->output;
  const std::vector<std::string>& inputs = parsed->inputs;
  std::optional<ImageFormat> format = image_format(format_name);
  if (!format) {
    return run.usage("image", "formato desconhecido: " + format_name + " (logisim, mif, coe, readmemh ou bin)",
                     kImageUsage);
  }
  if (inputs.size() != 1) return run.usage("image", "e preciso um arquivo HEX", kImageUsage);
  if (output && run.output_is_input(*output, inputs[0])) return 1;

  std::optional<HexImage> image = hex_input(run, inputs[0]);
  if (!image) return 1;
  std::string bytes = image_bytes(*format, *image);
  if (!output) {
    run.raw(bytes);
    return 0;
  }
  return run.written(*output, write_file(*output, bytes)) ? 0 : 1;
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

int run_grammar(Run& run, const std::vector<std::string>& args) {
  std::optional<FormatArgs> parsed = format_args(run, args, "grammar", kGrammarUsage);
  if (!parsed) return 2;
  const std::string& format_name = parsed->format;
  const std::optional<std::string>& output = parsed->output;
  const std::vector<std::string>& inputs = parsed->inputs;
  std::optional<GrammarFormat> format = grammar_format(format_name);
  if (!format)
    return run.usage("grammar", "formato desconhecido: " + format_name + " (textmate ou vim)", kGrammarUsage);
  if (inputs.size() != 1) return run.usage("grammar", "e preciso um arquivo de descricao", kGrammarUsage);
  if (output && run.output_is_input(*output, inputs[0])) return 1;
  std::optional<std::string> description = run.input(inputs[0]);
  if (!description) return 1;
  InstrList instr_list;
  load_instruction_set_text(instr_list, *description);
  std::string name = inputs[0];
  if (std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  const std::string text = write_grammar(*format, instr_list, name);
  if (!output) {
    run.out << text;
    return 0;
  }
  return run.written(*output, write_text_file(*output, text)) ? 0 : 1;
}

int run_vectors(Run& run, const std::vector<std::string>& args) {
  std::optional<std::string> folder;
  std::vector<std::string> inputs;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o") {
      if (i + 1 == args.size()) return run.usage("vectors", a + " sem valor", kVectorsUsage);
      folder = args[++i];
    } else if (a.size() > 1 && a.front() == '-') {
      return run.usage("vectors", "opcao desconhecida: " + a, kVectorsUsage);
    } else {
      inputs.push_back(a);
    }
  }
  if (inputs.size() != 1) return run.usage("vectors", "e preciso um arquivo de descricao", kVectorsUsage);
  std::optional<std::string> description = run.input(inputs[0]);
  if (!description) return 1;
  std::string name = inputs[0];
  if (std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  VectorSet set = make_vectors(*description, name);
  for (const Finding& f : set.skipped) run.out << format_finding(inputs[0], f) << "\n";
  if (set.files.empty()) {
    run.err << inputs[0] << ": erro: nenhuma instrucao pode ser testada\n";
    return 1;
  }
  std::string prefix;
  if (folder) {
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);
    prefix = *folder + "/";
  }
  for (const VectorFile& file : set.files) {
    const std::string path = prefix + file.name;
    if (run.output_is_input(path, inputs[0])) return 1;
    if (!run.written(path, write_text_file(path, file.text))) return 1;
  }
  run.out << "vetores: " << std::to_string(set.vector_count) << " linhas em " << std::to_string(set.source_count)
          << (set.source_count == 1 ? " fonte" : " fontes") << ", " << std::to_string(set.error_count)
          << " linhas fora da faixa em vetores-erros.txt\n";
  return 0;
}

int run_lint(Run& run, const std::vector<std::string>& args) {
  LintFormat format;
  std::vector<std::string> inputs;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") {
      format.json = true;
    } else if (a == "--breve") {
      format.brief = true;
    } else if (a.size() > 1 && a.front() == '-') {
      return run.usage("lint", "opcao desconhecida: " + a, kLintUsage);
    } else {
      inputs.push_back(a);
    }
  }
  if (inputs.size() != 2) return run.usage("lint", "sao precisos a descricao e o fonte", kLintUsage);
  std::vector<LintFinding> findings;
  std::optional<std::string> description = read_lint_input(inputs[0], findings);
  std::optional<std::string> source = description ? read_lint_input(inputs[1], findings) : std::nullopt;
  if (description && source) findings = lint_program(inputs[0], *description, inputs[1], *source);
  run.out << format_lint(findings, format);
  for (const LintFinding& f : findings) {
    if (f.error) return 1;
  }
  return 0;
}

int run_run(Run& run, const std::vector<std::string>& args) { return run_command(args, run.out, run.err); }

struct Command {
  const char* name;
  int (*run)(Run&, const std::vector<std::string>&);
  const char* usage;
  const char* help;
};

constexpr Command kCommands[] = {
    {"check", run_check, kCheckUsage, kCheckHelp},
    {"disasm", run_disasm, kDisasmUsage, kDisasmHelp},
    {"image", run_image, kImageUsage, kImageHelp},
    {"explain", run_explain, kExplainUsage, kExplainHelp},
    {"grammar", run_grammar, kGrammarUsage, kGrammarHelp},
    {"vectors", run_vectors, kVectorsUsage, kVectorsHelp},
    {"lint", run_lint, kLintUsage, kLintHelp},
    {"run", run_run, kRunUsage, kRunHelp},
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
