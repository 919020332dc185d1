// The 128-word image in the formats that FPGA and logic-simulator tools load.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tool/command_line.hpp"
#include "tool/read_hex.hpp"

namespace z7::tool {

enum class ImageFormat { Logisim, Mif, Coe, Readmemh, Bin };

// The name of each format, in the order of ImageFormat.
inline constexpr std::array<std::string_view, 5> kImageFormatNames = {"logisim", "mif", "coe", "readmemh", "bin"};

// The format of that name; nothing for any other name.
std::optional<ImageFormat> image_format(std::string_view name);

// Reads the image; returns the exact bytes of the file: text formats with CR LF line ends,
// "bin" the 256 bytes, each word high byte first.
std::string image_bytes(ImageFormat format, const HexImage& image);

// t7tool image --format FORMAT HEX [-o OUTPUT]: the image's bytes to OUTPUT or to
// standard output.
int run_image(Run& run, const Args& args);

}  // namespace z7::tool
