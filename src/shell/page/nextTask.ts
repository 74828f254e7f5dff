// A new task for long work that goes on a slice at a time, so that the page
// answers clicks and keys between two slices: the page's reading and saving
// of its document, its screens' indexes and the page library's parts of a
// long text all take their next slice this way.
//
// A message the page posts to itself is the quickest way to a new task. In
// the desktop window (WebKitGTK 2.50, 1,000 hops chained one after another)
// it costs 20 µs a hop (30–38 µs while other tasks keep coming). A
// MessageChannel costs 230–300 µs a hop: each of its messages goes through
// another process of the web view. A chained setTimeout(0) costs 4.2 ms a
// hop: timers nested more than a few deep are held back to 4 ms, so 8 ms
// slices chained by timers keep the page at work two thirds of the time
// (86 slices a second) where window messages keep it at work all of it
// (125), with the page still drawing its 60 frames a second.

/**
 * A function that answers a promise resolved in a new task, through window
 * messages of its own `tag` (each user its own, so that none resolves
 * another's waiters).
 */
export function createNextTask(tag: string): () => Promise<void> {
  const waiting: (() => void)[] = [];
  let post: (() => void) | undefined;
  return () => {
    post ??= poster(tag, waiting);
    const promise = new Promise<void>((resolve) => waiting.push(resolve));
    post();
    return promise;
  };
}

function poster(tag: string, waiting: (() => void)[]): () => void {
  if (typeof window !== "undefined" && typeof window.postMessage === "function" && typeof window.addEventListener === "function") {
    // Another page's message with this tag would only let a slice start early.
    window.addEventListener("message", (event) => {
      if (event.data === tag) waiting.shift()?.();
    });
    return () => window.postMessage(tag, "*");
  }
  // Outside a page (tests, benchmarks).
  return () => setTimeout(() => waiting.shift()?.(), 0);
}
