// What the POSIX file layer asks of the C library and Emscripten's leaves out: the page's
// in-memory file system keeps no extended attributes, so the list of a file's attributes
// is refused as on any file system without them (which the layer reads as "none").
#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>

extern "C" ssize_t llistxattr(const char* /*path*/, char* /*list*/, size_t /*size*/) {
  errno = ENOTSUP;
  return -1;
}
