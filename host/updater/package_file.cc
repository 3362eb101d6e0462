#include "updater/package_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace sorvane {
namespace {

Error os_error(const std::string& what, const std::string& path) {
  return fail(what + " " + path + ": " + std::strerror(errno));
}

Status write_all(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error("cannot write", path);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

Status sync_folder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_error("cannot open", dir);
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) return os_error("cannot sync", dir);
  return {};
}

}  // namespace

Status replace_file_durably(const std::string& target, std::string_view bytes) {
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) return os_error("cannot read the mode of", target);
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = dir + "/." + name + ".update-XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return os_error("cannot create a file in", dir);
  std::string temp_path(temp.data());
  auto abandon = [&](Error e) {
    ::close(fd);
    ::unlink(temp_path.c_str());
    return e;
  };
  if (::fchmod(fd, old.st_mode & 07777) != 0) return abandon(os_error("cannot set the mode of", temp_path));
  if (auto written = write_all(fd, bytes, temp_path); !written) return abandon(fail(written.error()));
  if (::fsync(fd) != 0) return abandon(os_error("cannot sync", temp_path));
  if (::close(fd) != 0) {
    ::unlink(temp_path.c_str());
    return os_error("cannot close", temp_path);
  }
  if (::rename(temp_path.c_str(), target.c_str()) != 0) {
    Error e = os_error("cannot replace", target);
    ::unlink(temp_path.c_str());
    return e;
  }
  return sync_folder(dir);
}

}  // namespace sorvane
