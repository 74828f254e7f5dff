import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from "react";

/**
 * A value a screen reads when it shows, as `[value, reload, setValue]`.
 *
 * - The first read starts when the screen shows; until it answers, and when it
 *   fails, the value is `initial`.
 * - `reload` reads again and settles when that read has answered; it rejects
 *   with the read's failure, so the caller words it.
 * - An answer that comes after the screen was left, or after a later read was
 *   started, is dropped: an older, slower read never overwrites a newer one.
 * - Lists loaded together are one read, replaced only once all have answered:
 *   `useLoaded(() => Promise.all([getPatients(), getConsultations()]), [[], []])`.
 * - `setValue` changes the value in place (a form's copy of what was read).
 */
export function useLoaded<T>(load: () => Promise<T>, initial: T): [T, () => Promise<void>, Dispatch<SetStateAction<T>>] {
  const [value, setValue] = useState(initial);
  const loader = useRef(load);
  const lastRead = useRef(0);
  const shown = useRef(false);

  useEffect(() => {
    loader.current = load;
  });

  const reload = useCallback(async () => {
    const read = ++lastRead.current;
    const answer = await loader.current();
    if (shown.current && read === lastRead.current) setValue(answer);
  }, []);

  useEffect(() => {
    shown.current = true;
    reload().catch(() => {});
    return () => {
      shown.current = false;
    };
  }, [reload]);

  return [value, reload, setValue];
}
