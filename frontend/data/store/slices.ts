// Long work in the page (reading a large document, building its saved text)
// runs in slices of a few milliseconds, each in a task of its own, so that
// the page keeps answering clicks and keys meanwhile.

const SLICE_MS = 8;

export const now = (): number => (typeof performance === "undefined" ? Date.now() : performance.now());

/** When the slice that starts now must end. */
export const sliceDeadline = (): number => now() + SLICE_MS;

const waiting: (() => void)[] = [];
const TASK_MESSAGE = "tessaroune:next-task";
let post: (() => void) | undefined;

/**
 * Resolves in a new task: a message the page posts to itself. Not a timer
 * (nested timers are held back by a few milliseconds each, which adds up over
 * hundreds of slices), nor a MessageChannel, whose every message makes a
 * round trip between the web view's processes.
 */
export function nextTask(): Promise<void> {
  post ??= taskPoster();
  const promise = new Promise<void>((resolve) => waiting.push(resolve));
  post();
  return promise;
}

function taskPoster(): () => void {
  if (typeof window !== "undefined" && typeof window.postMessage === "function" && typeof window.addEventListener === "function") {
    // Another page's message with these words would only let a slice start early.
    window.addEventListener("message", (event) => {
      if (event.data === TASK_MESSAGE) waiting.shift()?.();
    });
    return () => window.postMessage(TASK_MESSAGE, "*");
  }
  // Outside a page (tests, benchmarks).
  return () => setTimeout(() => waiting.shift()?.(), 0);
}
