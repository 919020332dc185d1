// The page's form of t7tool's texts: the words and phrases of the table with their accents,
// a capital first letter kept, and what is not a word of the text (a quoted token, a file
// name, an id, a word in capitals, a part of a longer word) left as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/accents.hpp"

namespace {

TEST(Accented, TheTablesWordsAndPhrasesAndNothingElse) {
  struct Case {
    std::string plain;
    std::string accented;
  };
  const std::vector<Case> cases = {
      {"Instrucao com formato invalido.", "Instrução com formato inválido."},
      {"ADDD nao e uma instrucao de z7.isa", "ADDD não é uma instrução de z7.isa"},
      {"a forma e: LDL Rn, #K; rotulo nao aceito", "a forma é: LDL Rn, #K; rótulo não aceito"},
      {"literais: digito 1 = 6, digitos 3-4 = 00", "literais: dígito 1 = 6, dígitos 3-4 = 00"},
      {"Numero nao esta na base hexadecimal.", "Número não está na base hexadecimal."},
      {"1 registrador e 1 constante", "1 registrador e 1 constante"},  // "e" is "and" here
      {"esta linha e a seguinte", "esta linha e a seguinte"},
      {"\"nao\" nao e uma palavra", "\"nao\" não é uma palavra"},
      {"de descricao.isa ou dir/nao", "de descricao.isa ou dir/nao"},
      {"resultado nao-monta; aviso fora-de-posicao", "resultado nao-monta; aviso fora-de-posicao"},
      {"NAO ROTULO naos sozinho", "NAO ROTULO naos sozinho"},
      {"Ultima saida; Ja", "Última saída; Já"},
      {"", ""},
      {"ação já escrita", "ação já escrita"},
  };
  for (const Case& c : cases) EXPECT_EQ(z7::tool::accented(c.plain), c.accented) << c.plain;
}

}  // namespace
