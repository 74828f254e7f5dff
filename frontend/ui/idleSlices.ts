// Long work a screen does a slice at a time, each slice in a task of its own,
// so that the page answers clicks and keys in between.

/**
 * Calls `slice` once a task at a time until it answers true, the first call
 * in this task when `now`, else in the next; answers the function that stops
 * the calls still to come (an effect's clean-up).
 */
export function runInSlices(slice: () => boolean, now: boolean): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const step = () => {
    timer = slice() ? undefined : setTimeout(step, 0);
  };
  if (now) step();
  else timer = setTimeout(step, 0);
  return () => clearTimeout(timer);
}
