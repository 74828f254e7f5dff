import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { sameJson } from "./values";

describe("sameJson", () => {
  it.each([
    ["one value", { a: [1, "x"] }, { a: [1, "x"] }, true],
    ["-0 and 0 (both written 0)", { n: -0 }, { n: 0 }, true],
    ["keys in another order", { a: 1, b: 2 }, { b: 2, a: 1 }, false],
    ["another number", { a: 1 }, { a: 2 }, false],
    ["a text and a number", { a: "1" }, { a: 1 }, false],
    ["a list and an object", { a: [] }, { a: {} }, false],
    ["a longer list", [1, 2], [1, 2, 3], false],
    ["null and an object", null, {}, false],
    ["a date and a plain object", new Date(0), {}, false],
    ["NaN (written null) beside null", { a: Number.NaN }, { a: null }, false],
  ])("%s", (_, a, b, same) => {
    expect(sameJson(a, b)).toBe(same);
  });

  it("never answers true for two values of different JSON texts, and true for a value and its JSON copy", () => {
    fc.assert(
      fc.property(fc.jsonValue(), fc.jsonValue(), (a, b) => {
        if (sameJson(a, b)) expect(JSON.stringify(a)).toBe(JSON.stringify(b));
        expect(sameJson(a, JSON.parse(JSON.stringify(a)) as unknown)).toBe(true);
      }),
    );
  });
});
