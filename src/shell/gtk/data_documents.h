// data: documents that the page opens in a new window (a patient's imported
// file, a PDF it has drawn) are shown by the desktop's default application,
// from a file of their own; they never get a web view.
//
// The files are private to the user: they live in a folder of this run's
// own, <base>/<identifier>/documents/run-XXXXXX, where <base> is the user's
// runtime folder ($XDG_RUNTIME_DIR, when it is one: absolute, the user's,
// 0700), else the user's cache folder; never a shared temporary folder.
// "documents" is created 0700 and checked (the user's, not a link); a run's
// folder is mkdtemp's (0700) and holds a lock (flock) for as long as the run
// lasts, so that a start removes the folders that ended runs left (a crash)
// and never a running one's. Each document is written 0600 under its own
// name, in a folder named after the digest of its bytes: two documents of
// one name never share a file, and the same document opened again reuses
// its file.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "shell/gtk/instance_lock.h"
#include "shell/shell.h"

namespace shell::gtk {

// The folder the documents' folder goes in: `runtime_dir` when it is
// usable, else the cache folder ($XDG_CACHE_HOME when absolute, else
// ~/.cache). Either variable may be nullptr (unset).
std::filesystem::path documents_base(const char* runtime_dir, const char* cache_home, const char* home);

// The name a document of media type `type` is written under, from the name
// the page gave (outside input): a plain file name (no folder, not hidden,
// not empty: "document" when nothing is left), of at most 200 bytes, with
// its own extension when it is a document's (pdf, jpg, docx...); any other
// extension loses its dot and the type's own is added, so that no name
// picks a program to open it.
std::string document_file_name(std::string_view name, std::string_view type);

class OpenedDocuments {
 public:
  // For the application `identifier`, under `base` (documents_base); removes
  // the folders of runs that have ended. Failures on the way are told by
  // `dialogs`, which must outlive this.
  OpenedDocuments(std::filesystem::path base, const std::string& identifier, Dialogs& dialogs);
  ~OpenedDocuments();
  OpenedDocuments(const OpenedDocuments&) = delete;
  OpenedDocuments& operator=(const OpenedDocuments&) = delete;

  // Writes the document of the data: address `uri`, named after its
  // parameter `name` (percent-encoded, the page's file name) when it has
  // one; answers its file. This run's folder is made at the first document.
  Result<std::filesystem::path> write(std::string_view uri);

  // Removes this run's folder and what it holds (the window has closed).
  void remove_all();

  Dialogs& dialogs() { return dialogs_; }

 private:
  Result<std::filesystem::path> run_folder();
  void remove_ended_runs();

  std::filesystem::path folder_;  // <base>/<identifier>/documents
  Dialogs& dialogs_;
  std::filesystem::path run_;
  std::unique_ptr<FolderLock> run_lock_;
};

// Every new window `view` asks for is refused; a data: one is written out by
// `documents` and opened with its dialogs, and a failure on the way is
// reported in a box. `documents` must outlive `view`.
void open_data_documents_outside(WebKitWebView* view, OpenedDocuments& documents);

}  // namespace shell::gtk
