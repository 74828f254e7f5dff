// What a list says when it has no row to show. A list still being read says
// so, never that it is empty: with ten years of records a first read takes a
// moment, and "Aucun patient trouvé." in the meantime would be untrue.
import { failureMessage } from "./failure";
import type { FirstRead } from "./useLoaded";

export const LOADING_TEXT = "Chargement…";
export const READ_FAILED_TEXT = "Lecture des données impossible.";

/**
 * The text in place of the rows: the list's empty text once its first read
 * has answered and its search (when it is still going through the rows) is
 * done; "Chargement…" before; a failed first read's message.
 */
export function noRowsText(read: FirstRead, empty: string, searchDone = true): string {
  if (read.kind === "failed") return failureMessage(read.error, READ_FAILED_TEXT);
  return read.kind === "answered" && searchDone ? empty : LOADING_TEXT;
}

export type ListNoticeProps = { read: FirstRead; empty: string; searchDone?: boolean };

/** The notice of a grid of cards, across the whole grid. */
export function ListNotice({ read, empty, searchDone }: ListNoticeProps) {
  return (
    <p role="status" className="col-span-full py-10 text-center text-sm text-muted">
      {noRowsText(read, empty, searchDone)}
    </p>
  );
}
