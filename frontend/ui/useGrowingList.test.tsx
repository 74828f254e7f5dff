import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { GROWTH_STEP, useGrowingList } from "./useGrowingList";

// happy-dom lays nothing out: the observer is driven by hand.
type Observed = { callback: IntersectionObserverCallback; options?: IntersectionObserverInit; target?: Element };
let observers: Observed[] = [];
class FakeObserver {
  private readonly entry: Observed;
  constructor(callback: IntersectionObserverCallback, options?: IntersectionObserverInit) {
    this.entry = { callback, options };
  }
  observe(target: Element) {
    this.entry.target = target;
    observers.push(this.entry);
  }
  disconnect() {
    observers = observers.filter((o) => o !== this.entry);
  }
}

/** The end element comes into reach (or not) of the live observer. */
function reach(isIntersecting: boolean) {
  const live = observers.at(-1)!;
  act(() => live.callback([{ isIntersecting, target: live.target! } as IntersectionObserverEntry], live as never));
}

beforeEach(() => {
  observers = [];
  vi.stubGlobal("IntersectionObserver", FakeObserver);
});
afterEach(() => vi.unstubAllGlobals());

function List({ rows, query }: { rows: readonly number[]; query: string }) {
  const [shown, end] = useGrowingList(rows, query);
  return (
    <div style={{ overflowY: "auto" }} data-testid="scroller">
      <ul>
        {shown.map((n) => (
          <li key={n}>{n}</li>
        ))}
      </ul>
      <div ref={end} />
    </div>
  );
}

const numbers = (count: number) => Array.from({ length: count }, (_, i) => i);
const drawn = () => screen.queryAllByRole("listitem").length;

describe("useGrowingList", () => {
  test("draws one step, then one more each time the end comes into reach, up to the whole list", () => {
    render(<List rows={numbers(GROWTH_STEP * 2 + 5)} query="" />);
    expect(drawn()).toBe(GROWTH_STEP);
    // The scrolling ancestor bounds the observer, with a margin below the view.
    expect(observers.at(-1)!.options?.root).toBe(screen.getByTestId("scroller"));
    expect(observers.at(-1)!.options?.rootMargin).toMatch(/^0px 0px \d+px 0px$/);

    reach(false);
    expect(drawn()).toBe(GROWTH_STEP);
    reach(true);
    expect(drawn()).toBe(GROWTH_STEP * 2);
    reach(true);
    expect(drawn()).toBe(GROWTH_STEP * 2 + 5);
    expect(observers).toHaveLength(0);
  });

  test("a new query starts again from one step; a re-read under the same query keeps what was drawn", () => {
    const { rerender } = render(<List rows={numbers(200)} query="" />);
    reach(true);
    expect(drawn()).toBe(GROWTH_STEP * 2);
    rerender(<List rows={numbers(199)} query="" />);
    expect(drawn()).toBe(GROWTH_STEP * 2);
    rerender(<List rows={numbers(150)} query="a" />);
    expect(drawn()).toBe(GROWTH_STEP);
  });

  test("a short list is drawn whole and observes nothing", () => {
    render(<List rows={numbers(3)} query="" />);
    expect(drawn()).toBe(3);
    expect(observers).toHaveLength(0);
  });
});
