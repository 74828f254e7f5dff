// Ticks under a search: the ticked ids in the order they were ticked, without
// repeats. Ticks of rows that the search hides stay, and count.
import { useCallback, useMemo, useState } from "react";

/** Ticks the id, or unticks it when it is ticked. */
export function toggleTick(ticked: readonly string[], id: string): string[] {
  return ticked.includes(id) ? ticked.filter((t) => t !== id) : [...ticked, id];
}

/** The header box: ticked when rows are shown and every one of them is ticked. */
export function allShownTicked(ticked: ReadonlySet<string>, shown: readonly string[]): boolean {
  return shown.length > 0 && shown.every((id) => ticked.has(id));
}

/** The header box's click: unticks the shown rows when all are ticked, else ticks them all too. */
export function toggleShownTicks(ticked: readonly string[], shown: readonly string[]): string[] {
  const set = new Set(ticked);
  if (allShownTicked(set, shown)) {
    const hidden = new Set(shown);
    return ticked.filter((id) => !hidden.has(id));
  }
  return [...ticked, ...new Set(shown.filter((id) => !set.has(id)))];
}

export type Ticks = {
  /** In tick order. */
  ids: readonly string[];
  count: number;
  isTicked: (id: string) => boolean;
  toggle: (id: string) => void;
  /** The header box's state for the shown rows. */
  allShown: boolean;
  /** The header box's click. */
  toggleShown: () => void;
  clear: () => void;
};

/** The ticks of a list; `shownIds` are the ids of the rows the search shows, in their order. */
export function useTicks(shownIds: readonly string[]): Ticks {
  const [ids, setIds] = useState<readonly string[]>([]);
  const set = useMemo(() => new Set(ids), [ids]);
  const allShown = useMemo(() => allShownTicked(set, shownIds), [set, shownIds]);
  const isTicked = useCallback((id: string) => set.has(id), [set]);
  const toggle = useCallback((id: string) => setIds((current) => toggleTick(current, id)), []);
  const toggleShown = useCallback(() => setIds((current) => toggleShownTicks(current, shownIds)), [shownIds]);
  const clear = useCallback(() => setIds([]), []);
  return { ids, count: ids.length, isTicked, toggle, allShown, toggleShown, clear };
}
