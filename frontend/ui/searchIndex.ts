// Instant search over long lists. Each row's search text is normalised once
// per list; a keystroke then costs one `includes` per row. A screen's index is
// filled a slice of rows at a time while the page is idle, so that showing a
// long list waits for none of it; a search before it is full completes it.
import { useEffect, useMemo } from "react";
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

/** An index whose texts are normalised in order, some rows at a time; reading `texts` finishes it. */
export class SlicedSearchIndex<T> implements SearchIndex<T> {
  private readonly done: string[] = [];

  constructor(
    readonly rows: readonly T[],
    private readonly fieldsOf: (row: T) => readonly SearchField[],
  ) {}

  /** Normalises up to `count` more rows; true once every row is. */
  advance(count: number): boolean {
    const end = Math.min(this.rows.length, this.done.length + count);
    for (let i = this.done.length; i < end; i++) this.done.push(searchTextOf(this.fieldsOf(this.rows[i]!)));
    return this.done.length === this.rows.length;
  }

  get texts(): readonly string[] {
    this.advance(Number.POSITIVE_INFINITY);
    return this.done;
  }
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

/** Rows normalised per idle slice: a few milliseconds of work between two of the page's tasks. */
export const SLICE_ROWS = 2000;

/**
 * The searched rows, for a screen: the index is made anew only when `rows`
 * changes and filled while the page is idle, the filter redone only when the
 * query changes. `fieldsOf` must keep its identity (a module-level function).
 */
export function useSearchedRows<T>(rows: readonly T[], fieldsOf: (row: T) => readonly SearchField[], query: string): readonly T[] {
  const index = useMemo(() => new SlicedSearchIndex(rows, fieldsOf), [rows, fieldsOf]);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const slice = () => {
      timer = index.advance(SLICE_ROWS) ? undefined : setTimeout(slice, 0);
    };
    timer = setTimeout(slice, 0);
    return () => clearTimeout(timer);
  }, [index]);
  return useMemo(() => searchRows(index, query), [index, query]);
}
