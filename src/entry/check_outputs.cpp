// Before anything is written: every output the run will write (the HEX image, the listing,
// the symbol file, debug.inf) is checked against the source and the description, by name
// and as the same file reached another way. Reads the run's names; reports a match.
#include "diag/errors.hpp"
#include "entry/driver.hpp"

namespace z7 {

bool outputs_clear_of_inputs(const RunOptions& options, const std::string& source_name, Reporter& rep) {
  const std::string status_name = kStatusFileName;
  std::vector<const std::string*> outputs{&options.hex_name};
  if (options.list_mode != 0) outputs.push_back(&options.listing_name);
  if (options.debug_mode == 1) {
    outputs.push_back(&options.symbol_name);
    outputs.push_back(&status_name);
  }
  const auto is_input = [&](const std::string& name) {
    for (const std::string* input : {&source_name, &options.description_name}) {
      if (name == *input || same_file(name, *input)) return true;
    }
    return false;
  };
  for (const std::string* output : outputs) {
    if (!is_input(*output)) continue;
    Report report = Report::about_file(ReportKind::SameFile, *output);
    // In debug mode the report goes into debug.inf: not when that is an input itself.
    if (options.debug_mode == 1 && is_input(status_name)) {
      rep.keep(std::move(report));
    } else {
      rep.write(std::move(report), options.debug_mode);
    }
    return false;
  }
  return true;
}

}  // namespace z7
