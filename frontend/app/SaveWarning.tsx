import { useEffect, useState } from "react";
import { ClinicApi } from "../data/clinicApi";

export const saveWarningText = (failure: string) =>
  `Les dernières modifications ne sont pas enregistrées : ${failure}. Un nouvel essai aura lieu à la prochaine modification.`;

/** The host's text of the failed last save; "" once a save succeeds. */
function useSaveFailure(): string {
  const [failure, setFailure] = useState("");
  useEffect(() => ClinicApi.watchSaveFailure(setFailure), []);
  return failure;
}

/** Shown for as long as the last save has failed. */
export function SaveWarning() {
  const failure = useSaveFailure();
  if (!failure) return null;
  return (
    <div role="alert" className="rounded-xl border border-red-500/40 bg-red-950 px-4 py-3 text-sm font-bold text-red-200 shadow-lg shadow-black/40">
      {saveWarningText(failure)}
    </div>
  );
}
