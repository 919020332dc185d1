// Before anything is written: every output the run will write (the HEX image, the listing,
// the symbol file, debug.inf) is checked against the source and the description, as the
// same existing file by whatever name or link; and debug.inf, which is started before the
// source is read, against an input that does not exist yet but names it. Reads the run's
// names; reports a match.
#include "diag/errors.hpp"
#include "entry/driver.hpp"

namespace z7 {

bool outputs_clear_of_inputs(const RunOptions& options, const std::string& source_name, Reporter& rep) {
  const std::string status_name = kStatusFileName;
  const std::string* const inputs[] = {&source_name, &options.description_name};
  std::vector<const std::string*> outputs{&options.hex_name};
  if (options.list_mode != 0) outputs.push_back(&options.listing_name);
  if (options.debug_mode == 1) {
    outputs.push_back(&options.symbol_name);
    outputs.push_back(&status_name);
  }
  // An input that does not exist is no matter for the HEX image, the listing and the
  // symbol file: they are written after it was read, and its opening fails first. But
  // debug.inf is written before: a source named after it would be made by it and read.
  const std::string* made_by_status = nullptr;
  if (options.debug_mode == 1) {
    for (const std::string* input : inputs) {
      if (!file_exists(*input) && same_entry(status_name, *input)) made_by_status = input;
    }
  }
  if (made_by_status != nullptr) {
    // As for any source that does not open; not written, as debug.inf would be the source.
    rep.keep(Report::about_file(ReportKind::OpenFailure, *made_by_status));
    return false;
  }
  const auto is_input = [&](const std::string& name) {
    for (const std::string* input : inputs) {
      if (same_file(name, *input)) return true;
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
