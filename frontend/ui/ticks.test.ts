import { describe, expect, test } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { allShownTicked, toggleShownTicks, toggleTick, useTicks } from "./ticks";

describe("the tick rules", () => {
  test.each([
    ["ticks an unticked id at the end", ["a", "b"], "c", ["a", "b", "c"]],
    ["unticks a ticked id, keeping the others' order", ["a", "b", "c"], "b", ["a", "c"]],
    ["ticks into an empty list", [], "a", ["a"]],
  ])("a row's box %s", (_, ticked, id, expected) => {
    expect(toggleTick(ticked, id)).toEqual(expected);
  });

  test.each([
    ["nothing shown", ["a"], [], false],
    ["every shown row ticked", ["x", "a", "b"], ["a", "b"], true],
    ["one shown row unticked", ["a"], ["a", "b"], false],
    ["ticks only on hidden rows", ["x"], ["a"], false],
  ])("the header box with %s is %s", (_, ticked, shown, expected) => {
    expect(allShownTicked(new Set(ticked), shown)).toBe(expected);
  });

  test.each([
    ["all shown ticked: unticks the shown, keeps the hidden", ["x", "a", "b"], ["a", "b"], ["x"]],
    ["some shown unticked: adds them after the ticks already set", ["b", "x"], ["a", "b", "c"], ["b", "x", "a", "c"]],
    ["none ticked: ticks every shown row in its order", [], ["c", "a"], ["c", "a"]],
    ["nothing shown: changes nothing", ["x"], [], ["x"]],
    ["a shown id listed twice is ticked once", [], ["a", "a"], ["a"]],
  ])("the header click with %s", (_, ticked, shown, expected) => {
    expect(toggleShownTicks(ticked, shown)).toEqual(expected);
  });
});

describe("useTicks", () => {
  test("follows the shown rows: ticks under a search survive, count and clear", () => {
    const { result, rerender } = renderHook(({ shown }) => useTicks(shown), { initialProps: { shown: ["a", "b", "c"] } });
    act(() => result.current.toggle("a"));
    act(() => result.current.toggle("c"));
    expect(result.current.ids).toEqual(["a", "c"]);
    expect(result.current.isTicked("c")).toBe(true);
    expect(result.current.allShown).toBe(false);

    // A search now shows only "b" and "c".
    rerender({ shown: ["b", "c"] });
    act(() => result.current.toggleShown());
    expect(result.current.ids).toEqual(["a", "c", "b"]);
    expect(result.current.allShown).toBe(true);
    act(() => result.current.toggleShown());
    expect(result.current.ids).toEqual(["a"]);
    expect(result.current.count).toBe(1);

    rerender({ shown: [] });
    expect(result.current.allShown).toBe(false);
    act(() => result.current.clear());
    expect(result.current.count).toBe(0);
  });
});
