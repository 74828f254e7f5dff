import { useLayoutEffect, useRef, type InvalidEvent } from "react";
import { showAlert } from "./ImportantDialog";

// Several fields of one form refused in one submission: the first one speaks.
let refusalShown = false;

function showRefusal(message: string, field: HTMLInputElement) {
  if (refusalShown) return;
  refusalShown = true;
  setTimeout(() => (refusalShown = false), 0);
  field.focus();
  showAlert(message);
}

/**
 * Keeps the enclosing form from taking a typed value its field has not
 * accepted: while `refusal` is not empty the web view's own validation stops
 * the submission (the form's submit handler does not run, nothing is stored),
 * and the message dialog says why instead of the web view's prompt. The form
 * must not set `noValidate`. Spread the answer onto the visible field.
 */
export function useFieldRefusal(refusal: string) {
  const ref = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => ref.current?.setCustomValidity(refusal), [refusal]);
  const onInvalid = (event: InvalidEvent<HTMLInputElement>) => {
    if (!refusal) return;
    event.preventDefault();
    showRefusal(refusal, event.currentTarget);
  };
  return { ref, onInvalid };
}
