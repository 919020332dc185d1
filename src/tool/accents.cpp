// The accented form of t7tool's Portuguese, for the page: the table of the words and phrases
// that t7tool writes without their accents, and the walk over a text that puts them back,
// word by word, the longest phrase first. Reads a text; writes a new one.
#include "tool/accents.hpp"

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

namespace z7::tool {

namespace {

struct Accent {
  std::string_view plain;
  std::string_view accented;
};

// The words as t7tool writes them, in lower case, and as they are written. "e" (is), "esta"
// (is) and "da" (gives) stand only in phrases, where they cannot be "and", "this" or "of the".
// clang-format off
constexpr std::array kAccents = std::to_array<Accent>({
  {"nao e", "não é"}, {"nao esta", "não está"}, {"nao da", "não dá"}, {"nunca e", "nunca é"},
  {"so e", "só é"}, {"forma e", "forma é"}, {"cujo nome e", "cujo nome é"}, {"nenhum e", "nenhum é"},
  {"esta e a seguinte", "esta é a seguinte"}, {"instrucao e a de", "instrução é a de"},
  {"seu endereco e", "seu endereço é"}, {"e lido", "é lido"}, {"e sempre", "é sempre"},
  {"e um dado", "é um dado"}, {"e um nome", "é um nome"}, {"e um rotulo", "é um rótulo"},
  {"e um campo", "é um campo"}, {"e uma definicao", "é uma definição"}, {"e uma funcao", "é uma função"},
  {"da o", "dá o"},
  {"alcanca", "alcança"}, {"alem", "além"}, {"apos", "após"}, {"area", "área"}, {"aritmetico", "aritmético"},
  {"ate", "até"}, {"atraves", "através"}, {"automatico", "automático"}, {"binaria", "binária"},
  {"binario", "binário"}, {"cabecalho", "cabeçalho"}, {"codigo", "código"}, {"codigos", "códigos"},
  {"comeca", "começa"}, {"comecam", "começam"}, {"comentario", "comentário"}, {"comentarios", "comentários"},
  {"condicao", "condição"}, {"contem", "contém"}, {"conteudo", "conteúdo"}, {"correcao", "correção"},
  {"correcoes", "correções"}, {"dao", "dão"}, {"declaracao", "declaração"}, {"definicao", "definição"},
  {"definicoes", "definições"}, {"descricao", "descrição"}, {"descricoes", "descrições"},
  {"diferenca", "diferença"}, {"diferencas", "diferenças"}, {"digito", "dígito"}, {"digitos", "dígitos"},
  {"distancia", "distância"}, {"endereco", "endereço"}, {"enderecos", "endereços"}, {"entao", "então"},
  {"espaco", "espaço"}, {"espacos", "espaços"}, {"estao", "estão"}, {"execucao", "execução"},
  {"exercicio", "exercício"}, {"exercicios", "exercícios"}, {"explicacao", "explicação"}, {"funcao", "função"},
  {"funcoes", "funções"}, {"ha", "há"}, {"impressoes", "impressões"}, {"indice", "índice"}, {"indices", "índices"},
  {"inicio", "início"}, {"instrucao", "instrução"}, {"instrucoes", "instruções"}, {"invalida", "inválida"},
  {"invalidas", "inválidas"}, {"invalido", "inválido"}, {"invalidos", "inválidos"}, {"ja", "já"},
  {"laco", "laço"}, {"lacos", "laços"}, {"logico", "lógico"}, {"maiuscula", "maiúscula"},
  {"maiusculas", "maiúsculas"}, {"memoria", "memória"}, {"memorias", "memórias"}, {"minuscula", "minúscula"},
  {"minusculas", "minúsculas"}, {"mnemonico", "mnemônico"}, {"mnemonicos", "mnemônicos"}, {"nao", "não"},
  {"necessario", "necessário"}, {"notacao", "notação"}, {"numeracao", "numeração"}, {"numerico", "numérico"},
  {"numero", "número"}, {"numeros", "números"}, {"obrigatoria", "obrigatória"}, {"obrigatorio", "obrigatório"},
  {"opcao", "opção"}, {"opcoes", "opções"}, {"operacao", "operação"}, {"operacoes", "operações"},
  {"padrao", "padrão"}, {"pagina", "página"}, {"parametro", "parâmetro"}, {"poe", "põe"}, {"porem", "porém"},
  {"posicao", "posição"}, {"possivel", "possível"}, {"proxima", "próxima"}, {"proximo", "próximo"},
  {"relatorio", "relatório"}, {"rotulo", "rótulo"}, {"rotulos", "rótulos"}, {"saida", "saída"}, {"saidas", "saídas"}, {"sao", "são"},
  {"sequencia", "sequência"}, {"simbolo", "símbolo"}, {"simbolos", "símbolos"}, {"so", "só"},
  {"solucao", "solução"}, {"subtracao", "subtração"}, {"tambem", "também"}, {"tres", "três"},
  {"ultima", "última"}, {"ultimas", "últimas"}, {"ultimo", "último"}, {"ultimos", "últimos"},
  {"unica", "única"}, {"unico", "único"}, {"util", "útil"}, {"valido", "válido"}, {"validos", "válidos"},
  {"vao", "vão"}, {"variavel", "variável"}, {"variaveis", "variáveis"}, {"verificacao", "verificação"},
  {"versao", "versão"}, {"visivel", "visível"}, {"voce", "você"},
});
// clang-format on

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A byte that belongs to a word: a letter, a digit, '_' or any byte of a UTF-8 letter.
bool in_word(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
// Whether the character at `i`, beside a word, makes it a part of a name rather than a word
// of the text: a path, a hyphenated id ("nao-monta", "fora-de-posicao"), or a dot between
// two words (a file name), not one that ends a sentence.
bool joins_name(std::string_view text, std::size_t i) {
  const char c = text[i];
  if (c == '/' || c == '\\' || c == '-') return true;
  return c == '.' && i > 0 && i + 1 < text.size() && in_word(text[i - 1]) && in_word(text[i + 1]);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

using EntryMap = std::unordered_map<std::string_view, std::vector<const Accent*>>;

// The table's entries by their first word, the longest first.
EntryMap entries_by_first_word() {
  EntryMap map;
  for (const Accent& a : kAccents) {
    std::vector<const Accent*>& list = map[a.plain.substr(0, a.plain.find(' '))];
    auto at = list.begin();
    while (at != list.end() && (*at)->plain.size() >= a.plain.size()) ++at;
    list.insert(at, &a);
  }
  return map;
}

// Whether `text` from `at` is `plain`, its first letter in either case and the rest as the
// table writes it, followed by no letter of the same word.
bool matches(std::string_view text, std::size_t at, std::string_view plain) {
  if (text.size() - at < plain.size()) return false;
  if (lower(text[at]) != plain[0]) return false;
  if (text.substr(at + 1, plain.size() - 1) != plain.substr(1)) return false;
  const std::size_t end = at + plain.size();
  return end == text.size() || (!in_word(text[end]) && !joins_name(text, end));
}

// `accented` with its first letter in capitals.
void append_capital(std::string& out, std::string_view accented) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kCapitals = {
      {{"á", "Á"}, {"é", "É"}, {"í", "Í"}, {"ó", "Ó"}, {"ú", "Ú"}}};
  for (const auto& [small, capital] : kCapitals) {
    if (accented.substr(0, small.size()) == small) {
      out += capital;
      out += accented.substr(small.size());
      return;
    }
  }
  out += static_cast<char>(accented[0] - 'a' + 'A');
  out += accented.substr(1);
}

}  // namespace

std::string accented(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  static const EntryMap entries = entries_by_first_word();
  bool quoted = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (!is_letter(c) || quoted || (i > 0 && (in_word(text[i - 1]) || joins_name(text, i - 1)))) {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && in_word(text[end])) ++end;
    std::string word(text.substr(i, end - i));
    word[0] = lower(word[0]);
    const Accent* hit = nullptr;
    if (const auto found = entries.find(word); found != entries.end()) {
      for (const Accent* a : found->second) {
        if (matches(text, i, a->plain)) {
          hit = a;
          break;
        }
      }
    }
    if (hit == nullptr) {
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    if (text[i] >= 'A' && text[i] <= 'Z') {
      append_capital(out, hit->accented);
    } else {
      out += hit->accented;
    }
    i += hit->plain.size();
  }
  return out;
}

}  // namespace z7::tool
