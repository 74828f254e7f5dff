// Long work in the page (reading a large document, building its saved text)
// runs in slices of a few milliseconds, each in a task of its own, so that
// the page keeps answering clicks and keys meanwhile.
import { createNextTask } from "../../../src/shell/page/nextTask";

const SLICE_MS = 8;

export const now = (): number => (typeof performance === "undefined" ? Date.now() : performance.now());

/** When the slice that starts now must end. */
export const sliceDeadline = (): number => now() + SLICE_MS;

/** Resolves in a new task (see nextTask.ts for how, and why so). */
export const nextTask: () => Promise<void> = createNextTask("tessaroune:next-task");

/**
 * A loop's slices: `due()` says when this slice's time is up, `next()` waits
 * for a new task and starts the next slice. Checked without an await, so a
 * loop pays for a turn of the event loop only when it yields:
 *
 *   const slices = new Slices();
 *   for (...) { ...; if (slices.due()) await slices.next(); }
 */
export class Slices {
  private deadline = sliceDeadline();

  due(): boolean {
    return now() >= this.deadline;
  }

  async next(): Promise<void> {
    await nextTask();
    this.deadline = sliceDeadline();
  }
}
