import { describe, expect, it } from "vitest";
import { MAX_NESTING, nestsWithin, readStoredText, UNREADABLE_REASON } from "./storedText";

const lists = (levels: number) => "[".repeat(levels) + "]".repeat(levels);
const objects = (levels: number) => '{"a":'.repeat(levels - 1) + "{}" + "}".repeat(levels - 1);

describe("nestsWithin", () => {
  it.each([
    ["a number", "7", 0, true],
    ["a list at the limit", lists(3), 3, true],
    ["a list one level past it", lists(4), 3, false],
    ["objects at the limit", objects(3), 3, true],
    ["objects one level past it", objects(4), 3, false],
    ["lists and objects mixed", '{"a":[1,{"b":[]}]}', 3, false],
    ["siblings do not add up", '[[1],[2],{"a":[]},[[]]]', 3, true],
    ["brackets inside texts do not count", '["[[[[{{{{", "]]]]"]', 1, true],
    ["nor in keys", '{"[[[[": 1, "{{": [2]}', 2, true],
    ["an escaped quote does not end a text", '["\\"[[[[", 1]', 1, true],
    ["an escaped backslash does end it", '["\\\\", [[1]]]', 2, false],
    ["three backslashes then a quote stay inside", '["\\\\\\"[[", 1]', 1, true],
  ])("%s", (_name, text, limit, within) => {
    // Every case is a JSON text, as the function requires.
    expect((): unknown => JSON.parse(text)).not.toThrow();
    expect(nestsWithin(text, limit)).toBe(within);
  });
});

describe("readStoredText of a text nested deep", () => {
  // The document itself is the first level: {"db":{"x": ...}} holds x at the third.
  const withDb = (levels: number) => `{"db":{"x":${lists(levels - 2)}}}`;

  it.each([
    ["at the bound", withDb(MAX_NESTING), "document"],
    ["one level past it", withDb(MAX_NESTING + 1), "unreadable"],
    ["100,000 levels deep", withDb(100_000), "unreadable"],
    ["one level past it, after a byte-order mark", `\uFEFF${withDb(MAX_NESTING + 1)}`, "unreadable"],
  ])("%s", (_name, text, kind) => {
    const read = readStoredText(text);
    expect(read.kind).toBe(kind);
    if (read.kind === "unreadable") expect(read.reason).toBe(UNREADABLE_REASON.tooDeep);
  });

  it("tells a text cut short before its depth", () => {
    expect(readStoredText(withDb(100_000).slice(0, -3))).toEqual({ kind: "unreadable", reason: UNREADABLE_REASON.notJson });
  });
});
