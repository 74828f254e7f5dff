import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from "react";

/**
 * Where a screen's first read stands: not answered yet, answered, or failed
 * (with what it threw) while no read has answered. Once a read has answered
 * it stays answered: a later read that fails leaves the value shown before.
 */
export type FirstRead = { readonly kind: "pending" } | { readonly kind: "answered" } | { readonly kind: "failed"; readonly error: unknown };

export const PENDING: FirstRead = Object.freeze({ kind: "pending" });
const ANSWERED: FirstRead = Object.freeze({ kind: "answered" });

/**
 * A value a screen reads when it shows, as `[value, reload, setValue, firstRead]`.
 *
 * - The first read starts when the screen shows; until it answers, and when it
 *   fails, the value is `initial`. `firstRead` says which: a list not read
 *   yet is never taken for an empty one.
 * - `reload` reads again and settles when that read has answered; it rejects
 *   with the read's failure, so the caller words it.
 * - An answer that comes after the screen was left, or after a later read was
 *   started, is dropped: an older, slower read never overwrites a newer one.
 * - Lists loaded together are one read, replaced only once all have answered:
 *   `useLoaded(() => Promise.all([getPatients(), getConsultations()]), [[], []])`.
 * - `setValue` changes the value in place (a form's copy of what was read).
 */
export function useLoaded<T>(
  load: () => Promise<T>,
  initial: T,
): [T, () => Promise<void>, Dispatch<SetStateAction<T>>, FirstRead] {
  const [value, setValue] = useState(initial);
  const [firstRead, setFirstRead] = useState<FirstRead>(PENDING);
  const loader = useRef(load);
  const lastRead = useRef(0);
  const shown = useRef(false);

  useEffect(() => {
    loader.current = load;
  });

  const reload = useCallback(async () => {
    const read = ++lastRead.current;
    const current = () => shown.current && read === lastRead.current;
    let answer: T;
    try {
      answer = await loader.current();
    } catch (error) {
      if (current()) setFirstRead((state) => (state.kind === "answered" ? state : { kind: "failed", error }));
      throw error;
    }
    if (current()) {
      setValue(answer);
      setFirstRead(ANSWERED);
    }
  }, []);

  useEffect(() => {
    shown.current = true;
    reload().catch(() => {});
    return () => {
      shown.current = false;
    };
  }, [reload]);

  return [value, reload, setValue, firstRead];
}
