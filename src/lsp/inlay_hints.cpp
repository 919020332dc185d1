// Inlay hints: before each code line, its address and code word as the listing has them
// ("0003 2204"), and where the HEX image puts the word when that is not its address (the
// image takes the code lines in order, whatever their addresses: the trap lint calls
// fora-de-posicao), or that the image leaves it out. From the first line with an erro on,
// whose word means nothing and after which the addresses may say nothing either (a line
// that pass 1 left unread), there is no hint. Reads an analysis; writes InlayHints.
#include <string>

#include "core/numbers.hpp"
#include "lsp/features.hpp"
#include "output/writers.hpp"

namespace z7::lsp {

std::string inlay_hints(Analysis& a, const Range& range) {
  if (!a.readable()) return "null";
  std::int32_t first_error = 0;
  for (const tool::Finding& f : a.findings()) {
    if (f.severity == tool::Severity::Error && (first_error == 0 || f.line < first_error)) first_error = f.line;
  }
  tool::JsonWriter w;
  w.begin_array();
  std::size_t k = 0;  // the line's place among the code lines: its word of the image
  for (const SourceLine& l : a.assembly().code_lines) {
    const std::size_t slot = k++;
    if (first_error != 0 && l.line_number >= first_error) break;
    if (l.code.size() != 4 || !is_hex_text(l.code)) continue;
    const Position at = a.position_of(l.line_number, 0);
    if (at.line < range.start.line || at.line > range.end.line) continue;
    std::string label = std::string(l.address) + " " + std::string(l.code);
    std::string tooltip = "endereço " + std::string(l.address) + ", palavra " + std::string(l.code);
    if (slot >= kImageWords) {
      label += " fora da imagem";
      tooltip += "; a imagem .hex guarda só as primeiras " + std::to_string(kImageWords) + " linhas de código";
    } else if (hex_value(l.address) != static_cast<std::int32_t>(slot)) {
      const std::string place = hex_text(static_cast<std::int64_t>(slot), 4);
      label += " imagem " + place;
      tooltip += "; na imagem .hex ela é a palavra " + place + ", e não a do seu endereço";
    }
    w.begin_object().key("position");
    write_position(w, at);
    w.member("label", label).member("tooltip", tooltip).member("paddingRight", true).end_object();
  }
  return w.end_array().take();
}

}  // namespace z7::lsp
