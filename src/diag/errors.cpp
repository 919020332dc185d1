// The table of error codes and their messages, and the two report forms. Messages keep
// their Windows-1252 bytes (0xE1 a-acute, 0xE3 a-tilde); every "\n" leaves as CR LF.
#include "diag/errors.hpp"

#include <array>

namespace z7 {

namespace {

struct Message {
  int code;
  const char* console_first;
  const char* console_second;  // second console line, or null
  const char* status;          // status-file message with its leading line end, or null
};

constexpr std::array<Message, 18> kMessages{{
    {ERR_DUP_LABEL, "Declaracao duplificada do label.", nullptr, "\nDeclaracao duplificada do label."},
    {ERR_BAD_FORMAT, "Instrucao com formato inv\xE1lido.", nullptr, "\nInstrucao com formato invalido."},
    {ERR_DUP_DIRECTIVE, "Declaracao duplificada do pseudo", "codigo.", nullptr},
    {ERR_ENDDATA_BEFORE_DATA, "Declaracao do pseudo codigo ENDDATA", "antes do pseudo DATA.",
     "\nDeclaracao do pseudo codigo ENDDATA antes do pseudo DATA."},
    {ERR_ENDCODE_BEFORE_CODE, "Declaracao do pseudo codigo ENDCODE", "antes do pseudo CODE.",
     "\nDeclaracao do pseudo codigo ENDCODE antes do pseudo CODE."},
    {ERR_NOT_HEX, "Numero nao esta na base hexadecimal.", nullptr, "\nNumero nao esta na base hexadecimal."},
    {ERR_NOT_BINARY, "Numero nao esta na base binaria.", nullptr, "\nNumero nao esta na base binaria."},
    {ERR_DB_WITHOUT_LABEL, "DB deve ser precedido de um LABEL.", nullptr, "\nDB deve ser precedido de um LABEL."},
    {ERR_LABEL_POSITION, "Label em posicao invalida.", nullptr,
     "\nLABELs devem ser declarados no inicio de uma linha."},
    {ERR_INSTR_POSITION, "Instrucao em posicao invalida.", nullptr, nullptr},
    {ERR_CONST_POSITION, "Constante em posicao invalida.", nullptr, nullptr},
    {ERR_UNDECLARED_LABEL, "Label nao declarado.", nullptr, "\nLabel nao declarado."},
    {ERR_RANGE_4, "Constante inferior a -7 ou superior", "a 8.", "\nConstante inferior a -7 ou superior a 8."},
    {ERR_RANGE_8, "Constante inferior a -127 ou superior", "a 128.", "\nConstante inferior a -127 ou superior a 128."},
    {ERR_RANGE_12, "Constante inferior a -2047 ou superior", "a 2048.",
     "\nConstante inferior a -2047 ou superior a 2048."},
    {ERR_RANGE_16, "Constante inferior a -32767 ou superior", "a 32768.",
     "\nConstante inferior a -32767 ou superior a 32768."},
    {ERR_BAD_CONSTANT, "Constante invalida.", nullptr, "\nConstante invalida."},
    {ERR_FIELD_NOT_FOUND, "Campo n\xE3o encontrado!", nullptr, "\nCampo n\xE3o encontrado!"},
}};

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

void show_error(TextOut& console, int code, std::int32_t line, std::string_view text) {
  console << "ERRO:  " << text << "    LINHA " << std::to_string(line) << "\n";
  if (const Message* m = find_message(code)) {
    console << m->console_first << "\n";
    if (m->console_second != nullptr) console << m->console_second << "\n";
  }
  console << "\n\n";
}

void log_error(int code, std::int32_t line, std::string_view text) {
  std::string report = "<ERRO>  ";
  report.append(text);
  report.append("   LINHA ");
  report.append(std::to_string(line));
  if (const Message* m = find_message(code); m != nullptr && m->status != nullptr) report.append(m->status);
  write_status_file(report);
}

FilePtr open_file(int status_form, const std::string& name, const char* mode, int& error_flag, TextOut& console) {
  FilePtr file = open_binary(name, mode);
  if (file) {
    error_flag = 0;
    return file;
  }
  if (status_form == 0) {
    console << "ERRO NA ABERTURA DO ARQUIVO " << name << "\n\n";
  } else {
    write_status_file("ERRO NA ABERTURA DO ARQUIVO " + name + "\n");
  }
  error_flag = 1;
  return nullptr;
}

void init_status_file(int& error_flag, TextOut& console) {
  FilePtr file = open_file(1, kStatusFileName, "w", error_flag, console);
  if (!file) return;
  TextOut out(file.get());
  out.write("0");
  out.flush();
  error_flag = 0;
}

void Reporter::report(int code, std::int32_t line, std::string_view text) {
  if (debug_mode == 1) {
    log_error(code, line, text);
  } else {
    show_error(console_, code, line, text);
  }
  error_flag = 1;
}

void Reporter::progress(std::string_view text) {
  if (debug_mode == 0) console_ << text << "\n";
}

}  // namespace z7
