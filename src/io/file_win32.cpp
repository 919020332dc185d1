// Opening files on Windows: a name in (modified) UTF-8, as the JVM hands names over, is
// opened by its UTF-16 form, any other by its ANSI code page reading; streams are put in
// binary mode, so that the CR LF of TextOut reaches them unchanged. Outputs are emptied
// when they are opened; two names are the same file when their volume and file ID are.
#include <fcntl.h>
#include <io.h>
// NOGDI: wingdi.h would make TextOut a macro.
#define WIN32_LEAN_AND_MEAN
#define NOGDI
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "io/file.hpp"

namespace z7 {

namespace {

// The UTF-16 form of a name in modified UTF-8, as GetStringUTFChars gives it (a character
// beyond U+FFFF comes as its two surrogates, three bytes each); the four-byte sequences of
// standard UTF-8 are taken too. False for any other bytes, and for U+0000 (C0 80), which
// no Windows name can hold.
bool wide_name(const std::string& name, std::wstring& wide) {
  wide.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  const auto* const end = p + name.size();
  const auto follows = [&](std::ptrdiff_t count) {
    if (end - p <= count) return false;
    for (std::ptrdiff_t k = 1; k <= count; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
    }
    return true;
  };
  while (p < end) {
    const unsigned lead = *p;
    unsigned long cp = 0;
    if (lead < 0x80) {
      cp = lead;
      p += 1;
    } else if ((lead & 0xE0) == 0xC0 && follows(1)) {
      cp = ((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      if (cp < 0x80) return false;
      p += 2;
    } else if ((lead & 0xF0) == 0xE0 && follows(2)) {
      cp = ((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      if (cp < 0x800) return false;
      p += 3;
    } else if ((lead & 0xF8) == 0xF0 && follows(3)) {
      cp = ((lead & 0x07ul) << 18) | ((p[1] & 0x3Ful) << 12) | ((p[2] & 0x3Ful) << 6) | (p[3] & 0x3Ful);
      if (cp < 0x10000 || cp > 0x10FFFF) return false;
      p += 4;
    } else {
      return false;
    }
    if (cp == 0) return false;
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      wide += static_cast<wchar_t>(0xD800 + (cp >> 10));
      wide += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(cp);
    }
  }
  return true;
}

// What the narrow fopen would make of the bytes: the ANSI code page.
std::wstring ansi_name(const std::string& name) {
  const int size = static_cast<int>(name.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), length);
  return wide;
}

FilePtr open_wide(const std::wstring& name, const char* mode) {
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::path(name), ec)) return nullptr;
  std::wstring binary_mode(mode, mode + std::strlen(mode));
  binary_mode += L'b';
  return FilePtr(_wfopen(name.c_str(), binary_mode.c_str()));
}

}  // namespace

void set_binary_mode(std::FILE* f) {
  if (f == nullptr) return;
  // Without a console (a JVM started as a window program) stdout may have no descriptor,
  // and _setmode must not be given one that is not there.
  const int fd = _fileno(f);
  if (fd >= 0) _setmode(fd, _O_BINARY);
}

std::size_t read_available(std::FILE* f, char* buffer, std::size_t size) {
  const int fd = f == nullptr ? -1 : _fileno(f);
  if (fd < 0 || size == 0) return 0;
  const int n = _read(fd, buffer, static_cast<unsigned>(size < 0x40000000 ? size : 0x40000000));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool is_colour_terminal(std::FILE* f) {
  const int fd = f == nullptr ? -1 : _fileno(f);
  if (fd < 0 || _isatty(fd) == 0) return false;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || GetConsoleMode(h, &mode) == 0) return false;
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
  constexpr DWORD ENABLE_VIRTUAL_TERMINAL_PROCESSING = 0x0004;
#endif
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  // Consoles before Windows 10 refuse the mode, and show the sequences as text.
  return SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

// The name as Windows takes it.
static std::wstring windows_name(const std::string& name) {
  // A name that is not (modified) UTF-8 did not come from the JVM; it is taken in the ANSI
  // code page, as the narrow C library functions would take it.
  std::wstring wide;
  if (!wide_name(name, wide)) wide = ansi_name(name);
  return wide;
}

FilePtr open_binary(const std::string& name, const char* mode) {
  if (name.find('\0') != std::string::npos) return nullptr;
  return open_wide(windows_name(name), mode);
}

FilePtr open_output(const std::string& name) { return open_binary(name, "w"); }

FilePtr open_status_file(const std::string& name) { return open_binary(name, "w"); }

namespace {

// How every file ends, closed by close_file or dropped: flushed and closed. Files are
// emptied when they are opened for writing here, so there is nothing to rename.
bool finish_file(std::FILE* f) {
  bool ok = std::fflush(f) == 0 && std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool close_file(FilePtr& file, bool) { return !file || finish_file(file.release()); }

void FileCloser::operator()(std::FILE* f) const {
  if (f != nullptr) finish_file(f);
}

// The name's UTF-16 form takes memory; when there is none, the narrow name is tried.
bool write_whole_file(const char* name, std::string_view bytes) {
  std::FILE* f = nullptr;
  try {
    f = open_wide(windows_name(name), "w").release();
  } catch (const std::bad_alloc&) {
    f = std::fopen(name, "wb");
  }
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

namespace {

// The volume serial number and file index of an existing file or folder.
bool file_id(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
  if (name.find('\0') != std::string::npos) return false;
  HANDLE h = CreateFileW(windows_name(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return ok;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia{};
  BY_HANDLE_FILE_INFORMATION ib{};
  if (!file_id(a, ia) || !file_id(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

bool file_exists(const std::string& name) {
  BY_HANDLE_FILE_INFORMATION info{};
  return file_id(name, info);
}

namespace {

// Where the last part of a name begins: after its last "/", "\\" or drive colon.
std::size_t leaf_start(const std::string& name) {
  const std::size_t cut = name.find_last_of("/\\:");
  return cut == std::string::npos ? 0 : cut + 1;
}

}  // namespace

bool same_entry(const std::string& a, const std::string& b) {
  if (same_file(a, b)) return true;
  const std::size_t leaf_a = leaf_start(a);
  const std::size_t leaf_b = leaf_start(b);
  const std::wstring name_a = windows_name(a.substr(leaf_a));
  const std::wstring name_b = windows_name(b.substr(leaf_b));
  if (CompareStringOrdinal(name_a.c_str(), static_cast<int>(name_a.size()), name_b.c_str(),
                           static_cast<int>(name_b.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  // A folder part that ends at a drive colon ("C:") names that drive's current folder.
  const auto folder = [](const std::string& name, std::size_t leaf) {
    if (leaf == 0) return std::string(".");
    return name[leaf - 1] == ':' ? name.substr(0, leaf) + "." : name.substr(0, leaf);
  };
  return same_file(folder(a, leaf_a), folder(b, leaf_b));
}

// Windows has no signal for a file-size limit; the standard streams are left as they are.
bool prepare_standard_streams() { return true; }

}  // namespace z7
