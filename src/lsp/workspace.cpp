// The file: URIs and the paths they name, the disk as the server reads it (regular files
// only, within a size limit; folders listed for their .isa files), and the choice of the
// description of each source. Paths are UTF-8 strings, handed to the standard library as
// char8_t text so that Windows opens the same names.
#include "lsp/workspace.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "io/file.hpp"

namespace z7::lsp {

namespace {

namespace fs = std::filesystem;

fs::path fs_path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8_of(const fs::path& p) {
  const std::u8string s = p.generic_u8string();
  return std::string(s.begin(), s.end());
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The name must be longer than the extension, so a file called just ".isa" is refused while
// "a.ISA" passes.
bool is_description_name(std::string_view name) {
  constexpr std::string_view kExtension = ".isa";
  if (name.size() <= kExtension.size()) return false;
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    if (lower(name[name.size() - kExtension.size() + i]) != kExtension[i]) return false;
  }
  return true;
}

// Gives -1 for a character that is no hexadecimal digit; path_of_uri relies on that to tell a
// broken escape from a digit 0.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Keeps no state: each call asks the disk again, and a failed query comes back as nothing or as a
// shorter list, since the file system queries report through error codes instead of throwing.
class DiskFiles : public Files {
 public:
  std::optional<std::string> read(const std::string& path) override {
    std::error_code ec;
    const fs::path p = fs_path(path);
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    // The size is checked before the content is loaded, so an oversized file costs no memory.
    const std::uintmax_t size = fs::file_size(p, ec);
    if (ec || size > kMaxDescription) return std::nullopt;
    FileBytes file = read_file(path);
    if (!file.read()) return std::nullopt;
    return std::move(file.bytes);
  }

  std::optional<std::string> stamp(const std::string& path) override {
    std::error_code ec;
    const fs::path p = fs_path(path);
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(p, ec);
    if (ec) return std::nullopt;
    const auto time = fs::last_write_time(p, ec);
    if (ec) return std::nullopt;
    // The ticks count from the file clock's own epoch, so a stamp is good for comparing with an
    // earlier one, not for showing as a date.
    return std::to_string(size) + "/" + std::to_string(static_cast<long long>(time.time_since_epoch().count()));
  }

  std::vector<std::string> descriptions_in(const std::string& folder) override {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(fs_path(folder), fs::directory_options::skip_permission_denied, ec);
    // A folder that can't be opened skips the loop and gives an empty list; an error midway ends
    // it and keeps the names found so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::u8string name = it->path().filename().u8string();
      std::string text(name.begin(), name.end());
      // Has its own error code, so that an entry whose type can't be read is passed over without
      // ending the walk.
      std::error_code kind;
      if (is_description_name(text) && it->is_regular_file(kind)) names.push_back(std::move(text));
    }
    // A heap sort: the library's other sorts call themselves.
    std::make_heap(names.begin(), names.end());
    std::sort_heap(names.begin(), names.end());
    return names;
  }
};

}  // namespace

std::unique_ptr<Files> disk_files() { return std::make_unique<DiskFiles>(); }

