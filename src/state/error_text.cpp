/*
 * Turns an Error into the French text shown to the user: a prefix chosen by its Failure, then the
 * words for its Cause, or the error's own description when the Cause has no fixed wording.
 * Cancellations get a sentence of their own, with no prefix and no description.
 */
#include "state/error_text.h"

namespace state {

namespace {

// Cancelled kinds fall to the empty prefix, but error_text answers them before ever asking for
// one.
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
    case Failure::DestinationRefused: return "Emplacement refusé";
    case Failure::BackupCancelled:
    case Failure::RestoreCancelled: break;
  }
  return "";
}

// Cause::Other has no wording: nullptr tells description_text to use the error's own description
// instead.
const char* french(Cause cause) {
  switch (cause) {
    case Cause::NotADatabase: return "ce fichier n'est pas une base de données SQLite";
    case Cause::Damaged: return "la base de données est endommagée";
    case Cause::NoSuchFile: return "fichier ou dossier introuvable";
    case Cause::PermissionDenied: return "accès refusé";
    case Cause::ReadOnly: return "le fichier ou le disque est en lecture seule";
    case Cause::NoSpace: return "plus d'espace libre sur le disque";
    case Cause::IsADirectory: return "c'est un dossier, pas un fichier";
    case Cause::NotADirectory: return "un fichier se trouve à la place d'un dossier";
    case Cause::Busy: return "le fichier est utilisé par un autre programme";
    case Cause::Other: break;
  }
  return nullptr;
}

}  // namespace

// Used alone where one error's reason is put inside another message. A NoSpace cause gives "plus
// d'espace libre sur le disque", whatever the description says.
std::string description_text(const Error& error) {
  const char* words = french(error.cause);
  return words ? words : error.description;
}

std::string error_text(const Error& error) {
  switch (error.failure) {
    case Failure::BackupCancelled: return "Sauvegarde annulée.";
    case Failure::RestoreCancelled: return "Restauration annulée.";
    // RestoreCheck with Cause::Other and description "le fichier est vide" gives "Sauvegarde
    // incompatible: le fichier est vide".
    default: return std::string(prefix(error.failure)) + ": " + description_text(error);
  }
}

}  // namespace state
