/*
 * Turns the data: documents that the page opens in a new window into private files handed to the
 * desktop's opener. create_window refuses each new window and passes a data: address to
 * OpenedDocuments::write. write decodes it, makes this run's locked folder once through
 * run_folder, and writes the bytes into a folder named after their digest, under a name from
 * document_file_name. A start clears the run folders whose locks nobody holds; remove_all clears
 * this run's own.
 */
#include "shell/gtk/data_documents.h"

#include <fcntl.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {
namespace {

namespace fs = std::filesystem;

// remove_ended_runs only touches entries with this prefix.
constexpr std::string_view run_prefix = "run-";
constexpr std::size_t max_name_bytes = 200;
// Hex digits of the bytes' SHA-256 that name a document's folder.
constexpr std::size_t digest_length = 32;

// The first media type that `type` starts with wins, so "text/plain;charset=utf-8" gives ".txt";
// an unknown type gives no extension at all.
std::string_view extension_for(std::string_view type) {
  static constexpr std::pair<std::string_view, std::string_view> extensions[] = {
      {"application/pdf", ".pdf"}, {"image/png", ".png"},     {"image/jpeg", ".jpg"},      {"image/gif", ".gif"},
      {"image/webp", ".webp"},     {"image/bmp", ".bmp"},     {"image/tiff", ".tif"},      {"text/plain", ".txt"},
      {"text/csv", ".csv"},        {"text/html", ".html"},    {"application/json", ".json"},
      {"application/dicom", ".dcm"}};
  for (const auto& [mime, extension] : extensions)
    if (type.rfind(mime, 0) == 0) return extension;  // parameters such as ";charset=" may follow
  return {};
}

// The extensions a document keeps: those of documents, which the desktop
// opens in a viewer or an editor, never in a program that runs them.
bool is_document_extension(std::string_view extension) {
  static constexpr std::string_view documents[] = {
      "pdf", "png", "jpg",  "jpeg", "gif", "webp", "bmp",  "tif",  "tiff", "heic", "heif", "avif", "svg",
      "txt", "csv", "rtf",  "html", "htm", "json", "xml",  "doc",  "docx", "odt",  "xls",  "xlsx", "ods",
      "ppt", "pptx", "odp", "dcm",  "mp3", "wav",  "ogg",  "m4a",  "mp4",  "mov",  "webm"};
  std::string lower(extension);
  for (char& c : lower) c = g_ascii_tolower(c);
  return std::ranges::find(documents, lower) != std::end(documents);
}

// The value of the data: address's parameter `name`, percent-decoded; the
// page writes it last, escaped, so that ";" and "," in it cannot end it.
std::string name_parameter(std::string_view uri) {
  // Parameters sit before the first comma and split on ";", and the last "name=" wins. In
  // "data:text/plain;name=a%3Bb,x" the parts are "data:text/plain" and "name=a%3Bb", giving "a;b".
  const auto comma = uri.find(',');
  if (comma == std::string_view::npos) return {};
  std::string_view head = uri.substr(0, comma);
  std::string found;
  for (std::size_t start = 0; start <= head.size();) {
    const auto end = std::min(head.find(';', start), head.size());
    const std::string_view part = head.substr(start, end - start);
    if (part.starts_with("name=")) {
      GCharPtr value(g_uri_unescape_string(std::string(part.substr(5)).c_str(), nullptr));
      found = value ? value.get() : "";
    }
    start = end + 1;
  }
  return found;
}

// The folder of the user's, 0700, that `path` names: made when missing, and
// checked (not a link, the user's); its mode is made 0700 when wider.
Result<void> private_folder(const fs::path& path) {
  // An existing entry is not taken as it is: the open below refuses a symlink, and fstat checks
  // its type and owner.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return err(path.string() + " : " + g_strerror(errno));
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return err(path.string() + " : " + g_strerror(errno));
  struct stat info{};
  // Group or other bits are cleared; a failed fchmod counts the folder as not private.
  const bool ours = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
                    ((info.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
  ::close(fd);
  if (!ours) return err(path.string() + " : ce dossier n'est pas un dossier privé de l'utilisateur");
  return {};
}

// Whether `file` is already a plain file holding exactly these bytes. lstat keeps a link from
// counting, and the size is checked before the file is read.
bool holds(const fs::path& file, const char* data, gsize size) {
  struct stat info{};
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<gsize>(info.st_size) != size)
    return false;
  GCharPtr contents;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), out(contents), &length, nullptr)) return false;
  return length == size && std::memcmp(contents.get(), data, size) == 0;
}

GtkWidget* create_window(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Answering null refuses every new window; only a data: address is written out and opened.
  if (!uri || std::string_view(uri).rfind("data:", 0) != 0) return nullptr;
  auto& documents = *static_cast<OpenedDocuments*>(data);
  auto written = documents.write(uri);
  if (!written) report_failure(documents.dialogs(), "Ouverture du document impossible", written.error());
  else documents.dialogs().open_external(*written);
  return nullptr;
}

}  // namespace

fs::path documents_base(const char* runtime_dir, const char* cache_home, const char* home) {
  struct stat info{};
  // The runtime folder counts only when it is absolute, a directory, owned by the effective user
  // and closed to group and others.
  if (runtime_dir && runtime_dir[0] == '/' && ::stat(runtime_dir, &info) == 0 && S_ISDIR(info.st_mode) &&
      info.st_uid == ::geteuid() && (info.st_mode & 077) == 0)
    return runtime_dir;
  if (cache_home && cache_home[0] == '/') return cache_home;
  return fs::path(home ? home : "/") / ".cache";
}

