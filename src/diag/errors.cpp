// The message table of the error codes and the two writers of a report: the console form
// and the status-file form in debug.inf. Messages keep their Windows-1252 bytes; every
// "\n" leaves as CR LF.
#include "diag/errors.hpp"

namespace z7 {

namespace {

struct Message {
  int code;
  const char* console_first;
  const char* console_second;  // second console line, or null
  const char* status;          // status-file message with its leading line end, or null
};

constexpr Message kMessages[] = {
#define Z7_ERROR_MESSAGE(name, number, console_first, console_second, status) \
  {name, console_first, console_second, status},
    Z7_ERROR_TABLE(Z7_ERROR_MESSAGE)
#undef Z7_ERROR_MESSAGE
};

const Message* find_message(int code) {
  for (const Message& m : kMessages) {
    if (m.code == code) return &m;
  }
  return nullptr;
}

// Replaces debug.inf with `content`, as a new file renamed over the old one (a link
// included), so that two runs ending together leave one whole report; false when it
// cannot be opened or written.
bool write_status_file(std::string_view content) {
  FilePtr file = open_status_file(kStatusFileName);
  if (!file) return false;
  OutputFile status(std::move(file));
  status.out().write(content);
  return status.close();
}

}  // namespace

std::string file_report_text(ReportKind kind) {
  switch (kind) {
    case ReportKind::OpenFailure: return "ERRO NA ABERTURA DO ARQUIVO ";
    case ReportKind::WriteFailure: return "ERRO NA GRAVACAO DO ARQUIVO ";
    case ReportKind::ReadFailure: return "ERRO NA LEITURA DO ARQUIVO ";
    case ReportKind::SameFile: return "ERRO: ARQUIVO DE SAIDA IGUAL AO DE ENTRADA ";
    case ReportKind::Coded: break;
  }
  return std::string();
}

std::vector<std::string_view> console_message(int code) {
  std::vector<std::string_view> lines;
  if (const Message* m = find_message(code)) {
    lines.emplace_back(m->console_first);
    if (m->console_second != nullptr) lines.emplace_back(m->console_second);
  }
  return lines;
}

void show_error(TextOut& console, const Report& report) {
  if (report.kind != ReportKind::Coded) {
    console << file_report_text(report.kind) << report.file << "\n\n";
    return;
  }
  console << "ERRO:  " << report.text << "    LINHA " << std::to_string(report.line) << "\n";
  if (const Message* m = find_message(report.code)) {
    console << m->console_first << "\n";
    if (m->console_second != nullptr) console << m->console_second << "\n";
  }
  console << "\n\n";
}

std::string status_text(const Report& report) {
  std::string content;
  if (report.kind != ReportKind::Coded) {
    content.append(file_report_text(report.kind)).append(report.file).append("\n");
  } else {
    content.append("<ERRO>  ").append(report.text).append("   LINHA ").append(std::to_string(report.line));
    if (const Message* m = find_message(report.code); m != nullptr && m->status != nullptr) content.append(m->status);
  }
  return content;
}

bool log_error(const Report& report) { return write_status_file(status_text(report)); }

FilePtr open_file(int status_form, const std::string& name, const char* mode, Reporter& rep) {
  FilePtr file = std::string_view(mode) == "w" ? open_output(name) : open_binary(name, mode);
  if (file) {
    rep.error_flag = 0;
    return file;
  }
  rep.write(Report::about_file(ReportKind::OpenFailure, name), status_form);
  return nullptr;
}

void init_status_file(Reporter& rep) {
  FilePtr file = open_status_file(kStatusFileName);
  if (!file) return rep.write(Report::about_file(ReportKind::OpenFailure, kStatusFileName), 1);
  OutputFile status(std::move(file));
  status.out().write("0");
  if (!status.close()) return rep.write(Report::about_file(ReportKind::WriteFailure, kStatusFileName), 1);
  rep.error_flag = 0;
}

bool close_output(OutputFile& file, const std::string& name, Reporter& rep) {
  if (file.close()) return true;
  rep.write(Report::about_file(ReportKind::WriteFailure, name), rep.debug_mode);
  return false;
}

bool check_read(const LineReader& reader, int status_form, const std::string& name, Reporter& rep) {
  if (!reader.failed()) return true;
  rep.write(Report::about_file(ReportKind::ReadFailure, name), status_form);
  return false;
}

void Reporter::write(Report report, int status_form) {
  if (recording_) {
    // Kept for the tool that reads the reports; written nowhere.
  } else if (status_form != 0) {
    if (!log_error(report) || debug_mode == 0) status_only_.push_back(report);
  } else {
    show_error(console_, report);
  }
  reports_.push_back(std::move(report));
  error_flag = 1;
}

void Reporter::keep(Report report) {
  if (!recording_) status_only_.push_back(report);
  reports_.push_back(std::move(report));
  error_flag = 1;
}

void Reporter::progress(std::string_view text) {
  if (debug_mode == 0) console_ << text << "\n";
}

}  // namespace z7
