// The table of t7tool's commands and its entry: finds the subcommand the command line
// names, gives its help or parses its arguments by the options it takes, and runs it.
// Help and usage texts and the options of each command live here; every message is in
// Portuguese. Text leaves with the tool's line ends (kToolLineEnd), a memory image as its
// bytes.
#include "tool/commands.hpp"

#include <optional>
#include <span>
#include <string_view>

#ifndef __EMSCRIPTEN__
#include "lsp/lsp.hpp"
#endif
#include "tool/check.hpp"
#include "tool/command_line.hpp"
#include "tool/disasm.hpp"
#include "tool/explain.hpp"
#include "tool/grammar.hpp"
#include "tool/image.hpp"
#include "tool/lint.hpp"
#include "tool/run.hpp"
#include "tool/vectors.hpp"

namespace z7::tool {

namespace {

// Written to standard output for --help, and to standard error, with status 2, when there is no
// command or an unknown one. It is fixed text, not built from kCommands: a new row there needs its
// entry here too.
constexpr const char* kUsage =
    "uso: t7tool COMANDO ARGUMENTOS\n"
    "  check DESCRICAO                 verifica um arquivo de descricao do conjunto de instrucoes\n"
    "  disasm DESCRICAO ARQUIVO.hex    desmonta uma imagem HEX\n"
    "  image --format FORMATO ARQUIVO.hex [-o SAIDA]\n"
    "                                  grava a imagem de 128 palavras para FPGA e simuladores\n"
    "  explain DESCRICAO FONTE         monta o fonte e explica cada palavra de codigo\n"
    "  grammar DESCRICAO --format textmate|vim [--nome NOME] [-o SAIDA]\n"
    "                                  grava o realce de sintaxe para editores\n"
    "  vectors DESCRICAO [-o PASTA]    grava vetores de teste do decodificador de cada instrucao\n"
    "  lint DESCRICAO FONTE [--json] [--breve] [--uma-linha] [--cor QUANDO]\n"
    "       [--ignora AVISO[,AVISO...]]\n"
    "                                  aponta todos os erros do fonte e as armadilhas\n"
    "  run DESCRICAO FONTE [--passos N] [--entrada P:V[,V...]] [--imagem] [--traco] [--json]\n"
    "                                  executa o programa com o efeito de cada instrucao\n"
    "  lsp [--stdio]                   servidor de linguagem para editores (LSP)\n"
    "\"t7tool COMANDO --help\" mostra a ajuda de um comando, \"t7tool --version\" a versao.\n"
    "Saida: 0 sucesso, 1 achados ou erros, 2 uso errado.\n";

// Ends in a newline because run_tool writes the help text straight after it.
constexpr const char* kCheckUsage = "uso: t7tool check DESCRICAO\n";
// Status 1 covers warnings as well as errors, since run_check returns it for a finding of either
// kind. The lint command differs: warnings alone leave it at 0.
constexpr const char* kCheckHelp =
    "Le o arquivo de descricao como o montador o le e aponta, com o numero da linha, cada\n"
    "problema que a montagem so mostraria ao usar a instrucao, ou nunca:\n"
    "  erros: linha de instrucao com menos de 19 campos, inteiro que nao e numero, Cod que\n"
    "    nao e digito hexadecimal nem marcador, marcador fora dos slots onde pode ser\n"
    "    preenchido, camp que nao nomeia slot, Palvras menor que 1, bloco sem $ENDFLAGS,\n"
    "    falta da linha $INST;\n"
    "  avisos: mnemonico com minusculas, repetido, ou que esconde um registrador, .ORG, DB,\n"
    "    uma diretiva ou um comentario; Reg ou Const que nao batem com o modelo; dois\n"
    "    modelos que podem dar o mesmo codigo; codigo que nao teria quatro digitos; linha\n"
    "    de flags com a forma de uma linha de instrucao (falta $ENDFLAGS antes dela?).\n"
    "Uma linha por achado: ARQUIVO:LINHA: erro|aviso: texto.\n"
    "Saida: 0 sem achados, 1 com achados, 2 uso errado.\n";

constexpr const char* kDisasmUsage = "uso: t7tool disasm DESCRICAO ARQUIVO.hex\n";
// The first match in file order decides, so when two templates can give the same word, reordering
// the description changes what is shown; check warns of such pairs. For a jump the target is
// address + 1 + displacement: at address 5 a displacement of 4 leads to 10.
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
// The format names must agree with kImageFormatNames, which the parser checks against: a name
// listed here alone would be refused as a usage error. The sizes hang together: 128 words of 16
// bits are the 256 bytes of bin.
constexpr const char* kImageHelp =
    "Grava as 128 palavras da imagem HEX em SAIDA (sem -o, na saida padrao) no FORMATO:\n"
    "  logisim   \"v2.0 raw\" e as palavras, para a ROM de um simulador logico\n"
    "  mif       Memory Initialization File, WIDTH=16, DEPTH=128, enderecos e dados em hexadecimal\n"
    "  coe       arquivo de coeficientes, radix 16\n"
    "  readmemh  uma palavra por linha, para o $readmemh de Verilog\n"
    "  bin       256 bytes, cada palavra com o byte alto primeiro\n"
    "Saida: 0 sucesso, 1 erro nos arquivos, 2 uso errado.\n";

constexpr const char* kExplainUsage = "uso: t7tool explain DESCRICAO FONTE\n";
// The displacement of a jump is target - address - 1, so a jump at address 10 to a label at 7 has
// 7 - 10 - 1 = -4. A negative one goes back.
constexpr const char* kExplainHelp =
    "Monta o fonte como o z7ari (os mesmos passos e os mesmos erros, sem gravar arquivo) e\n"
    "mostra, para cada linha de codigo, endereco, palavra e texto, e abaixo dela que operando\n"
    "preencheu que digito, os digitos literais do modelo e, num salto, o deslocamento e o\n"
    "destino.\n"
    "Saida: 0 sucesso, 1 erro nos arquivos ou na montagem, 2 uso errado.\n";

constexpr const char* kGrammarUsage = "uso: t7tool grammar DESCRICAO --format textmate|vim [--nome NOME] [-o SAIDA]\n";
// The two format names repeat kGrammarFormatNames, the list the parser accepts, and have to change
// together with it.
constexpr const char* kGrammarHelp =
    "Grava em SAIDA (sem -o, na saida padrao) o realce de sintaxe dos fontes para o conjunto\n"
    "de instrucoes da descricao, lendo cada linha como o montador a le: mnemonicos,\n"
    "registradores R0 a R15, diretivas, DB, constantes, definicoes de rotulo, referencias\n"
    "(#NOME), nomes e comentarios.\n"
    "  textmate  gramatica TextMate (JSON), para o Visual Studio Code e outros editores\n"
    "  vim       arquivo de sintaxe do Vim\n"
    "  --nome NOME  o nome da linguagem (source.NOME, o nome da sintaxe do Vim, os nomes de\n"
    "               arquivo sugeridos), para nao se confundir com a z7 que vem com o montador;\n"
    "               uma letra minuscula, depois letras, digitos, _ ou - (sem --nome: z7)\n"
    "Saida: 0 sucesso, 1 erro nos arquivos, 2 uso errado.\n";

constexpr const char* kVectorsUsage = "uso: t7tool vectors DESCRICAO [-o PASTA]\n";
// The limit of 128 code lines comes from the image, with one word for each line: 300 lines need at
// least three files. The lines of vetores-erros.txt are meant to be assembled one at a time
// because the assembler stops at its first error, which would hide those after it.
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

constexpr const char* kLintUsage =
    "uso: t7tool lint DESCRICAO FONTE [--json] [--breve] [--uma-linha] [--cor QUANDO] [--ignora AVISO[,AVISO...]]\n";
// An error carries the code the assembler would stop with, 100 to 119; a warning carries a name,
// the same one that --ignora and the "; lint:" comments take. The words for --cor must agree with
// kLintColourNames, which the parser checks. The status follows errors alone: five warnings and no
// error end with 0.
constexpr const char* kLintHelp =
    "Monta o fonte com os passos do z7ari, sem gravar arquivo, e aponta de uma vez todos os\n"
    "erros (e nao so o primeiro) e as armadilhas que montam sem aviso. Uma linha por achado:\n"
    "  FONTE:LINHA:COLUNA: erro [CODIGO]: texto      o que faria o z7ari parar (100 a 119)\n"
    "  FONTE:LINHA:COLUNA: aviso [NOME]: texto       uma armadilha\n"
    "e abaixo dele as notas (\"    nota: ...\"), o que escrever no lugar (\"    ajuda: ...\"),\n"
    "a linha do fonte e um ^ sob a coluna. Cada linha tem no maximo um erro: o que o z7ari\n"
    "daria nela, na palavra que o causa. A coluna conta caracteres (um tab conta 1).\n"
    "Avisos: alem-da-imagem, fora-de-posicao, valor-de-rotulo, salto-absoluto,\n"
    "nome-lido-como-numero, rotulo-registrador, constante-em-salto, ldl-ldh-misturados,\n"
    "salto-fora-da-imagem. Um comentario \"; lint: ignora NOME\" na linha cala aquele aviso\n"
    "nela; \"; lint: ignora-arquivo NOME\" o cala no arquivo inteiro. A ultima linha conta os\n"
    "achados: N erro(s), M aviso(s).\n"
    "  --breve            sem a linha do fonte e o ^\n"
    "  --uma-linha        cada achado numa linha so, as notas e ajudas depois de \" | \"\n"
    "                     (para o problem matcher de um editor), sem a linha do fonte\n"
    "  --json             um objeto JSON por achado e linha, sem a contagem\n"
    "  --cor QUANDO       sempre, nunca ou auto (o padrao: com cores quando a saida e um\n"
    "                     terminal e NO_COLOR nao esta definida)\n"
    "  --ignora AVISO,... cala esses avisos no arquivo inteiro\n"
    "Saida: 0 sem erros (avisos podem haver), 1 com erros, 2 uso errado.\n";

constexpr const char* kRunUsage =
    "uso: t7tool run DESCRICAO FONTE [--passos N] [--entrada P:V[,V...]] [--imagem] [--traco] [--json]\n";
// V spans both readings of a 16-bit word: -1 and 65535 are the same word, 0FFFFH. In the sample
// output 0032 is hexadecimal and 50 its decimal value, 3 * 16 + 2. A stop other than hlt gives
// status 1, even the step limit. The check command can tell of sem-efeito beforehand: once one
// instruction states its effect, it warns of each reachable and decodable one that states none.
constexpr const char* kRunHelp =
    "Monta o fonte como o lint (sem gravar arquivo) e executa o programa desde o reset, com o\n"
    "que cada instrucao faz escrito nas linhas \"efeito:\" da descricao. Mostra cada saida\n"
    "quando acontece (porta 1: 0032 (50)) e, no fim, por que parou, os passos, o PC, os\n"
    "registradores, as flags e as palavras da memoria que o programa mudou.\n"
    "  --passos N          para depois de N instrucoes (padrao 1000000)\n"
    "  --entrada P:V,...   as palavras que IN le da porta P (0 a 15), em ordem; V em decimal\n"
    "                      (-32768 a 65535) ou em hexadecimal com H no fim (0FFFFH); uma vez por porta\n"
    "  --imagem            carrega so a imagem HEX de 128 palavras, como a placa, e nao os dados DB\n"
    "  --traco             uma linha por passo: passo, endereco, palavra, linha do fonte e o que mudou\n"
    "  --json              um objeto JSON\n"
    "Paradas: hlt, passos (o limite), entrada (IN sem entrada na porta), invalida (palavra que\n"
    "nenhuma instrucao da), sem-efeito (instrucao sem linha de efeito).\n"
    "Saida: 0 em hlt, 1 em outra parada ou erro, 2 uso errado.\n";

// Marked maybe_unused because the Emscripten build leaves out the lsp row, where this text, the
// help below and kLspOptions are used; that build could otherwise warn of unused constants.
[[maybe_unused]] constexpr const char* kLspUsage = "uso: t7tool lsp [--stdio]\n";
// Status 0 needs both steps of the protocol's ending, shutdown and then exit; a client that just
// closes the conversation gives 1.
[[maybe_unused]] constexpr const char* kLspHelp =
    "Servidor da Language Server Protocol 3.17 para editores, pela entrada e pela saida\n"
    "padrao: o editor o inicia e conversa com ele. Enquanto se escreve, mostra os erros e os\n"
    "avisos do lint em cada linha, as correcoes como acoes rapidas, a ajuda de cada palavra,\n"
    "o que completar, onde cada rotulo e definido e usado (e o renomeia), e o endereco e a\n"
    "palavra de cada linha de codigo. A descricao de um fonte e a que a configuracao\n"
    "z7.descricao do editor da, ou o arquivo .isa da pasta do fonte ou da mais proxima acima\n"
    "dela que tenha um (z7.isa, se houver; senao o primeiro pelo nome).\n"
    "  --stdio   aceito e sem efeito (os editores o passam): a conversa e sempre pela\n"
    "            entrada e pela saida padrao\n"
    "Saida: 0 depois de shutdown e exit, 1 quando o cliente fecha a conversa antes, 2 uso\n"
    "errado.\n";

// The options of each command, beside its usage text.
constexpr Option kOutputOption = {.name = "-o", .takes_value = true, .names_file = true};

// --format, required, with the names of the formats a command writes.
constexpr Option format_option(std::span<const std::string_view> names) {
  // The span points at the names without owning them, so the array passed in must outlive the
  // option. With required set, parse reports "falta --format" when it is absent; unknown_choice
  // opens the message for a wrong name, as in "formato desconhecido: vhdl (textmate ou vim)" for
  // grammar.
  return {.name = "--format",
          .takes_value = true,
          .required = true,
          .choices = names,
          .unknown_choice = "formato desconhecido"};
}

// -o stays optional: when it is not given Args::value returns nothing, which put_text and
// put_bytes take to mean standard output.
constexpr Option kImageOptions[] = {format_option(kImageFormatNames), kOutputOption};
// --nome has no choices and does not name a file, so the parser passes on whatever text it gets;
// the rule for NOME in the help is not applied at that stage.
constexpr Option kGrammarOptions[] = {
    format_option(kGrammarFormatNames), {.name = "--nome", .takes_value = true}, kOutputOption};
// Here -o names a folder. names_file covers that too: an empty value is refused by the parser
// before run_vectors is called.
constexpr Option kVectorsOptions[] = {kOutputOption};
// A flag needs just its name, since takes_value is false by default. --ignora takes a list
// separated by commas and so cannot use choices, which compare the value as a whole: "a,b" would
// equal no single name.
constexpr Option kLintOptions[] = {
    {.name = "--json"},
    {.name = "--breve"},
    {.name = "--uma-linha"},
    {.name = "--cor", .takes_value = true, .choices = kLintColourNames, .unknown_choice = "cor desconhecida"},
    {.name = "--ignora", .takes_value = true},
};
// --entrada is given once for each port, so it may stand several times among the parsed options:
// Args::values returns them all, Args::value just the last. The parser keeps N and P:V as text and
// checks no number in them.
constexpr Option kRunOptions[] = {{.name = "--passos", .takes_value = true},
                                  {.name = "--entrada", .takes_value = true},
                                  {.name = "--imagem"},
                                  {.name = "--traco"},
                                  {.name = "--json"}};
// The option has no effect but must be listed: parse refuses an option that is not in the
// command's table, and editors pass this one.
[[maybe_unused]] constexpr Option kLspOptions[] = {{.name = "--stdio"}};

// One row a command: a new command is a row here and a file of its own.
constexpr Command kCommands[] = {
    {"check", run_check, kCheckUsage, kCheckHelp, {}},
    {"disasm", run_disasm, kDisasmUsage, kDisasmHelp, {}},
    {"image", run_image, kImageUsage, kImageHelp, kImageOptions},
    {"explain", run_explain, kExplainUsage, kExplainHelp, {}},
    {"grammar", run_grammar, kGrammarUsage, kGrammarHelp, kGrammarOptions},
    {"vectors", run_vectors, kVectorsUsage, kVectorsHelp, kVectorsOptions},
    {"lint", run_lint, kLintUsage, kLintHelp, kLintOptions},
    {"run", run_run, kRunUsage, kRunHelp, kRunOptions},
#ifndef __EMSCRIPTEN__
    // The language server stands on the floor above these commands' (src/lsp/); its row is
    // here while the table is. The page has no standard streams to serve over: its module
    // leaves the server out.
    {"lsp", lsp::run_lsp, kLspUsage, kLspHelp, kLspOptions},
#endif
};

}  // namespace

// args[0] is the command's name, not the program's. General options are tried first, then the
// table; a matching row gives its help or has its arguments parsed and its function run. Run gets
// no sinks here, so both streams are collected in memory, and each path returns them with its
// status through finish().
ToolRun run_tool(const std::vector<std::string>& args, const ToolEnvironment& environment) {
  Run run(environment);
  // Must come first, because the tests below read args[0].
  if (args.empty()) {
    run.err << kUsage;
    return run.finish(2);
  }
  // Later arguments are ignored: "--help lint" shows the general help, while "lint --help" shows
  // that of lint.
  if (args[0] == "--help" || args[0] == "-h") {
    run.out << kUsage;
    return run.finish(0);
  }
  // Has to stand alone: "--version x" falls through to the table, matches no row and ends as an
  // unknown command.
  if (args[0] == "--version" && args.size() == 1) {
    run.out << "t7tool " << Z7_VERSION << "\n";
    return run.finish(0);
  }
  for (const Command& c : kCommands) {
    // The match is exact and sensitive to case. The names in the table are distinct, so at most
    // one row is run.
    if (args[0] != c.name) continue;
    // Asked before parse, which would refuse the request: --help is in no command's options, and
    // "image --help" also lacks the required --format.
    if (wants_help(args)) {
      run.out << c.usage << c.help;
      return run.finish(0);
    }
    // Must precede parse, which reads the command's options, and its name for usage errors,
    // through the pointer set here.
    run.start(c);
    std::optional<Args> parsed = run.parse(args);
    // When parsed is empty, parse has already written the problem and the usage, so only the
    // status 2 is left to give. Otherwise the command's own status goes out unchanged.
    return run.finish(parsed ? c.run(run, *parsed) : 2);
  }
  // An option placed before the command lands here too: in "--json lint" the first argument is
  // taken for a command name. Both texts go to standard error, so standard output stays empty.
  run.err << "t7tool: comando desconhecido: " << args[0] << "\n" << kUsage;
  return run.finish(2);
}

}  // namespace z7::tool
