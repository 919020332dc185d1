// The table of t7tool's commands, which says all that the tool says of each (its usage,
// its line of the summary, its help, its options), and its entry: finds the subcommand the
// command line names (or the nearest names to one it does not know), gives its help or
// parses its arguments by the options it takes, and runs it. Every message is in
// Portuguese. Text leaves with the tool's line ends (kToolLineEnd), a memory image as its
// bytes.
#include "cli/commands.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grade/corrige.hpp"
#include "grade/report.hpp"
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
#include "tool/near_names.hpp"
#include "tool/run.hpp"
#include "tool/vectors.hpp"

namespace z7::tool {

namespace {

// The help constants hold no usage line, because run_tool prints usage_line(c) just before them.
// They stand at namespace scope since fixed_help takes them as template arguments, which needs
// objects of static storage duration.
constexpr char kCheckHelp[] =
    "Le o arquivo de descricao como o montador o le e aponta, com o numero da linha, cada\n"
    "problema que a montagem so mostraria ao usar a instrucao, ou nunca:\n"
    "  erros: linha de instrucao com menos de 19 campos, inteiro que nao e numero, Cod que\n"
    "    nao e digito hexadecimal nem marcador, marcador fora dos slots onde pode ser\n"
    "    preenchido, camp que nao nomeia slot, Palvras menor que 1, bloco sem $ENDFLAGS,\n"
    "    falta da linha $INST;\n"
    "  avisos: mnemonico com minusculas, repetido, ou que esconde um registrador, .ORG, DB,\n"
    "    uma diretiva ou um comentario; Reg ou Const que nao batem com o modelo; digito fixo\n"
    "    apagado por um campo de constante; slot que nenhum camp leva a palavra; dois\n"
    "    modelos que podem dar o mesmo codigo; codigo que nao teria quatro digitos; linha\n"
    "    de flags com a forma de uma linha de instrucao (falta $ENDFLAGS antes dela?);\n"
    "  nas linhas de efeito: os erros da notacao; instrucao sem efeito; slots lidos que nao\n"
    "    sao um campo de constante inteiro (KH:KL de uma constante de 4 bits); sext(K, N)\n"
    "    com N que nao e a largura do campo; salto relativo ao PC com um nome que nao e dos\n"
    "    seis saltos relativos (o montador poe ali o endereco), ou um dos seis que salta para\n"
    "    o campo como endereco.\n"
    "Uma linha por achado: ARQUIVO:LINHA: erro|aviso: texto.\n"
    "Saida: 0 sem achados, 1 com achados, 2 uso errado.\n";

// The row that uses this text is compiled out under __EMSCRIPTEN__, where the constant has no user
// left; maybe_unused keeps that build free of unused-variable warnings. The other constants so
// marked belong to rows left out in the same way.
[[maybe_unused]] constexpr char kDisasmHelp[] =
    "Le a imagem Intel HEX (somas de verificacao conferidas) e mostra cada palavra como a\n"
    "instrucao que a descricao da para ela: a primeira, na ordem do arquivo, cujo modelo da\n"
    "essa palavra. Registradores saem como R0 a R15 e constantes como #...H; os seis saltos\n"
    "(JND, JZD, JCD, JVD, JMPD, JSRD) mostram tambem o destino. Cada linha traz em\n"
    "comentario o endereco e a palavra, e as palavras zero do fim da imagem vem numa linha so.\n"
    "O texto monta de novo na mesma imagem; uma palavra que nenhum modelo da sai como\n"
    "comentario \"dado\" e nao volta.\n"
    "Saida: 0 sucesso, 1 erro nos arquivos, 2 uso errado.\n";

// The format names are written out here by hand, while the names accepted come from
// kImageFormatNames: a format added there must be described here too. The 256 bytes of bin are the
// 128 words at two bytes each.
constexpr char kImageHelp[] =
    "Grava as 128 palavras da imagem HEX em SAIDA (sem -o, na saida padrao) no FORMATO:\n"
    "  logisim   \"v2.0 raw\" e as palavras, para a ROM de um simulador logico\n"
    "  mif       Memory Initialization File, WIDTH=16, DEPTH=128, enderecos e dados em hexadecimal\n"
    "  coe       arquivo de coeficientes, radix 16\n"
    "  readmemh  uma palavra por linha, para o $readmemh de Verilog\n"
    "  bin       256 bytes, cada palavra com o byte alto primeiro\n"
    "Saida: 0 sucesso, 1 erro nos arquivos, 2 uso errado.\n";

constexpr char kExplainHelp[] =
    "Monta o fonte como o z7ari (os mesmos passos e os mesmos erros, sem gravar arquivo) e\n"
    "mostra, para cada linha de codigo, endereco, palavra e texto, e abaixo dela que operando\n"
    "preencheu que digito, os digitos literais do modelo e, num salto, o deslocamento e o\n"
    "destino.\n"
    "Saida: 0 sucesso, 1 erro nos arquivos ou na montagem, 2 uso errado.\n";

// The two formats are spelled here and again in the row's arguments, apart from
// kGrammarFormatNames, which decides what is accepted; the three have to change together.
[[maybe_unused]] constexpr char kGrammarHelp[] =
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

// Here -o names a folder, although the row shares kOutputOption with commands whose -o names a
// file.
[[maybe_unused]] constexpr char kVectorsHelp[] =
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

// lint's help is in two halves because lint_help puts the list of warnings between them. This half
// ends with a line end so that the list starts on a line of its own.
constexpr char kLintHelpStart[] =
    "Monta o fonte com os passos do z7ari, sem gravar arquivo, e aponta de uma vez todos os\n"
    "erros (e nao so o primeiro) e as armadilhas que montam sem aviso. Uma linha por achado:\n"
    "  FONTE:LINHA:COLUNA: erro [CODIGO]: texto      o que faria o z7ari parar (100 a 119)\n"
    "  FONTE:LINHA:COLUNA: aviso [NOME]: texto       uma armadilha\n"
    "e abaixo dele as notas (\"    nota: ...\"), o que escrever no lugar (\"    ajuda: ...\"),\n"
    "a linha do fonte e um ^ sob a coluna. Cada linha tem no maximo um erro: o que o z7ari\n"
    "daria nela, na palavra que o causa. A coluna conta caracteres (um tab conta 1). A ultima\n"
    "linha conta os achados: N erro(s), M aviso(s).\n";
// Follows the warning list directly: lint_help adds no separator, so the list has to bring its own
// final line end.
constexpr char kLintHelpEnd[] =
    "Um comentario \"; lint: ignora NOME\" na linha cala aquele aviso nela;\n"
    "\"; lint: ignora-arquivo NOME\" o cala no arquivo inteiro.\n"
    "  --breve            sem a linha do fonte e o ^\n"
    "  --uma-linha        cada achado numa linha so, as notas e ajudas depois de \" | \"\n"
    "                     (para o problem matcher de um editor), sem a linha do fonte\n"
    "  --json             um objeto JSON por achado e linha, sem a contagem\n"
    "  --cor QUANDO       sempre, nunca ou auto (o padrao: com cores quando a saida e um\n"
    "                     terminal, TERM nao e dumb e NO_COLOR nao esta definida)\n"
    "  --ignora AVISO,... cala esses avisos no arquivo inteiro\n"
    "Saida: 0 sem erros (avisos podem haver), 1 com erros, 2 uso errado.\n";

// The values of --formato are described here by hand, while kReportFormatNames decides which ones
// are accepted, so a new report format needs a line in this text as well.
[[maybe_unused]] constexpr char kCorrigeHelp[] =
    "Corrige as entregas de uma turma: cada fonte .asm de PASTA, ou cada subpasta com um fonte (o\n"
    "nome do arquivo ou da subpasta e o do aluno), ou o fonte PASTA sozinho. Monta cada um na\n"
    "memoria, confere as regras do exercicio e roda cada teste no simulador, com as palavras que o\n"
    "teste poe na memoria, nos registradores e nas entradas, e compara o fim com o que ele espera.\n"
    "O exercicio (docs/corrigir.md) e um arquivo de linhas \"chave: valor\": a descricao, o limite\n"
    "de passos, o nome do fonte, as regras e os testes, com pontos, visiveis ou ocultos.\n"
    "Cada teste de cada aluno da passou ou um motivo: nao-entregue, nao-monta (os erros do lint\n"
    "com a ajuda), contrato (falta um rotulo que o teste usa), resposta-errada (a primeira\n"
    "diferenca), nao-parou (o limite de passos e as linhas do laco), parou-errado (palavra que\n"
    "nao e instrucao, IN sem entrada, instrucao sem efeito) ou regra (a regra quebrada).\n"
    "  -o SAIDA            o relatorio vai para SAIDA (com gradescope de uma pasta: a pasta dos NOME.json)\n"
    "  --formato F         texto (o padrao), csv (uma linha por aluno, para a planilha), json, ou\n"
    "                      gradescope (o results.json de cada aluno)\n"
    "  --feedback PASTA    grava em PASTA um NOME.txt por aluno, para devolver: o que passou, o que\n"
    "                      falhou e por que; de um teste oculto, so o tipo da falha\n"
    "  --semelhantes       lista os pares de entregas parecidas, com nota de 0 a 100 e as linhas\n"
    "                      que batem: uma pista para conferir, nunca um veredito\n"
    "  --base FONTE        o codigo que todos receberam, que nao conta nos pares\n"
    "  --tarefas N         quantas entregas corrigir ao mesmo tempo (padrao: os nucleos da maquina)\n"
    "  --verifica EXERCICIO [SOLUCAO]  confere o exercicio (cada problema com a linha e o que\n"
    "                      escrever) e, dada a solucao do professor, que ela passa em todos os testes\n"
    "  --enunciado EXERCICIO           escreve o exercicio sem os testes ocultos, para publicar\n"
    "Saida: 0 quando todos foram corrigidos (quaisquer que sejam os pontos) ou o exercicio esta\n"
    "certo, 1 quando a correcao nao pode ser feita (exercicio com problemas, pasta que nao se le) ou a\n"
    "solucao nao passa, 2 uso errado.\n";

[[maybe_unused]] constexpr char kLspHelp[] =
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

// The options of each command.
constexpr Option kOutputOption = {.name = "-o", .takes_value = true, .names_file = true};

// --format, required, with the names of the formats a command writes.
constexpr Option format_option(std::span<const std::string_view> names) {
  // Designated initializers must keep the order in which Option declares its fields, and a field
  // left out, such as names_file, takes its default. The function is constexpr so that the option
  // tables below can be built at compile time.
  return {.name = "--format",
          .takes_value = true,
          .required = true,
          .choices = names,
          .unknown_choice = "formato desconhecido"};
}

// The option tables must come before kCommands, whose rows refer to them. An option shown in a
// row's arguments or help is text only; its entry in the table is what describes it to the parser.
constexpr Option kImageOptions[] = {format_option(kImageFormatNames), kOutputOption};
[[maybe_unused]] constexpr Option kGrammarOptions[] = {
    format_option(kGrammarFormatNames), {.name = "--nome", .takes_value = true}, kOutputOption};
// An array even for a single option, because a row takes its options as a list.
[[maybe_unused]] constexpr Option kVectorsOptions[] = {kOutputOption};
// --cor has a closed list of choices with its own message for a wrong one. --ignora has none,
// since its value can be several names joined by commas, which would match no single choice.
constexpr Option kLintOptions[] = {
    {.name = "--json"},
    {.name = "--breve"},
    {.name = "--uma-linha"},
    {.name = "--cor", .takes_value = true, .choices = kLintColourNames, .unknown_choice = "cor desconhecida"},
    {.name = "--ignora", .takes_value = true},
};
// run's help comes from run_help and not from a constant above, so a new option has to be added
// here, in the row's arguments and in the text that run_help gives.
[[maybe_unused]] constexpr Option kRunOptions[] = {{.name = "--passos", .takes_value = true},
                                                   {.name = "--entrada", .takes_value = true},
                                                   {.name = "--memoria", .takes_value = true},
                                                   {.name = "--registrador", .takes_value = true},
                                                   {.name = "--imagem"},
                                                   {.name = "--traco"},
                                                   {.name = "--json"}};

// --formato is not made with format_option because it has another name and may be left out, text
// being the default. --verifica and --enunciado are plain flags without takes_value: the exercise
// file written after them is an ordinary argument, not the option's value.
[[maybe_unused]] constexpr Option kCorrigeOptions[] = {
    kOutputOption,
    {.name = "--formato",
     .takes_value = true,
     .choices = grade::kReportFormatNames,
     .unknown_choice = "formato desconhecido"},
    {.name = "--feedback", .takes_value = true, .names_file = true},
    {.name = "--semelhantes"},
    {.name = "--base", .takes_value = true, .names_file = true},
    {.name = "--tarefas", .takes_value = true},
    {.name = "--verifica"},
    {.name = "--enunciado"},
};

// Listed although it changes nothing, so that the command line editors pass is described to the
// parser and not taken for a wrong use.
[[maybe_unused]] constexpr Option kLspOptions[] = {{.name = "--stdio"}};

// A help that is a fixed text.
template <const char* Text>
std::string fixed_help() {
  // With the text as a template parameter, each help becomes a separate function without
  // arguments, the same shape as lint_help, so the rows can hold either kind in .help and run_tool
  // calls both alike.
  return Text;
}

// lint's help, with the list of its avisos from lint's own table.
std::string lint_help() { return kLintHelpStart + lint_warning_list() + kLintHelpEnd; }

// One row a command, which is all that t7tool says of it (see Command): a new command is a
// row here and a file of its own.
// The page's module keeps only the rows that it runs (check, image, explain, lint), so that
// it links nothing of the others.
// clang-format off
constexpr Command kCommands[] = {
    {.name = "check",
     .run = run_check,
     .arguments = "DESCRICAO",
     .summary = "verifica um arquivo de descricao do conjunto de instrucoes",
     .help = fixed_help<kCheckHelp>},
#ifndef __EMSCRIPTEN__
    {.name = "disasm",
     .run = run_disasm,
     .arguments = "DESCRICAO ARQUIVO.hex",
     .summary = "desmonta uma imagem HEX",
     .help = fixed_help<kDisasmHelp>},
#endif
    {.name = "image",
     .run = run_image,
     .arguments = "--format FORMATO ARQUIVO.hex [-o SAIDA]",
     .summary = "grava a imagem de 128 palavras para FPGA e simuladores",
     .help = fixed_help<kImageHelp>,
     .options = kImageOptions},
    {.name = "explain",
     .run = run_explain,
     .arguments = "DESCRICAO FONTE",
     .summary = "monta o fonte e explica cada palavra de codigo",
     .help = fixed_help<kExplainHelp>},
#ifndef __EMSCRIPTEN__
    {.name = "grammar",
     .run = run_grammar,
     .arguments = "DESCRICAO --format textmate|vim [--nome NOME] [-o SAIDA]",
     .summary = "grava o realce de sintaxe para editores",
     .help = fixed_help<kGrammarHelp>,
     .options = kGrammarOptions},
    {.name = "vectors",
     .run = run_vectors,
     .arguments = "DESCRICAO [-o PASTA]",
     .summary = "grava vetores de teste do decodificador de cada instrucao",
     .help = fixed_help<kVectorsHelp>,
     .options = kVectorsOptions},
#endif
    {.name = "lint",
     .run = run_lint,
     .arguments = "DESCRICAO FONTE [--json] [--breve] [--uma-linha] [--cor QUANDO] [--ignora AVISO[,AVISO...]]",
     .summary = "aponta todos os erros do fonte e as armadilhas",
     .help = lint_help,
     .options = kLintOptions},
#ifndef __EMSCRIPTEN__
    {.name = "run",
     .run = run_run,
     .arguments = "DESCRICAO FONTE|ARQUIVO.hex [--passos N] [--entrada P:V[,V...]] [--memoria NOME=V[,V...]] [--registrador R=V] [--imagem] [--traco] [--json]",
     .summary = "executa o programa com o efeito de cada instrucao",
     .help = run_help,
     .options = kRunOptions},
    // Its library stands above tool/ (src/grade/).
    {.name = "corrige",
     .run = grade::run_corrige,
     .arguments = "EXERCICIO PASTA [-o SAIDA] [--formato texto|csv|json|gradescope] [--feedback PASTA] [--semelhantes] [--base FONTE] [--tarefas N]",
     .summary = "corrige as entregas de uma turma com os testes do exercicio",
     .help = fixed_help<kCorrigeHelp>,
     .options = kCorrigeOptions},
#endif
#ifndef __EMSCRIPTEN__
    // Its library stands above tool/ (src/lsp/). The page has no standard streams to serve
    // over: its module leaves the server out.
    {.name = "lsp",
     .run = lsp::run_lsp,
     .arguments = "[--stdio]",
     .summary = "servidor de linguagem para editores (LSP)",
     .help = fixed_help<kLspHelp>,
     .options = kLspOptions},
#endif
};
// clang-format on

// The summary's layout: a command's usage two spaces in, wrapped before an argument that
// would pass the width, its continuation under its first argument; the line that says
// what it does in its own column, below the usage when the usage reaches that column or
// takes more than one line.
constexpr std::size_t kSummaryWidth = 80;
// Counted from 0, so 34 characters stand before the description. "  check DESCRICAO" is 17
// characters long and gets 17 spaces of padding.
constexpr std::size_t kSummaryColumn = 34;

// The lines of t7tool's summary that the table gives a command.
std::string summary_entry(const Command& c) {
  // The entry grows in one string, line ends included, so the length of the current line is always
  // text.size() - line_start.
  std::string text = std::string("  ") + c.name;
  // The column of the first argument, one space after the name: "  lint" has 6 characters, so its
  // continuation lines start their arguments at column 7.
  const std::size_t indent = text.size() + 1;
  // Offset in text where the current line begins. It stays 0 until the usage is wrapped, and the
  // test after the loop relies on that to tell whether it takes more than one line.
  std::size_t line_start = 0;
  // An argument is what stands between spaces outside brackets: "[--cor QUANDO]" is one.
  const std::string_view arguments = c.arguments;
  std::size_t from = 0;
  // Brackets nest, as in "[--ignora AVISO[,AVISO...]]", so a count is needed and not a yes or no.
  // They must balance in a row's arguments: an unclosed one would keep the depth above 0 to the
  // end, and the text from there on would be missing from the summary.
  int depth = 0;
  // Runs one step past the end, where a space is assumed, so that the last argument is closed by
  // the same code as the others and nothing is read outside the view.
  for (std::size_t i = 0; i <= arguments.size(); ++i) {
    const char ch = i < arguments.size() ? arguments[i] : ' ';
    if (ch == '[') ++depth;
    if (ch == ']') --depth;
    // Only a space outside brackets ends an argument. "--format FORMATO" without brackets
    // therefore counts as two, and a line may break between them.
    if (ch != ' ' || depth != 0) continue;
    const std::string_view argument = arguments.substr(from, i - from);
    from = i + 1;
    // Arises from two spaces in a row, or from a command with no arguments, whose empty text still
    // gives one pass of the loop.
    if (argument.empty()) continue;
    // The 1 is the space before the argument, and a line of exactly 80 characters still fits. For
    // lint the line holds 70 characters after "[--cor QUANDO]"; the last argument would add 1 + 27
    // and make 98, so it goes to a new line. An argument is never split, even when it alone passes
    // the width.
    if (text.size() - line_start + 1 + argument.size() > kSummaryWidth) {
      text += "\n";
      // Taken after the line end is added, so that the line end does not count in the new line's
      // length.
      line_start = text.size();
      // One space short of the indent, because the space added before every argument supplies the
      // last one.
      text.append(indent - 1, ' ');
    }
    text += ' ';
    text += argument;
  }
  // The 1 keeps at least one space between usage and description: a usage of 33 characters shares
  // its line, one of 34 does not. "  disasm DESCRICAO ARQUIVO.hex" has 30 and stays; image's usage
  // has 47 and pushes its description to the next line.
  if (line_start != 0 || text.size() + 1 > kSummaryColumn) {
    text += "\n";
    line_start = text.size();
  }
  // The subtraction is unsigned and relies on the test above: here the current line is either new
  // and empty, which gives 34 spaces, or at most 33 characters long. A longer one would wrap round
  // to a huge count.
  text.append(kSummaryColumn - (text.size() - line_start), ' ');
  // The description is added as it stands, without wrapping.
  return text + c.summary + "\n";
}

// t7tool's summary: the usage of every command of the table and what it does.
std::string summary() {
  // Commands appear in the order of the table's rows, and only those compiled into this build, so
  // the page's module lists just the commands it can run.
  std::string text = "uso: t7tool COMANDO ARGUMENTOS\n";
  for (const Command& c : kCommands) text += summary_entry(c);
  return text +
         "\"t7tool COMANDO --help\" mostra a ajuda de um comando, \"t7tool --version\" a versao.\n"
         "Saida: 0 sucesso, 1 achados ou erros, 2 uso errado; run tem um codigo para cada parada\n"
         "(t7tool run --help).\n";
}

// "comando desconhecido: lnit (talvez lint)": the names of the table nearest to `name`.
std::string unknown_command(const std::string& name) {
  // Filled from the same table that run_tool searches, so a name suggested is a command that this
  // build has.
  NearNames names;
  for (const Command& c : kCommands) names.add(c.name);
  const std::vector<std::string> nearest = names.nearest(name);
  std::string text = "t7tool: comando desconhecido: " + name;
  // Without a near name the message ends here, which avoids an empty "(talvez )".
  if (nearest.empty()) return text + "\n";
  // These are views into the strings of nearest, which must therefore stay alive until joined has
  // built the message.
  const std::vector<std::string_view> choices(nearest.begin(), nearest.end());
  return joined({text, " (talvez ", choice_list(choices), ")\n"});
}

}  // namespace

// args starts at the subcommand, without the program's name. Each path ends in run.finish with the
// exit status: 0 for help and version, 2 for a wrong use, otherwise what the command itself
// returned.
ToolRun run_tool(const std::vector<std::string>& args, const ToolEnvironment& environment, ToolSinks sinks) {
  // Made before any argument is looked at, because the messages about a wrong use go out through
  // it too.
  Run run(environment, sinks);
  // Has to come first: the tests below read args[0], which does not exist in an empty vector.
  if (args.empty()) {
    // The same summary goes to err with status 2 when the command is missing, and to out with
    // status 0 when it was asked for.
    run.err << summary();
    return run.finish(2);
  }
  // Only the first argument is looked at here, so whatever follows --help is ignored. A --help
  // after a command's name is dealt with in the loop below.
  if (args[0] == "--help" || args[0] == "-h") {
    run.out << summary();
    return run.finish(0);
  }
  // Accepted only alone. With anything after it, --version matches no row of the table and ends as
  // an unknown command, with status 2.
  if (args[0] == "--version" && args.size() == 1) {
    run.out << "t7tool " << Z7_VERSION << "\n";
    return run.finish(0);
  }
  for (const Command& c : kCommands) {
    if (args[0] != c.name) continue;
    // Asked before the arguments are parsed, so that "t7tool image --help" gives the help although
    // the required --format is missing.
    if (wants_help(args)) {
      run.out << usage_line(c) << c.help();
      return run.finish(0);
    }
    // Must precede parse, which receives only the arguments: the row, with the options it allows,
    // reaches run through this call.
    run.start(c);
    std::optional<Args> parsed = run.parse(args);
    // An empty result means that the arguments were not accepted; the command is then not run and
    // the status is 2.
    return run.finish(parsed ? c.run(run, *parsed) : 2);
  }
  // Reached only when no row has the name, since a row that matches always returns. The message
  // about the name comes first and the whole summary after it. In the page's module, the commands
  // left out of the table end here as well.
  run.err << unknown_command(args[0]) << summary();
  return run.finish(2);
}

}  // namespace z7::tool
