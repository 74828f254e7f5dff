import { describe, expect, it } from "vitest";
import { isPieces, partStarts, piecesOf, wellFormed } from "./texts";

const HIGH = "\uD83E";
const LOW = "\uDE7A";
const PAIR = HIGH + LOW; // 🩺

describe("a text read from its pieces", () => {
  it.each([
    ["one text", ["abc"]],
    ["no piece", []],
    ["empty pieces only", ["", "", ""]],
    ["empty pieces first, between and last", ["", "ab", "", "", "c", "d", ""]],
    ["a pair cut between two pieces", ["a" + HIGH, LOW + "b"]],
    ["one character a piece", ["x", "y", "z", "w"]],
  ])("answers what the joined text answers: %s", (_, pieces) => {
    const joined = pieces.join("");
    const text = piecesOf(pieces);
    expect(text.length).toBe(joined.length);
    for (let offset = 0; offset < joined.length; offset++) expect(text.code(offset), `at ${offset}`).toBe(joined.charCodeAt(offset));
    for (let start = 0; start <= joined.length; start++)
      for (let end = start; end <= joined.length; end++)
        expect(text.slice(start, end), `${start}..${end}`).toBe(joined.slice(start, end));
  });

  it("reads a whole text as one piece", () => {
    const text = piecesOf("héllo");
    expect([text.length, text.code(1), text.slice(1, 4)]).toEqual([5, 0xe9, "éll"]);
  });

  it.each([
    [["a", "b"], true],
    [[], true],
    [["a", 1], false],
    [["a", null], false],
    ["ab", false],
    [null, false],
    [{ 0: "a", length: 1 }, false],
  ])("takes %j for a list of pieces: %s", (value, expected) => {
    expect(isPieces(value)).toBe(expected);
  });
});

describe("the parts of a long text", () => {
  // Hand-made: where the cuts fall, for parts of 4 code units.
  it.each([
    ["an empty text", "", [0]],
    ["a text shorter than a part", "abc", [0, 3]],
    ["a text of exactly one part", "abcd", [0, 4]],
    ["one code unit more than a part", "abcde", [0, 4, 5]],
    ["exactly two parts", "abcdefgh", [0, 4, 8]],
    ["a pair across the first cut", "abc" + PAIR + "def", [0, 3, 7, 8]],
    ["a pair right before the cut", "ab" + PAIR + "cd", [0, 4, 6]],
    ["a pair right after the cut", "abcd" + PAIR, [0, 4, 6]],
    ["a pair that ends the text across the cut", "abc" + PAIR, [0, 3, 5]],
    ["a lone high half before the cut", "abc" + HIGH + "x", [0, 4, 5]],
    ["a lone low half after the cut", "abcd" + LOW, [0, 4, 5]],
    ["two halves the wrong way round across the cut", "abc" + LOW + HIGH, [0, 4, 5]],
    ["a high half that ends the text", "abc" + HIGH, [0, 4]],
    ["pairs only", PAIR.repeat(4), [0, 4, 8]],
    ["pairs after one code unit", "a" + PAIR.repeat(3), [0, 3, 7]],
  ])("%s", (_, text, starts) => {
    expect(partStarts(piecesOf(text), 4)).toEqual(starts);
  });

  it("cuts the same from any pieces of the text", () => {
    const text = "ab" + PAIR + "cd" + HIGH + LOW + "e";
    for (let at = 0; at <= text.length; at++)
      expect(partStarts(piecesOf(["", text.slice(0, at), "", text.slice(at)]), 3), `pieces cut at ${at}`).toEqual([0, 2, 5, 8, 9]);
  });

  // Every text of up to 8 code units made of a plain character and both
  // halves, from its pieces cut in several ways, for several part lengths.
  const ALPHABET = ["a", HIGH, LOW];
  function* texts(length: number): Generator<string> {
    if (length === 0) yield "";
    else for (const head of texts(length - 1)) for (const unit of ALPHABET) yield head + unit;
  }
  const cuts = (text: string): string[][] => [
    [text],
    [...text].flatMap((unit) => ["", unit]),
    [text.slice(0, text.length >> 1), "", text.slice(text.length >> 1)],
  ];
  const isHigh = (unit: string | undefined) => unit === HIGH;
  const isLow = (unit: string | undefined) => unit === LOW;

  it("are whole, each of at most a part's length, each as long as it may be, and never split a pair", () => {
    const problems: string[] = [];
    for (let length = 0; length <= 8; length++)
      for (const text of texts(length))
        for (const pieces of cuts(text))
          for (const partLength of [2, 3, 5]) {
            const starts = partStarts(piecesOf(pieces), partLength);
            const problem = (what: string) => problems.push(`${JSON.stringify(pieces)} in parts of ${partLength}: ${what}`);
            if (starts[0] !== 0 || starts.at(-1) !== text.length) problem(`starts ${starts.join(",")}`);
            for (let i = 1; i < starts.length; i++) {
              const [start, end] = [starts[i - 1], starts[i]];
              if (end <= start || end - start > partLength) problem(`part ${start}..${end}`);
              if (isHigh(text[end - 1]) && isLow(text[end])) problem(`pair split at ${end}`);
              // Shorter than a part only at the end of the text, or by the one
              // code unit that keeps a pair whole.
              const keepsPair = end - start === partLength - 1 && isHigh(text[end]) && isLow(text[end + 1]);
              if (end < text.length && end - start < partLength && !keepsPair) problem(`part ${start}..${end} cut short`);
            }
          }
    expect(problems).toEqual([]);
  });
});

describe("a text made well formed", () => {
  it.each([
    ["", ""],
    ["plain é 漢字", "plain é 漢字"],
    ["a" + PAIR + "b", "a" + PAIR + "b"],
    ["a" + HIGH + "b", "a\uFFFDb"],
    [LOW + HIGH, "\uFFFD\uFFFD"],
    ["end" + HIGH, "end\uFFFD"],
  ])("%j becomes %j", (text, expected) => {
    expect(wellFormed(text)).toBe(expected);
  });
});
