// save_file.cpp: plain POSIX calls on the one path; nothing else is opened.
#include "studio/save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Writes a text over the file at a path, or reads such a file back whole. Writing loops because
// one call may take only part of the text, and it succeeds only if the close does too.
bool save_text(const std::string& path, const std::string& text, std::string& error) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool saved = fd >= 0;
  for (std::size_t written = 0; saved && written < text.size();) {
    ssize_t count = write(fd, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) saved = false;
    else written += static_cast<std::size_t>(count);
  }
  // Kept before close, which may change errno.
  int reason = errno;
  if (fd >= 0 && close(fd) != 0 && saved) {
    saved = false;
    reason = errno;
  }
  if (!saved) error = "cannot write " + path + ": " + std::strerror(reason);
  return saved;
}

// A file that cannot be opened gives the same empty text as an empty file.
std::string read_saved_text(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[65536];
  ssize_t count;
  // An interrupted read is tried again.
  while ((count = read(fd, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
    if (count > 0) text.append(buffer, static_cast<std::size_t>(count));
  close(fd);
  return text;
}
