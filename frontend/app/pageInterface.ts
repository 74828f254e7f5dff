// What the desktop host may ask the page. Before the window closes (and at
// the end of the session), the host calls settleSaves() and waits for its
// answer, for as long as the page answers the host's checks: "" when every
// change has reached the host, else the host's text of the failed last save,
// which it shows before it offers a copy of the database. Meanwhile the page
// says "Enregistrement en cours…" (SavingNotice).
import { ClinicApi } from "../data/clinicApi";

export interface PageInterface {
  settleSaves(): Promise<string>;
}

declare global {
  interface Window {
    __TESSAROUNE_PAGE__?: PageInterface;
  }
}

export function installPageInterface(): void {
  window.__TESSAROUNE_PAGE__ = Object.freeze({ settleSaves: () => ClinicApi.settleSaves() });
}
