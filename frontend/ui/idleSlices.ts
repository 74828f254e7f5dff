// Long work a screen does a slice at a time, each slice in a task of its own,
// so that the page answers clicks and keys in between.
import { nextTask } from "../data/store/slices";

/**
 * Calls `slice` once a task at a time until it answers true, the first call
 * in this task when `now`, else in the next; answers the function that stops
 * the calls still to come (an effect's clean-up).
 */
export function runInSlices(slice: () => boolean, now: boolean): () => void {
  let stopped = false;
  const step = (): void => {
    if (!stopped && !slice()) void nextTask().then(step);
  };
  if (now) step();
  else void nextTask().then(step);
  return () => {
    stopped = true;
  };
}
