// Long lists of cards of uneven height: only the first cards are drawn, and
// more each time the end of what is drawn nears the view, so a screen of
// thousands of cards shows, and answers a keystroke, at the cost of a few.
import { useCallback, useEffect, useState } from "react";

/** Cards drawn at first, and added at each step. */
export const GROWTH_STEP = 40;

/** How far below the view the end of the drawn cards starts the next step. */
const AHEAD = "800px";

/** The nearest ancestor that scrolls, for the observer's bounds; none means the window. */
function scrollParent(element: Element): Element | null {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    if (/(auto|scroll)/.test(getComputedStyle(parent).overflowY)) return parent;
  }
  return null;
}

/**
 * The rows to draw, and the ref of an empty element to place after them.
 * A change of `restartKey` (a new search) starts again from the first step;
 * a new `rows` list with the same key (a re-read) keeps what was drawn.
 */
export function useGrowingList<T>(rows: readonly T[], restartKey: unknown): [readonly T[], (end: Element | null) => void] {
  const [count, setCount] = useState(GROWTH_STEP);
  const [key, setKey] = useState(restartKey);
  if (key !== restartKey) {
    setKey(restartKey);
    setCount(GROWTH_STEP);
  }
  const [end, setEnd] = useState<Element | null>(null);
  const more = count < rows.length;

  useEffect(() => {
    if (!end || !more) return;
    // Observed afresh at each step: a step that leaves the end in reach is followed by the next.
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setCount((c) => c + GROWTH_STEP);
      },
      { root: scrollParent(end), rootMargin: `0px 0px ${AHEAD} 0px` },
    );
    observer.observe(end);
    return () => observer.disconnect();
  }, [end, more, count]);

  const endRef = useCallback((element: Element | null) => setEnd(element), []);
  return [more ? rows.slice(0, count) : rows, endRef];
}
