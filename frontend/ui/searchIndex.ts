// Instant search over long lists. Each row's search text is normalised once,
// when the list changes; a keystroke then costs one `includes` per row.
import { useMemo } from "react";
import { normalizeSearch } from "./format";

export type SearchField = string | number | null | undefined;

/** A record's search text: its fields joined by single blanks, a missing one as empty, normalised. */
export function searchTextOf(fields: readonly SearchField[]): string {
  return normalizeSearch(fields.join(" "));
}

export type SearchIndex<T> = { readonly rows: readonly T[]; readonly texts: readonly string[] };

export function buildSearchIndex<T>(rows: readonly T[], fieldsOf: (row: T) => readonly SearchField[]): SearchIndex<T> {
  return { rows, texts: rows.map((row) => searchTextOf(fieldsOf(row))) };
}

/**
 * The rows whose search text contains the normalised query, in their order.
 * A query that normalises to nothing keeps the list itself.
 */
export function searchRows<T>(index: SearchIndex<T>, query: string): readonly T[] {
  const wanted = normalizeSearch(query);
  if (!wanted) return index.rows;
  const found: T[] = [];
  index.texts.forEach((text, i) => {
    if (text.includes(wanted)) found.push(index.rows[i]!);
  });
  return found;
}

/**
 * The searched rows, for a screen: the index is rebuilt only when `rows`
 * changes, the filter only when the query does. `fieldsOf` must keep its
 * identity (a module-level function).
 */
export function useSearchedRows<T>(rows: readonly T[], fieldsOf: (row: T) => readonly SearchField[], query: string): readonly T[] {
  const index = useMemo(() => buildSearchIndex(rows, fieldsOf), [rows, fieldsOf]);
  return useMemo(() => searchRows(index, query), [index, query]);
}
