import { useEffect, useState } from "react";

/** The latest value that `watch` has told, `initial` until it tells one; the watch ends with the component. */
export function useWatched<T>(watch: (listener: (value: T) => void) => () => void, initial: T): T {
  const [value, setValue] = useState(initial);
  useEffect(() => watch(setValue), [watch]);
  return value;
}
