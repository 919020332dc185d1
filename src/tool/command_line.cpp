// The front end of every command: the one parser of options, and the run that collects
// what a command writes and reports its failures to read or write a file. Reads the
// command's arguments and files; writes the run's streams and the command's outputs.
#include "tool/command_line.hpp"

#include <algorithm>

#include "isa/load_instruction_set.hpp"
#include "tool/charset.hpp"

namespace z7::tool {

// The text ends in a newline, so Run::usage can write it straight after the line that states the
// problem.
std::string usage_line(const Command& command) {
  return joined({"uso: t7tool ", command.name, " ", command.arguments, "\n"});
}

std::string choice_list(std::span<const std::string_view> choices) {
  std::string list;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // The separator goes before an item, and the one before the last is " ou ": three choices give
    // "a, b ou c", one gives "a", none an empty text.
    if (i != 0) list += i + 1 == choices.size() ? " ou " : ", ";
    list += choices[i];
  }
  return list;
}

// A flag is stored with an empty value, and an optional holding an empty text still has a value,
// so this answers for flags too.
bool Args::has(std::string_view option) const { return value(option).has_value(); }

std::optional<std::string> Args::value(std::string_view option) const {
  std::optional<std::string> last;
  for (const auto& [name, given] : options) {
    // No early exit: a later match overwrites an earlier one, so "-o a -o b" gives b.
    if (name == option) last = given;
  }
  return last;
}

std::vector<std::string> Args::values(std::string_view option) const {
  std::vector<std::string> all;
  for (const auto& [name, given] : options) {
    if (name == option) all.push_back(given);
  }
  return all;
}

// Starts at 1 because args[0] is the command's name. It does not know which options take values,
// so "-o --help" asks for help too.
bool wants_help(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--help" || args[i] == "-h") return true;
  }
  return false;
}

ToolRun Run::finish(int status) {
  ToolRun r;
  r.status = status;
  r.out = out.captured() + raw_;
  r.err = err.captured();
  r.unread_input = unread_input_;
  return r;
}

// Needs start() first, since command_ is null until then.
int Run::usage(std::string_view problem) {
  err << "t7tool " << command_->name << ": " << problem << "\n" << usage_line(*command_);
  return 2;
}

std::optional<Args> Run::parse(const std::vector<std::string>& args) {
  Args parsed;
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "-" alone is a name, as every argument after "--" is.
    if (options_ended || a.size() < 2 || a.front() != '-') {
      parsed.inputs.push_back(a);
      continue;
    }
    // Must come after the test above, which sends a second "--" to the inputs once the options
    // have ended.
    if (a == "--") {
      options_ended = true;
      continue;
    }
    const Option* option = nullptr;
    for (const Option& o : command_->options) {
      // The whole argument must equal the name: "--format=mif" matches no option.
      if (o.name == a) option = &o;
    }
    if (option == nullptr) {
      usage("opcao desconhecida: " + a);
      return std::nullopt;
    }
    if (!option->takes_value) {
      // Stores the table's name, not the argument's: Args keeps a string_view, which would dangle
      // if it pointed into args and args went first.
      parsed.options.emplace_back(option->name, std::string());
    } else if (i + 1 == args.size()) {
      usage(a + " sem valor");
      return std::nullopt;
    } else if (option->names_file && args[i + 1].empty()) {
      usage(a + " com nome vazio");
      return std::nullopt;
    } else {
      // Taken whatever it looks like, and skipped by ++i: in "-o -- x" the value is "--", the
      // options go on, and x is an input.
      parsed.options.emplace_back(option->name, args[++i]);
    }
  }
  // A missing option can be told only after the last argument, as options and inputs may come in
  // any order.
  for (const Option& o : command_->options) {
    if (o.required && !parsed.has(o.name)) {
      usage("falta " + std::string(o.name));
      return std::nullopt;
    }
  }
  for (const Option& o : command_->options) {
    const std::optional<std::string> value = parsed.value(o.name);
    // Judges the last value given, the one Args::value hands to the command. !value is tested
    // before *value is read because the option may be absent.
    if (o.choices.empty() || !value || std::find(o.choices.begin(), o.choices.end(), *value) != o.choices.end()) {
      continue;
    }
    usage(joined({o.unknown_choice, ": ", *value, " (", choice_list(o.choices), ")"}));
    return std::nullopt;
  }
  return parsed;
}

FileBytes Run::read(const std::string& name) {
  FileBytes file = read_file(name);
  // Stays set for the rest of the run; finish() passes it on, so the caller can tell an unread
  // file from another failure with the same status.
  if (!file.read()) unread_input_ = true;
  return file;
}

std::optional<std::string> Run::input(const std::string& name) {
  FileBytes file = read(name);
  if (file.read()) return std::move(file.bytes);
  err << name
      << (file.status == ReadStatus::NotOpened ? ": erro: nao foi possivel abrir o arquivo\n"
                                               : ": erro: nao foi possivel ler o arquivo\n");
  return std::nullopt;
}

bool Run::instruction_set(const std::string& name, InstrList& instr_list) {
  std::optional<std::string> description = input(name);
  if (!description) return false;
  // Reached only with the whole text in hand, so a failed read leaves instr_list as it was.
  load_instruction_set_text(instr_list, std::move(*description));
  return true;
}

bool Run::output_is_input(const std::string& output, const std::string& input) {
  if (output != input && !same_file(output, input)) return false;
  err << output << ": erro: arquivo de saida igual ao de entrada\n";
  return true;
}

int Run::put_text(const std::optional<std::string>& output, std::string_view text) {
  if (!output) {
    out << text;
    return 0;
  }
  return written(*output, write_text_file(*output, text)) ? 0 : 1;
}

// Kept apart from put_text so that a "\n" byte inside a memory image is not turned into a line
// end.
int Run::put_bytes(const std::optional<std::string>& output, std::string_view bytes) {
  if (!output) {
    raw(bytes);
    return 0;
  }
  return written(*output, write_file(*output, bytes)) ? 0 : 1;
}

bool Run::written(const std::string& name, bool ok) {
  if (!ok) err << name << ": erro: nao foi possivel gravar o arquivo\n";
  return ok;
}

void Run::findings(TextOut& stream, const std::string& file, const std::vector<Finding>& list) {
  for (const Finding& f : list) stream << printed_text(format_finding(file, f)) << "\n";
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  // A path without a separator is the name already; one that ends in a separator gives an empty
  // name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace z7::tool
