import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

/** How long each success banner stays, in milliseconds. */
export const BANNER_MS = { saved: 3000, backup: 5000, restore: 6000 } as const;

/**
 * A banner text and the function that shows one for a while. Each text starts
 * its own timer, which empties the banner whatever it shows by then; leaving
 * the screen stops them.
 */
export function useBanner(): [string, (text: string, ms: number) => void] {
  const [text, setText] = useState("");
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => {
      pending.forEach(clearTimeout);
      pending.clear();
    };
  }, []);
  const show = useCallback((next: string, ms: number) => {
    setText(next);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setText("");
    }, ms);
    timers.current.add(timer);
  }, []);
  return [text, show];
}

/**
 * The green success banner; nothing while the text is empty. Each new text is
 * brought into view: the button that led to it may be far below, at the
 * foot of a long form.
 */
export function Banner({ text }: { text: string }) {
  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (text) box.current?.scrollIntoView({ block: "nearest", behavior: "smooth" });
  }, [text]);
  if (!text) return null;
  return (
    <div ref={box} role="status" className="rounded-xl border border-green-500/30 bg-green-500/15 px-4 py-3 text-sm font-bold text-green-300">
      {text}
    </div>
  );
}