std::string document_file_name(std::string_view name, std::string_view type) {
  std::string clean;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Separators and control bytes become "_", so the name stays in its folder.
    clean += c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F ? '_' : c;
  }
  // Not hidden: no leading dot (nor "." or ".."), no blank around the name.
  const auto first = clean.find_first_not_of(". ");
  // Leading dots and blanks go: "../x" became ".._x" above, and is now "_x".
  clean.erase(0, first == std::string::npos ? clean.size() : first);
  clean.erase(clean.find_last_not_of(' ') + 1);
  if (!g_utf8_validate(clean.data(), static_cast<gssize>(clean.size()), nullptr)) clean.clear();
  if (clean.empty()) clean = "document";

  std::string extension;
  const auto dot = clean.rfind('.');
  // The last dot decides: "scan.PDF" keeps ".PDF", while "report.exe" of type application/pdf
  // becomes "report_exe.pdf".
  if (dot != std::string::npos && is_document_extension(std::string_view(clean).substr(dot + 1))) {
    extension = clean.substr(dot);
    clean.erase(dot);
  } else {
    if (dot != std::string::npos) clean[dot] = '_';
    extension = extension_for(type);
  }
  // Cut at a character's start, so that the name stays UTF-8.
  if (clean.size() + extension.size() > max_name_bytes) {
    const char* start = clean.c_str();
    // The search starts just before the limit, so the stem keeps at most 200 bytes minus the
    // extension's. An ASCII stem of 250 bytes with ".pdf" is cut to 196.
    const char* cut = g_utf8_find_prev_char(start, start + (max_name_bytes - extension.size()) + 1);
    clean.erase(cut ? static_cast<std::size_t>(cut - start) : 0);
  }
  return clean + extension;
}

OpenedDocuments::OpenedDocuments(fs::path base, const std::string& identifier, Dialogs& dialogs)
    : folder_(std::move(base) / identifier / "documents"), dialogs_(dialogs) {
  remove_ended_runs();
}

OpenedDocuments::~OpenedDocuments() { remove_all(); }

void OpenedDocuments::remove_ended_runs() {
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& run = it->path();
    struct stat info{};
    if (!run.filename().string().starts_with(run_prefix) || ::lstat(run.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      continue;
    // A run that still goes holds its folder's lock.
    auto lock = FolderLock::take(run);
    // Taking the lock fails while a running run holds it, and its folder is then left alone.
    if (!lock) continue;
    std::error_code ignored;
    fs::remove_all(run, ignored);
  }
}

Result<fs::path> OpenedDocuments::run_folder() {
  // The folder is made once, and every later document of this run reuses it.
  if (run_lock_) return run_;
  std::error_code ec;
  fs::create_directories(folder_.parent_path(), ec);
  if (auto made = private_folder(folder_); !made) return err(made.error());
  std::string pattern = (folder_ / (std::string(run_prefix) + "XXXXXX")).string();
  // mkdtemp fills in the XXXXXX in place, so `pattern` then names the new 0700 folder.
  if (!::mkdtemp(pattern.data())) return err(g_strerror(errno));
  auto lock = FolderLock::take(pattern);
  if (!lock) return err("dossier des documents indisponible");
  // Another start may have taken it for a leftover before the lock: made
  // again then, it must be private again.
  if (auto made = private_folder(pattern); !made) return err(made.error());
  run_ = pattern;
  run_lock_ = std::move(lock).value();
  return run_;
}

Result<fs::path> OpenedDocuments::write(std::string_view uri) {
  GCharPtr type;
  GBytesPtr bytes(soup_uri_decode_data_uri(std::string(uri).c_str(), out(type)));
  if (!bytes) return err("adresse data: illisible");
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  // An empty document may come back as null; an empty string gives the checksum, the comparison
  // and the write a valid pointer.
  if (!data) data = "";
  auto run = run_folder();
  if (!run) return err(run.error());
  GCharPtr digest(g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(data), size));
  // The same bytes always land in the same folder, and two documents of one name but different
  // bytes land in different ones.
  const fs::path folder = *run / std::string(digest.get(), digest_length);
  if (auto made = private_folder(folder); !made) return err(made.error());
  const fs::path file = folder / document_file_name(name_parameter(uri), type ? type.get() : "");
  // Reopening the same document under the same name reuses its file without writing it again.
  if (holds(file, data, size)) return file;
  GErrorPtr error;
  // The consistent mode writes a temporary file and renames it into place, with mode 0600.
  if (!g_file_set_contents_full(file.c_str(), data, static_cast<gssize>(size), G_FILE_SET_CONTENTS_CONSISTENT, 0600,
                                out(error)))
    return err(error ? error->message : "écriture impossible");
  return file;
}

void OpenedDocuments::remove_all() {
  // No run folder was made, or it has already been removed.
  if (!run_lock_) return;
  std::error_code ignored;
  fs::remove_all(run_, ignored);
  // The lock goes only after the folder, so another start's cleanup cannot take it while files
  // remain.
  run_lock_.reset();
}

void open_data_documents_outside(WebKitWebView* view, OpenedDocuments& documents) {
  g_signal_connect(view, "create", G_CALLBACK(create_window), &documents);
}

}  // namespace shell::gtk
