import { describe, expect, test } from "vitest";
import { formatAriary, normalizeSearch } from "./format";

describe("formatAriary", () => {
  test.each([
    [0, "0 Ar"],
    [999, "999 Ar"],
    [1000, "1.000 Ar"],
    [1234567.5, "1.234.568 Ar"],
    [-1234, "-1.234 Ar"],
    [-123456, "-123.456 Ar"],
    [0.5, "1 Ar"],
    [2.5, "3 Ar"],
    [-0.5, "0 Ar"],
    [-0.4, "0 Ar"],
    [-1.5, "-1 Ar"],
    [-2.5, "-2 Ar"],
    [1e21, "1.000.000.000.000.000.000.000 Ar"],
    [Number.NaN, "0 Ar"],
    [undefined, "0 Ar"],
    [null, "0 Ar"],
  ])("%s → %s", (value, text) => {
    expect(formatAriary(value)).toBe(text);
  });
});

describe("normalizeSearch", () => {
  test.each([
    ["Amoxicilline 1g (Gélule)", "amoxicilline 1g gelule"],
    ["  ÉLÈVE   Ñandú  ", "eleve nandu"],
    ["Jean-Pierre  O'Neil", "jean pierre o neil"],
    ["(-_-) !!", ""],
    ["", ""],
    ["Straße œuvre", "stra e uvre"],
    ["Ανδρέας 12", "12"],
    ["ﬁ", ""],
  ])("%j → %j", (text, expected) => {
    expect(normalizeSearch(text)).toBe(expected);
  });
});
