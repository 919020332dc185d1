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

// Replaces debug.inf with `content`; false when it cannot be opened.
bool write_status_file(std::string_view content) {
  FilePtr file = open_binary(kStatusFileName, "w");
  if (!file) return false;
  TextOut out(file.get());
  out.write(content);
  out.flush();
  return true;
}

}  // namespace

std::string file_report_text(ReportKind kind) {
  switch (kind) {
    case ReportKind::OpenFailure: return "ERRO NA ABERTURA DO ARQUIVO ";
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

void log_error(const Report& report) { write_status_file(status_text(report)); }

FilePtr open_file(int status_form, const std::string& name, const char* mode, Reporter& rep) {
  FilePtr file = open_binary(name, mode);
  if (file) {
    rep.error_flag = 0;
    return file;
  }
  rep.write(Report::about_file(ReportKind::OpenFailure, name), status_form);
  return nullptr;
}

void init_status_file(Reporter& rep) {
  FilePtr file = open_file(1, kStatusFileName, "w", rep);
  if (!file) return;
  TextOut out(file.get());
  out.write("0");
  out.flush();
  rep.error_flag = 0;
}

void Reporter::write(Report report, int status_form) {
  if (status_form != 0) {
    log_error(report);
    if (debug_mode == 0) status_only_.push_back(report);
  } else {
    show_error(console_, report);
  }
  reports_.push_back(std::move(report));
  error_flag = 1;
}

void Reporter::progress(std::string_view text) {
  if (debug_mode == 0) console_ << text << "\n";
}

}  // namespace z7
