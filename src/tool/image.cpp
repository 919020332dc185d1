// Writes the 128 words of an image as a logic-simulator ROM file ("v2.0 raw" and the words,
// eight to a line), a Memory Initialization File (WIDTH=16, DEPTH=128, hexadecimal radixes),
// a coefficient file (radix 16), a $readmemh file (one word a line) or 256 raw bytes.
#include "tool/image.hpp"

#include "core/numbers.hpp"
#include "io/textio.hpp"

namespace z7::tool {

namespace {

std::string word_text(const HexImage& image, std::size_t k) { return hex_text(image.word(k), 4); }

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void write_logisim(TextOut& out, const HexImage& image) {
  // The simulator writes its own files in lower case; both cases read the same.
  out << "v2.0 raw\n";
  for (std::size_t k = 0; k < kImageWords; ++k) {
    out << lower(word_text(image, k)) << (k % 8 == 7 ? "\n" : " ");
  }
}

void write_mif(TextOut& out, const HexImage& image) {
  out << "WIDTH=16;\nDEPTH=128;\n\nADDRESS_RADIX=HEX;\nDATA_RADIX=HEX;\n\nCONTENT BEGIN\n";
  for (std::size_t k = 0; k < kImageWords; ++k) {
    out << "\t" << hex_text(static_cast<std::int64_t>(k), 2) << " : " << word_text(image, k) << ";\n";
  }
  out << "END;\n";
}

void write_coe(TextOut& out, const HexImage& image) {
  out << "memory_initialization_radix=16;\nmemory_initialization_vector=\n";
  for (std::size_t k = 0; k < kImageWords; ++k) {
    out << word_text(image, k) << (k + 1 == kImageWords ? ";\n" : ",\n");
  }
}

void write_readmemh(TextOut& out, const HexImage& image) {
  for (std::size_t k = 0; k < kImageWords; ++k) out << word_text(image, k) << "\n";
}

}  // namespace

std::optional<ImageFormat> image_format(std::string_view name) {
  for (std::size_t i = 0; i < kImageFormatNames.size(); ++i) {
    if (kImageFormatNames[i] == name) return static_cast<ImageFormat>(i);
  }
  return std::nullopt;
}

std::string image_bytes(ImageFormat format, const HexImage& image) {
  if (format == ImageFormat::Bin) return std::string(image.bytes.begin(), image.bytes.end());
  TextOut out;
  switch (format) {
    case ImageFormat::Logisim: write_logisim(out, image); break;
    case ImageFormat::Mif: write_mif(out, image); break;
    case ImageFormat::Coe: write_coe(out, image); break;
    case ImageFormat::Readmemh: write_readmemh(out, image); break;
    case ImageFormat::Bin: break;
  }
  return out.captured();
}

int run_image(Run& run, const Args& args) {
  if (args.inputs.size() != 1) return run.usage("e preciso um arquivo HEX");
  const std::string& input = args.inputs[0];
  const std::optional<std::string> output = args.value("-o");
  if (output && run.output_is_input(*output, input)) return 1;
  std::optional<HexImage> image = read_hex_input(run, input);
  if (!image) return 1;
  // The parser took only a format of kImageFormatNames.
  return run.put_bytes(output, image_bytes(*image_format(*args.value("--format")), *image));
}

}  // namespace z7::tool
