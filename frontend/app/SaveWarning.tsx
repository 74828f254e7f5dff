import { ClinicApi } from "../data/clinicApi";
import { useWatched } from "../ui/useWatched";

export const saveWarningText = (failure: string) =>
  `Les dernières modifications ne sont pas enregistrées : ${failure}. Un nouvel essai aura lieu à la prochaine modification.`;

/** Shown for as long as the last save has failed (the host's text; "" once a save succeeds). */
export function SaveWarning() {
  const failure = useWatched(ClinicApi.watchSaveFailure, "");
  if (!failure) return null;
  return (
    <div role="alert" className="rounded-xl border border-red-500/40 bg-red-950 px-4 py-3 text-sm font-bold text-red-200 shadow-lg shadow-black/40">
      {saveWarningText(failure)}
    </div>
  );
}
