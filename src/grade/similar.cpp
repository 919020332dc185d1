// The search for similar submissions: normalises each source's code lines, hashes every
// run of kLinesPerGram of them, keeps the fingerprints that winnowing picks, indexes them,
// and scores each pair that shares one by the share of its fingerprints in common; then
// writes the pairs with their matching lines side by side. Reads the sources and the
// description's instructions; writes the pairs.
#include "grade/similar.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "passes/passes.hpp"
#include "tool/charset.hpp"
#include "tool/findings.hpp"
#include "tool/json.hpp"

namespace z7::grade {

namespace {

std::uint64_t text_hash(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

std::uint64_t mixed(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// A source line as shown beside another: its code, as the tool prints it.
std::string shown(std::string_view line) { return tool::printed_line(code_text(line)); }

// A source as compared: its normal lines, the hash of every run of them, and the source
// lines as shown.
struct Document {
  std::vector<NormalLine> lines;
  std::vector<std::uint64_t> grams;                           // gram i: lines i .. i + kLinesPerGram - 1
  std::vector<std::pair<std::uint64_t, std::size_t>> prints;  // fingerprint, its first gram
  std::vector<std::string> source;                            // the source's lines as shown, from line 1
};

std::vector<std::uint64_t> grams_of(const std::vector<NormalLine>& lines) {
  std::vector<std::uint64_t> grams;
  if (lines.size() < kLinesPerGram) {
    // A short program is one run of all its lines.
    if (lines.empty()) return grams;
    std::uint64_t h = 0;
    for (const NormalLine& l : lines) h = mixed(h, text_hash(l.text));
    grams.push_back(h);
    return grams;
  }
  std::vector<std::uint64_t> hashes;
  hashes.reserve(lines.size());
  for (const NormalLine& l : lines) hashes.push_back(text_hash(l.text));
  for (std::size_t i = 0; i + kLinesPerGram <= hashes.size(); ++i) {
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < kLinesPerGram; ++k) h = mixed(h, hashes[i + k]);
    grams.push_back(h);
  }
  return grams;
}

// Winnowing: the least hash of each window of kWindow grams (the rightmost of equal ones),
// each pick once, with its gram.
std::vector<std::pair<std::uint64_t, std::size_t>> winnowed(const std::vector<std::uint64_t>& grams) {
  std::vector<std::pair<std::uint64_t, std::size_t>> picks;
  const std::size_t window = std::min(kWindow, grams.size());
  std::size_t last = grams.size();  // the gram picked last
  for (std::size_t start = 0; start + window <= grams.size(); ++start) {
    std::size_t least = start;
    for (std::size_t i = start; i < start + window; ++i) {
      if (grams[i] <= grams[least]) least = i;
    }
    if (least != last) picks.emplace_back(grams[least], least);
    last = least;
  }
  return picks;
}

Document document_of(std::string_view source, const InstrList& instructions) {
  Document d;
  d.lines = normal_lines(source, instructions);
  d.grams = grams_of(d.lines);
  // One entry a fingerprint, at its first gram.
  std::unordered_set<std::uint64_t> seen;
  for (const auto& pick : winnowed(d.grams)) {
    if (seen.insert(pick.first).second) d.prints.push_back(pick);
  }
  LineReader reader{std::string(source)};
  std::string line;
  while (fetch_line(line, reader) == 0) d.source.push_back(line);
  return d;
}

std::uint64_t pair_key(std::size_t a, std::size_t b) { return (std::uint64_t{a} << 32) | b; }

// The lines of two matching grams, side by side, each pair once, in the order of a.
std::vector<SimilarLine> matching_lines(const Document& a, const Document& b,
                                        const std::vector<std::pair<std::size_t, std::size_t>>& grams) {
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  for (const auto& [ga, gb] : grams) {
    const std::size_t run = std::min({kLinesPerGram, a.lines.size() - ga, b.lines.size() - gb});
    for (std::size_t k = 0; k < run; ++k) pairs.emplace_back(a.lines[ga + k].line, b.lines[gb + k].line);
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  std::vector<SimilarLine> out;
  for (const auto& [la, lb] : pairs) {
    if (out.size() == kShownLines) break;
    const auto text = [](const Document& d, std::int32_t n) {
      return n >= 1 && static_cast<std::size_t>(n) <= d.source.size() ? shown(d.source[static_cast<std::size_t>(n - 1)])
                                                                      : std::string();
    };
    out.push_back(SimilarLine{la, lb, text(a, la), text(b, lb)});
  }
  return out;
}

}  // namespace

std::vector<NormalLine> normal_lines(std::string_view source, const InstrList& instructions) {
  std::vector<NormalLine> out;
  LineReader reader{std::string(source)};
  std::string line;
  std::int32_t number = 0;
  while (fetch_line(line, reader) == 0) {
    ++number;
    uppercase_source(line);
    TextOut scratch;
    Reporter rep(scratch);
    std::string text;
    std::size_t pos = 0;
    bool kept = false;
    for (std::string_view t = next_token(line, pos); !t.empty(); t = next_token(line, pos)) {
      const TokenClass cls = classify_token(t, instructions, rep, Place::as_read(number, 0));
      rep.error_flag = 0;
      if (cls == TC_COMMENT) break;
      switch (cls) {
        case TC_INSTRUCTION:
        case TC_DB:
          kept = true;
          text += std::string(t) + " ";
          break;
        case TC_REGISTER: text += "R "; break;
        case TC_CONSTANT:
          if (std::optional<std::int32_t> v = parse_constant(t, rep, Place::as_read(number, 0))) {
            text += "#" + std::to_string(*v) + " ";
          } else {
            text += "#? ";
          }
          rep.error_flag = 0;
          break;
        case TC_NAME: text += "L "; break;
        default: break;  // label definitions, directives
      }
    }
    if (kept) out.push_back(NormalLine{std::move(text), number});
  }
  return out;
}

std::vector<SimilarPair> similar_pairs(const InstrList& instructions, const std::vector<std::string_view>& sources,
                                       std::string_view base) {
  std::vector<Document> docs;
  docs.reserve(sources.size());
  for (std::string_view s : sources) docs.push_back(document_of(s, instructions));
  // The code given to every student: any run of its lines, winnowed or not.
  std::unordered_set<std::uint64_t> given;
  for (std::uint64_t g : grams_of(normal_lines(base, instructions))) given.insert(g);

  std::unordered_map<std::uint64_t, std::vector<std::size_t>> holders;
  for (std::size_t i = 0; i < docs.size(); ++i) {
    for (const auto& [print, gram] : docs[i].prints) {
      if (given.count(print) == 0) holders[print].push_back(i);
    }
  }
  // What each source keeps once the given and the common fingerprints are left out.
  std::vector<std::size_t> kept(docs.size(), 0);
  std::unordered_map<std::uint64_t, std::size_t> shared;
  for (const auto& [print, list] : holders) {
    if (list.size() > kCommonHolders) continue;
    for (std::size_t i : list) ++kept[i];
    for (std::size_t x = 0; x < list.size(); ++x) {
      for (std::size_t y = x + 1; y < list.size(); ++y) ++shared[pair_key(list[x], list[y])];
    }
  }
  std::vector<SimilarPair> pairs;
  for (const auto& [key, common] : shared) {
    SimilarPair p;
    p.a = static_cast<std::size_t>(key >> 32);
    p.b = static_cast<std::size_t>(key & 0xFFFFFFFFu);
    const std::size_t all = kept[p.a] + kept[p.b] - common;
    p.score = static_cast<int>(common * 100 / all);
    if (p.score >= kListedScore) pairs.push_back(std::move(p));
  }
  std::sort(pairs.begin(), pairs.end(), [](const SimilarPair& x, const SimilarPair& y) {
    if (x.score != y.score) return x.score > y.score;
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  });
  // The matching lines of the pairs listed.
  for (std::size_t k = 0; k < pairs.size() && k < kListedPairs; ++k) {
    SimilarPair& p = pairs[k];
    const Document& a = docs[p.a];
    const Document& b = docs[p.b];
    std::unordered_map<std::uint64_t, std::size_t> in_b;
    for (const auto& [print, gram] : b.prints) in_b.emplace(print, gram);
    std::vector<std::pair<std::size_t, std::size_t>> grams;
    for (const auto& [print, gram] : a.prints) {
      const auto it = in_b.find(print);
      const auto h = holders.find(print);
      if (it != in_b.end() && h != holders.end() && h->second.size() <= kCommonHolders)
        grams.emplace_back(gram, it->second);
    }
    p.lines = matching_lines(a, b, grams);
  }
  return pairs;
}

std::string similar_text(const std::vector<std::string>& names, const std::vector<SimilarPair>& pairs) {
  std::string out =
      "semelhantes: pares cujas instrucoes batem depois de igualar registradores, rotulos, a escrita das "
      "constantes, maiusculas, comentarios e linhas em branco; a nota (0 a 100) e a parte das impressoes do par "
      "que os dois tem. Um par e uma pista para conferir, nunca um veredito: dois programas curtos se parecem por "
      "acaso ou por partirem do mesmo exemplo (--base).\n";
  if (pairs.empty()) return out + "  nenhum par com nota " + std::to_string(kListedScore) + " ou mais\n";
  for (std::size_t k = 0; k < pairs.size() && k < kListedPairs; ++k) {
    const SimilarPair& p = pairs[k];
    out += "\n  " + names[p.a] + " e " + names[p.b] + ": " + std::to_string(p.score) + "\n";
    // The left column as wide as its widest line, in characters.
    const auto characters = [](const std::string& t) { return tool::characters_before(t, t.size()); };
    std::size_t width = 0;
    for (const SimilarLine& l : p.lines) width = std::max(width, characters(l.text_a));
    for (const SimilarLine& l : p.lines) {
      std::string left = std::to_string(l.line_a);
      left.insert(0, left.size() < 4 ? 4 - left.size() : 0, ' ');
      std::string text_a = l.text_a;
      text_a.append(width - characters(l.text_a), ' ');
      std::string right = std::to_string(l.line_b);
      right.insert(0, right.size() < 4 ? 4 - right.size() : 0, ' ');
      out += tool::joined({"    ", left, ": ", text_a, "  | ", right, ": ", l.text_b, "\n"});
    }
  }
  if (pairs.size() > kListedPairs) {
    out += "\n  e mais " + std::to_string(pairs.size() - kListedPairs) + " pares com nota " +
           std::to_string(kListedScore) + " ou mais (--formato json lista todos)\n";
  }
  return out;
}

std::string similar_json(const std::vector<std::string>& names, const std::vector<SimilarPair>& pairs) {
  std::string out = "[";
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const SimilarPair& p = pairs[k];
    out += (k == 0 ? "{" : ", {") + std::string("\"a\": ") + tool::json_string(names[p.a]) +
           ", \"b\": " + tool::json_string(names[p.b]) + ", \"nota\": " + std::to_string(p.score) + ", \"linhas\": [";
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
      const SimilarLine& l = p.lines[i];
      out += (i == 0 ? "{" : ", {") + std::string("\"linha_a\": ") + std::to_string(l.line_a) +
             ", \"texto_a\": " + tool::json_string(l.text_a) + ", \"linha_b\": " + std::to_string(l.line_b) +
             ", \"texto_b\": " + tool::json_string(l.text_b) + "}";
    }
    out += "]}";
  }
  return out + "]";
}

}  // namespace z7::grade
