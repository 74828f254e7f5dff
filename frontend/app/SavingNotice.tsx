import { LoaderCircle } from "lucide-react";
import { ClinicApi } from "../data/clinicApi";
import { useWatched } from "../ui/useWatched";

export const SAVING_NOTICE = "Enregistrement en cours…";

/** Shown while the close (or a backup) waits for the last changes to be stored. */
export function SavingNotice() {
  if (!useWatched(ClinicApi.watchSavesAwaited, false)) return null;
  return (
    <div role="status" className="flex items-center gap-2 rounded-xl border border-gold/40 bg-user-box px-4 py-3 text-sm font-bold text-gold shadow-lg shadow-black/40">
      <LoaderCircle size={16} className="shrink-0 animate-spin" aria-hidden />
      {SAVING_NOTICE}
    </div>
  );
}
