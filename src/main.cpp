// The host's start-up: the shared close flag, the two handlers, the packaged
// context built on its own thread, then the shell's run on the main thread.
#include <atomic>
#include <iostream>
#include <memory>

#include "config/embedded_files.h"
#include "config/packaged_config.h"
#include "host/wiring.h"
#include "shell/shell.h"
#include "startup/startup_thread.h"

int main() {
  auto close_approved = std::make_shared<std::atomic<bool>>(false);

  shell::Builder builder;
  host::register_handlers(builder, close_approved);  // takes the second reference

  auto context = startup::build_on_startup_thread<shell::Context>(
      "gen-app-context", [] { return config::build_packaged_config(config::embedded_ui_files()); });
  if (!context) {
    if (context.error() == startup::ThreadFailure::CannotCreate)
      std::cerr << "unable to create thread with 8MiB stack\n";
    else
      std::cerr << "le contexte d'application généré a échoué pendant sa création\n";
    return 101;
  }

  auto ran = builder.run(std::move(context).value());
  if (!ran) {
    std::cerr << "erreur pendant le lancement de Tessaroune: " << ran.error() << '\n';
    return 101;
  }
  return 0;
}
