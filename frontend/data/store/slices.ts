// Long work in the page (reading a large document, building its saved text)
// runs in slices of a few milliseconds, each in a task of its own, so that
// the page keeps answering clicks and keys meanwhile.

const SLICE_MS = 8;

export const now = (): number => (typeof performance === "undefined" ? Date.now() : performance.now());

/** When the slice that starts now must end. */
export const sliceDeadline = (): number => now() + SLICE_MS;

let channel: MessageChannel | undefined;
const waiting: (() => void)[] = [];

/**
 * Resolves in a new task. A message to ourselves, not a timer: nested timers
 * are held back by a few milliseconds each, which adds up over hundreds of
 * slices.
 */
export function nextTask(): Promise<void> {
  if (typeof MessageChannel === "undefined") return new Promise((resolve) => setTimeout(resolve, 0));
  if (!channel) {
    channel = new MessageChannel();
    channel.port1.onmessage = () => waiting.shift()?.();
    // Outside a page (tests, benchmarks), the port must not keep the process alive.
    (channel.port1 as { unref?: () => void }).unref?.();
  }
  const port = channel.port2;
  return new Promise((resolve) => {
    waiting.push(resolve);
    port.postMessage(null);
  });
}
