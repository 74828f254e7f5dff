#include "state/destinations.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace state {

namespace {

// The files SQLite keeps beside a database, after its own name.
constexpr std::array<const char*, 4> companions = {"", "-journal", "-wal", "-shm"};

// The symbolic links a path may go through before the system gives up.
constexpr int max_links = 40;

std::optional<struct stat> status_of(const fs::path& path) {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool same_name(const std::string& a, const std::string& b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Where `path` leads once the links of its last part are followed, even to
// a file that does not exist.
fs::path followed(fs::path path) {
  for (int hop = 0; hop < max_links; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) break;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

}  // namespace

Result<void> check_destination(const fs::path& live, const fs::path& chosen) {
  const auto refused = [&] {
    return fail(Failure::DestinationRefused,
                "« " + chosen.filename().string() +
                    " » est la base de données en service ou l'un de ses fichiers ; choisissez un autre nom ou un "
                    "autre dossier");
  };
  std::error_code ec;
  const fs::path folder = live.parent_path();
  const std::string name = live.filename().string();

  if (const auto written = status_of(chosen))
    for (const char* suffix : companions)
      if (const auto companion = status_of(folder / (name + suffix)); companion && same_file(*written, *companion))
        return refused();

  const auto live_folder = status_of(folder);
  if (!live_folder) return {};
  for (const fs::path& place : {fs::absolute(chosen, ec), followed(fs::absolute(chosen, ec))}) {
    const auto place_folder = status_of(place.parent_path());
    if (!place_folder || !same_file(*place_folder, *live_folder)) continue;
    for (const char* suffix : companions)
      if (same_name(place.filename().string(), name + suffix)) return refused();
  }
  return {};
}

}  // namespace state
