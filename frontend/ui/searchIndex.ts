// Instant search over long lists. Each row's search text is normalised once
// (and kept for as long as the record lives, so that the list read again
// after a change, or on the screen's next showing, costs a look-up per row);
// a keystroke then costs one `includes` per row. A screen's index is filled a
// slice of rows at a time while the page is idle, so that showing a long list
// waits for none of it; a search before it is full answers from the rows
// normalised so far, and again after each slice, so that it never stalls the page.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { normalizeSearch } from "./format";
import { runInSlices } from "./idleSlices";

export type SearchField = string | number | null | undefined;

/** A record's search text: its fields joined by single blanks, a missing one as empty, normalised. */
export function searchTextOf(fields: readonly SearchField[]): string {
  return normalizeSearch(fields.join(" "));
}

export type SearchIndex<T> = { readonly rows: readonly T[]; readonly texts: readonly string[] };

export function buildSearchIndex<T>(rows: readonly T[], fieldsOf: (row: T) => readonly SearchField[]): SearchIndex<T> {
  return { rows, texts: rows.map((row) => searchTextOf(fieldsOf(row))) };
}

// The search text of each record a screen searched, by the screen's choice of fields.
const KEPT_TEXTS = new WeakMap<(row: never) => readonly SearchField[], WeakMap<object, string>>();

function keptTexts<T>(fieldsOf: (row: T) => readonly SearchField[]): WeakMap<object, string> {
  let kept = KEPT_TEXTS.get(fieldsOf);
  if (!kept) KEPT_TEXTS.set(fieldsOf, (kept = new WeakMap()));
  return kept;
}

/** An index whose texts are normalised in order, some rows at a time; reading `texts` finishes it. */
export class SlicedSearchIndex<T> implements SearchIndex<T> {
  private readonly done: string[] = [];
  private readonly kept: WeakMap<object, string>;

  constructor(
    readonly rows: readonly T[],
    private readonly fieldsOf: (row: T) => readonly SearchField[],
  ) {
    this.kept = keptTexts(fieldsOf);
  }

  /** Normalises up to `count` more rows; true once every row is. */
  advance(count: number): boolean {
    const end = Math.min(this.rows.length, this.done.length + count);
    for (let i = this.done.length; i < end; i++) this.done.push(this.textOf(this.rows[i]));
    return this.complete;
  }

  get complete(): boolean {
    return this.done.length === this.rows.length;
  }

  /** The texts of the rows normalised so far, in order. */
  get filled(): readonly string[] {
    return this.done;
  }

  get texts(): readonly string[] {
    this.advance(Number.POSITIVE_INFINITY);
    return this.done;
  }

  private textOf(row: T): string {
    // Records are frozen: the text made for one stays true for it.
    if (typeof row !== "object" || row === null) return searchTextOf(this.fieldsOf(row));
    let text = this.kept.get(row);
    if (text === undefined) this.kept.set(row, (text = searchTextOf(this.fieldsOf(row))));
    return text;
  }
}

/**
 * The rows whose search text contains the normalised query, in their order.
 * A query that normalises to nothing keeps the list itself.
 */
export function searchRows<T>(index: SearchIndex<T>, query: string): readonly T[] {
  return rowsHolding(index.rows, index.texts, normalizeSearch(query));
}

function rowsHolding<T>(rows: readonly T[], texts: readonly string[], wanted: string): readonly T[] {
  if (!wanted) return rows;
  const found: T[] = [];
  texts.forEach((text, i) => {
    if (text.includes(wanted)) found.push(rows[i]);
  });
  return found;
}

/** Rows normalised per idle slice: a few milliseconds of work between two of the page's tasks. */
export const SLICE_ROWS = 2000;

/**
 * The searched rows, for a screen, and whether that answer is whole: the
 * index is made anew only when `rows` changes and filled while the page is
 * idle, the filter redone only when the query changes. While the index is
 * not full, a query is answered from the rows normalised so far (one slice
 * more first, which fills a short list's index at once), and answered again
 * after each slice; until the last, the answer is not whole, so a search
 * that found nothing yet is not taken for one that found nothing.
 * `fieldsOf` must keep its identity (a module-level function).
 */
export function useSearchedRows<T>(
  rows: readonly T[],
  fieldsOf: (row: T) => readonly SearchField[],
  query: string,
): [found: readonly T[], whole: boolean] {
  const index = useMemo(() => new SlicedSearchIndex(rows, fieldsOf), [rows, fieldsOf]);
  const wanted = normalizeSearch(query);
  // Whether a search waits for the slices, as of the last render committed
  // (before the task of any slice that follows it).
  const searching = useRef(false);
  useLayoutEffect(() => {
    searching.current = wanted !== "";
  }, [wanted]);
  const [filled, setFilled] = useState(0);
  useEffect(
    () =>
      runInSlices(() => {
        const complete = index.advance(SLICE_ROWS);
        // A waiting search takes in what this slice normalised.
        if (searching.current) setFilled(index.filled.length);
        return complete;
      }, false),
    [index],
  );
  const found = useMemo(() => {
    if (!wanted) return rows;
    if (!index.complete) index.advance(SLICE_ROWS);
    return rowsHolding(rows, index.filled, wanted);
    // `filled`, which the memo does not read: each slice's answer is worked out anew.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [index, rows, wanted, filled]);
  return [found, !wanted || index.complete];
}
