import { describe, expect, test } from "vitest";
import { formatMeasure, maskBloodPressure, maskDecimal } from "./measures";

describe("formatMeasure", () => {
  test.each([
    [70, "70"],
    [70.5, "70.5"],
    ["70.50", "70.5"],
    ["70,5", "70.5"],
    ["070", "70"],
    [22.857, "22.86"],
    [22.86, "22.86"],
    [22.8, "22.8"],
    [0.05, "0.05"],
    [1.999, "2.0"],
    [70.001, "70.0"],
    ["1,5,5", ""],
    [0, ""],
    ["0", ""],
    [-3, ""],
    ["", ""],
    ["abc", ""],
    [undefined, ""],
    [null, ""],
    [Number.NaN, ""],
    [Number.POSITIVE_INFINITY, ""],
  ])("%j shows %j", (value, shown) => {
    expect(formatMeasure(value)).toBe(shown);
  });
});

describe("maskDecimal", () => {
  test.each([
    ["70,5", 3, 2, "70.5"],
    ["1234", 3, 2, "123"],
    ["70.555", 3, 2, "70.55"],
    [".5", 3, 2, ".5"],
    ["70.", 3, 2, "70."],
    ["7a0 kg", 3, 2, "70"],
    ["70,5,3", 3, 2, "70.53"],
    ["1.2.3", 3, 2, "1.23"],
    ["1234.567", 3, 2, "123.56"],
    ["22,456", 2, 2, "22.45"],
    ["225", 2, 2, "22"],
    ["", 3, 2, ""],
  ])("%j with %i and %i decimals gives %j", (typed, integerDigits, decimals, shown) => {
    expect(maskDecimal(typed, integerDigits, decimals)).toBe(shown);
  });
});

describe("maskBloodPressure", () => {
  test.each([
    ["12080", "120/80"],
    ["120/80/70", "120/80"],
    ["9060", "906/0"],
    ["120", "120"],
    ["12", "12"],
    ["1208", "120/8"],
    ["120/", "120"],
    ["a1b2c0", "120"],
    ["", ""],
  ])("%j gives %j", (typed, shown) => {
    expect(maskBloodPressure(typed)).toBe(shown);
  });
});
