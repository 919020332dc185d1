// The 128-word image in the formats that FPGA and logic-simulator tools load.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tool/read_hex.hpp"

namespace z7::tool {

enum class ImageFormat { Logisim, Mif, Coe, Readmemh, Bin };

// "logisim", "mif", "coe", "readmemh" or "bin"; nothing for any other name.
std::optional<ImageFormat> image_format(std::string_view name);

// Reads the image; returns the exact bytes of the file: text formats with CR LF line ends,
// "bin" the 256 bytes, each word high byte first.
std::string image_bytes(ImageFormat format, const HexImage& image);

}  // namespace z7::tool
