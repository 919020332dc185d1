// Where the language server meets the files around the documents: the file: URIs of the
// protocol and the paths they name, the files it reads (the disk, or those a test hands it),
// and which description a source is read with: the one the client's setting names, else the
// nearest folder up from the source's own that holds .isa files (z7.isa there, else the
// first by name), else none.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace z7::lsp {

// What the server reads of the file system. A file is read only when it is a regular file
// (a device or a pipe named by a setting would never end) no larger than the limit.
class Files {
 public:
  virtual ~Files() = default;
  static constexpr std::size_t kMaxDescription = std::size_t{16} << 20;

  virtual std::optional<std::string> read(const std::string& path) = 0;
  // What changes when the file changes (its size and time of change); nothing when it is
  // no regular file.
  virtual std::optional<std::string> stamp(const std::string& path) = 0;
  // The names (not paths) of the regular files of `folder` whose name ends in ".isa" in
  // any case, sorted by their bytes.
  virtual std::vector<std::string> descriptions_in(const std::string& folder) = 0;
};

std::unique_ptr<Files> disk_files();

// The path a file: URI names (percent escapes decoded; "file:///C:/x" is "C:/x"), or nothing
// for another scheme or a URI that names no path.
std::optional<std::string> path_of_uri(std::string_view uri);
// The file: URI of an absolute path.
std::string uri_of_path(const std::string& path);

// The folder that holds `path`, "" for none (the root's own folder is none).
std::string folder_of(const std::string& path);
// `name` in `folder`; a name that is an absolute path is that path.
std::string joined_path(const std::string& folder, const std::string& name);
bool is_absolute_path(const std::string& path);
// The path with "." and ".." parts and doubled separators taken out, as two names of one
// file are compared.
std::string normal_path(const std::string& path);
// The last part of a path.
std::string file_name(const std::string& path);

struct DescriptionChoice {
  enum class From { Setting, Folder, None };
  From from = From::None;
  std::string path;
};

// The description of a source: the setting, when the client gives one (a relative path
// taken from `root`, the workspace's folder, or else from the source's folder), else the
// nearest folder's .isa file (z7.isa if it is there, else the first by name), from the
// source's own folder up. What each folder offers is read once, until forget().
class DescriptionFinder {
 public:
  explicit DescriptionFinder(Files& files) : files_(files) {}

  // `source_path` is "" for a document that is no file.
  DescriptionChoice choose(const std::string& source_path, const std::optional<std::string>& setting,
                           const std::string& root);
  void forget() { folders_.clear(); }

 private:
  const std::optional<std::string>& of_folder(const std::string& folder);

  Files& files_;
  std::unordered_map<std::string, std::optional<std::string>> folders_;
};

}  // namespace z7::lsp
