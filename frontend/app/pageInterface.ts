// What the desktop host may ask the page. Before the window closes, the host
// calls settleSaves() and waits (for a while) for its answer: "" when every
// change has reached the host, else the host's text of the failed last save,
// which it shows before it offers a copy of the database.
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