std::optional<std::string> path_of_uri(std::string_view uri) {
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (lower(uri[i]) != kScheme[i]) return std::nullopt;
  }
  uri.remove_prefix(kScheme.size());
  std::string_view host;
  if (uri.substr(0, 2) == "//") {
    uri.remove_prefix(2);
    const std::size_t slash = uri.find('/');
    host = uri.substr(0, slash);
    uri = slash == std::string_view::npos ? std::string_view() : uri.substr(slash);
  }
  // No query or fragment names a part of a file's path.
  uri = uri.substr(0, std::min(uri.find('?'), uri.find('#')));
  if (uri.empty() || uri.front() != '/') return std::nullopt;
  std::string path;
  // A remote host goes back in front as a network path: "srv" with "/share/a" gives
  // "//srv/share/a".
  if (!host.empty() && host != "localhost") path = "//" + std::string(host);
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      path += uri[i];
      continue;
    }
    // Both digits must lie inside the text, so a URI ending in "%4" is refused; "%41" gives 4 * 16
    // + 1 = 65, "A".
    const int high = i + 2 < uri.size() ? hex_value(uri[i + 1]) : -1;
    const int low = high >= 0 ? hex_value(uri[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Tested after decoding, because "%00" is what brings a zero byte in, and system calls would end
  // the name there.
  if (path.find('\0') != std::string::npos) return std::nullopt;
#ifdef _WIN32
  // "/C:/x" names the drive C.
  if (path.size() >= 3 && path[0] == '/' && path[2] == ':' && std::isalpha(static_cast<unsigned char>(path[1]))) {
    // The test sees decoded text, so "/C%3A/x", the form uri_of_path writes, loses its slash too.
    path.erase(0, 1);
  }
#endif
  return path;
}

std::string uri_of_path(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string generic = path;
  std::replace(generic.begin(), generic.end(), '\\', '/');
  std::string uri = "file://";
  if (generic.empty() || generic.front() != '/') uri += '/';
  for (char c : generic) {
    // Unsigned, so that bytes from 0x80 up give a kHex index from 0 to 15: byte 0xC3 is written
    // "%C3".
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                       b == '.' || b == '_' || b == '~' || b == '/';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 15];
    }
  }
  return uri;
}

std::string folder_of(const std::string& path) {
  const fs::path p = fs_path(path);
  // A root is its own parent; answering "" here lets the upward walk in choose() end.
  if (!p.has_relative_path()) return "";
  return utf8_of(p.parent_path());
}

std::string joined_path(const std::string& folder, const std::string& name) {
  // Purely textual, with no look at the disk: "/w/src" and "../isa/a.isa" give "/w/isa/a.isa".
  return utf8_of((fs_path(folder) / fs_path(name)).lexically_normal());
}

bool is_absolute_path(const std::string& path) { return fs_path(path).is_absolute(); }

std::string normal_path(const std::string& path) { return utf8_of(fs_path(path).lexically_normal()); }

std::string file_name(const std::string& path) { return utf8_of(fs_path(path).filename()); }

std::optional<std::string> description_of_folder(Files& files, const std::string& folder) {
  const std::vector<std::string> names = files.descriptions_in(folder);
  if (names.empty()) return std::nullopt;
  // The match is exact in case; "Z7.ISA" is chosen only when it sorts first.
  const auto z7 = std::find(names.begin(), names.end(), "z7.isa");
  return joined_path(folder, z7 != names.end() ? *z7 : names.front());
}

const std::optional<std::string>& DescriptionFinder::of_folder(const std::string& folder) {
  auto it = folders_.find(folder);
  // A folder without descriptions is remembered too, so it isn't listed again. The returned
  // reference stays good when the map grows, but not past forget().
  if (it == folders_.end()) it = folders_.emplace(folder, description_of_folder(files_, folder)).first;
  return it->second;
}

DescriptionChoice DescriptionFinder::choose(const std::string& source_path, const std::optional<std::string>& setting,
                                            const std::string& root) {
  DescriptionChoice choice;
  const std::string own = source_path.empty() ? std::string() : folder_of(source_path);
  if (setting && !setting->empty()) {
    choice.from = DescriptionChoice::From::Setting;
    const std::string& base = !root.empty() ? root : own;
    // The setting wins without a check that the file exists, and no folder is searched then.
    choice.path = is_absolute_path(*setting) || base.empty() ? *setting : joined_path(base, *setting);
    return choice;
  }
  // Up from the source's folder to the root, each folder once.
  for (std::string folder = own; !folder.empty();) {
    // For "/w/src/a.asm" this tries "/w/src", "/w" and "/"; the walk doesn't stop at the workspace
    // folder `root`.
    if (const std::optional<std::string>& found = of_folder(folder)) {
      choice.from = DescriptionChoice::From::Folder;
      choice.path = *found;
      return choice;
    }
    std::string up = folder_of(folder);
    if (up == folder) break;
    folder = std::move(up);
  }
  return choice;
}

}  // namespace z7::lsp
