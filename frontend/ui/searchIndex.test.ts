import { describe, expect, test } from "vitest";
import { renderHook, waitFor } from "@testing-library/react";
import { buildSearchIndex, searchRows, searchTextOf, SLICE_ROWS, SlicedSearchIndex, useSearchedRows } from "./searchIndex";

type Row = { id: string; nom: string; prenom?: string; age: number; telephone?: string | null };

const ROWS: Row[] = [
  { id: "1", nom: "Rakoto", prenom: "Héry", age: 34, telephone: "034 00 000 00" },
  { id: "2", nom: "Rasoa", age: 0 },
  { id: "3", nom: "Père Noël", prenom: "", age: 70, telephone: null },
];
const fieldsOf = (row: Row) => [row.nom, row.prenom, row.age, row.telephone];
const index = buildSearchIndex(ROWS, fieldsOf);
const ids = (rows: readonly Row[]) => rows.map((row) => row.id);

describe("search index", () => {
  test("a row's text is its fields joined and normalised, a missing one as empty", () => {
    expect(index.texts).toEqual(["rakoto hery 34 034 00 000 00", "rasoa 0", "pere noel 70"]);
    expect(searchTextOf(["A", undefined, "b"])).toBe("a b");
  });

  test.each([
    ["HERY", ["1"]],
    ["034-00", ["1"]],
    ["ra", ["1", "2"]],
    ["pere", ["3"]],
    ["0", ["1", "2", "3"]],
    ["introuvable", []],
  ])("%j finds %j", (query, expected) => {
    expect(ids(searchRows(index, query))).toEqual(expected);
  });

  test.each(["", "   ", " -- "])("a query %j that normalises to nothing keeps the list itself", (query) => {
    expect(searchRows(index, query)).toBe(ROWS);
  });

  test("a sliced index normalises its rows a slice at a time; reading its texts finishes it", () => {
    let built = 0;
    const sliced = new SlicedSearchIndex(ROWS, (row: Row) => (built++, fieldsOf(row)));
    expect(built).toBe(0);
    expect(sliced.advance(2)).toBe(false);
    expect(built).toBe(2);
    expect(ids(searchRows(sliced, "pere"))).toEqual(["3"]);
    expect(sliced.texts).toEqual(index.texts);
    expect(sliced.advance(2)).toBe(true);
    expect(built).toBe(ROWS.length);
  });

  test("the hook shows a long list at once and fills its index while the page is idle", async () => {
    const many = Array.from({ length: 3 * SLICE_ROWS + 5 }, (_, i) => ({ id: String(i), nom: `Nom ${i}`, age: i }));
    let built = 0;
    const counted = (row: Row) => (built++, fieldsOf(row));
    const { result, rerender } = renderHook(({ query }) => useSearchedRows(many, counted, query), { initialProps: { query: "" } });
    expect(result.current).toEqual([many, true]);
    expect(built).toBe(0);
    await waitFor(() => expect(built).toBe(many.length));
    rerender({ query: "nom 6004" });
    expect(ids(result.current[0])).toEqual(["6004"]);
    expect(built).toBe(many.length);
  });

  test("a search before the index is full answers from the rows normalised so far, then in full, a slice at a time", async () => {
    const many = Array.from({ length: 3 * SLICE_ROWS + 5 }, (_, i) => ({ id: String(i), nom: `Nom ${i}`, age: i }));
    let built = 0;
    const counted = (row: Row) => (built++, fieldsOf(row));
    const { result } = renderHook(() => useSearchedRows(many, counted, "nom 6004"));
    expect(built).toBe(SLICE_ROWS);
    // Nothing found so far is not yet nothing found.
    expect(result.current[1]).toBe(false);
    expect(ids(result.current[0])).toEqual([]);
    await waitFor(() => expect(ids(result.current[0])).toEqual(["6004"]));
    expect(built).toBe(many.length);
    expect(result.current[1]).toBe(true);
  });

  test("a list read again, its records the same, has its texts normalised once", () => {
    let built = 0;
    const counted = (row: Row) => (built++, fieldsOf(row));
    const { result, rerender } = renderHook(({ rows }) => useSearchedRows(rows, counted, "rakoto"), { initialProps: { rows: ROWS } });
    rerender({ rows: [...ROWS, { id: "4", nom: "Rakotobe", age: 5 }] });
    expect(ids(result.current[0])).toEqual(["1", "4"]);
    expect(built).toBe(ROWS.length + 1);
  });

  test("the hook builds the index once per list and filters per query", () => {
    let built = 0;
    const counted = (row: Row) => (built++, fieldsOf(row));
    const { result, rerender } = renderHook(({ query }) => useSearchedRows(ROWS, counted, query), { initialProps: { query: "" } });
    expect(result.current[0]).toBe(ROWS);
    rerender({ query: "rasoa" });
    rerender({ query: "rakoto" });
    expect(result.current).toEqual([[ROWS[0]], true]);
    expect(built).toBe(ROWS.length);
  });
});
