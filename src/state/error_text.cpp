#include "state/error_text.h"

namespace state {

namespace {

const char* prefix(Failure failure) {
  switch (failure) {
    case Failure::FolderNotFound: return "Dossier local introuvable";
    case Failure::FolderCreation: return "Création du dossier local impossible";
    case Failure::Open: return "Ouverture SQLite impossible";
    case Failure::Initialisation: return "Initialisation SQLite impossible";
    case Failure::Read: return "Lecture SQLite impossible";
    case Failure::Write: return "Sauvegarde SQLite impossible";
    case Failure::PlanRefused: return "Sauvegarde par morceaux refusée";
    case Failure::BackupCopy: return "Copie de la sauvegarde impossible";
    case Failure::RestoreOpen: return "Le fichier choisi n'est pas une base SQLite valide";
    case Failure::RestoreCheck: return "Sauvegarde incompatible";
    case Failure::RestoreCopy: return "Restauration impossible";
    case Failure::CloseCopy: return "Sauvegarde avant fermeture impossible";
    case Failure::UnreadableCopy: return "Copie des données illisibles impossible";
    case Failure::BackupCancelled:
    case Failure::RestoreCancelled: break;
  }
  return "";
}

}  // namespace

std::string error_text(const Error& error) {
  switch (error.failure) {
    case Failure::BackupCancelled: return "Sauvegarde annulée.";
    case Failure::RestoreCancelled: return "Restauration annulée.";
    default: return std::string(prefix(error.failure)) + ": " + error.description;
  }
}

}  // namespace state
