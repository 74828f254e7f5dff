// The toolkit-free parts of the shell: error texts and failure boxes, the data
// folder, versions.
#include <string>

#include "shell/shell.h"

namespace shell {

// Joins the three numbers with dots, so major 2, minor 10, patch 0 gives "2.10.0".
std::string Version::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::string not_found_error(std::string_view command) {
  return "Commande introuvable: " + std::string(command);
}

std::string argument_error(std::string_view command, std::string_view key, ArgProblem problem) {
  // Any problem other than Missing or NotText reads as Altered, so command "save", key "path" and
  // Missing give "Argument invalide pour save: path est absent".
  const char* what = problem == ArgProblem::Missing   ? " est absent"
                     : problem == ArgProblem::NotText ? " n'est pas un texte"
                                                      : " n'est pas arrivé intact (caractères perdus ou changés en route)";
  return "Argument invalide pour " + std::string(command) + ": " + std::string(key) + what;
}

std::string arguments_not_object_error(std::string_view command) {
  return "Arguments invalides pour " + std::string(command) + ": un objet est attendu";
}

std::string shell_command_denied_error(std::string_view command) {
  return "Commande du shell non autorisée: " + std::string(command);
}

void report_failure(Dialogs& dialogs, std::string_view what, std::string_view description) {
  // Only an OK button is offered, so the box's answer is ignored.
  dialogs.message("MESSAGE IMPORTANT", std::string(what) + ": " + std::string(description), MessageButtons::Ok);
}

std::optional<std::filesystem::path> choose_destination(AppHandle& app, const FileDialogOptions& options,
                                                        const DestinationCheck& check) {
  // Loops until the user either cancels or picks a path the check accepts; an empty check accepts
  // the first choice, and each refusal is shown before the dialog reopens.
  for (;;) {
    auto chosen = app.dialogs().save_file(options);
    if (!chosen) return std::nullopt;
    const auto refusal = check ? check(app, *chosen) : std::nullopt;
    if (!refusal) return chosen;
    app.dialogs().message("MESSAGE IMPORTANT", *refusal, MessageButtons::Ok);
  }
}

namespace {
// Only an absolute value counts, so a relative or empty variable falls through to the next base.
bool usable_base(const char* value) { return value != nullptr && value[0] == '/'; }
}  // namespace

// XDG_DATA_HOME wins when usable; otherwise HOME "/home/u" gives
// "/home/u/.local/share/<identifier>".
Result<std::filesystem::path> resolve_local_data_dir(const std::string& identifier,
                                                     const char* xdg_data_home,
                                                     const char* home) {
  if (usable_base(xdg_data_home)) return std::filesystem::path(xdg_data_home) / identifier;
  if (usable_base(home)) return std::filesystem::path(home) / ".local" / "share" / identifier;
  // The description the host shows after its own prefix when no base folder exists.
  return err("unknown path");
}

}  // namespace shell
