// Settings, backup and restore operations of ClinicApi.
import type { ClinicDatabase, ClinicSettings } from "../document/model";
import { completedOnRead, recordOf, type PartlyWritten } from "../document/records";
import { todayIso } from "../document/rules";
import { hasHostBridge, invokeHost } from "../store/bridge";
import { readDatabase, readSettings } from "../store/database";
import { startDownload } from "../store/download";
import { restoreFrom, settleSaves, snapshotState } from "../store/store";
import { mutate } from "./mutate";

/** The desktop edition, where restoring from a chosen file is available. */
export const DESKTOP_EDITION_NAME = "Tessaroune Offline";
export const RESTORE_WITHOUT_HOST_MESSAGE = `La restauration avec choix de fichier est disponible dans la version installée ${DESKTOP_EDITION_NAME}.`;

async function getSettings(): Promise<ClinicSettings> {
  return readSettings();
}

/** The settings stored only when given: for one not stored, the read gives the sample practice's. */
type GivenOnly = Exclude<keyof ClinicSettings, "autorisationNumero" | "autorisationDate" | "logo">;

/** Stores the settings as given (no check, no defaults): the next read fills in what is missing. */
async function saveSettings(values: Partial<ClinicSettings>): Promise<ClinicSettings> {
  // Always stored: a missing one as the empty text.
  const filled = (value: string | undefined): string => value || "";
  const written = recordOf<PartlyWritten<ClinicSettings, GivenOnly>>({
    cabinetNom: values.cabinetNom,
    responsable: values.responsable,
    telephone: values.telephone,
    adresse: values.adresse,
    email: values.email,
    nif: values.nif,
    stat: values.stat,
    autorisationNumero: filled(values.autorisationNumero),
    autorisationDate: filled(values.autorisationDate),
    specialites: values.specialites,
    logo: filled(values.logo),
  });
  return mutate((db) => {
    db.settings = completedOnRead<ClinicSettings, GivenOnly>(written);
    return completedOnRead<ClinicSettings, GivenOnly>({ ...written });
  });
}

/** Downloads the whole browser-storage document as an indented JSON file. */
function downloadBrowserBackup(): string {
  const fileName = `tessaroune_sauvegarde_${todayIso()}.json`;
  const blob = new Blob([JSON.stringify(snapshotState(), null, 2)], { type: "application/json" });
  startDownload(blob, fileName);
  return fileName;
}

/** Why a backup was not made: the copy would lack the changes that could not be saved. */
export const backupUnsavedMessage = (failure: string) =>
  `La copie n’a pas été faite : les dernières modifications ne sont pas enregistrées (${failure}).`;

/** The host's copy of its database, every change saved first; without a host, a JSON download. */
async function saveManualBackup(): Promise<string> {
  if (!hasHostBridge()) return downloadBrowserBackup();
  // The copy must hold every change made so far.
  const failure = await settleSaves();
  if (failure) throw new Error(backupUnsavedMessage(failure));
  return invokeHost("manual_backup");
}

/** Adopts the document restored by the host, without sending it back. */
async function restoreManualBackup(): Promise<ClinicDatabase> {
  if (!hasHostBridge()) throw new Error(RESTORE_WITHOUT_HOST_MESSAGE);
  await restoreFrom(() => invokeHost("manual_restore"));
  return readDatabase();
}

export const settingsOperations = { getSettings, saveSettings, saveManualBackup, restoreManualBackup };
