import { useRef, type ChangeEvent, type ReactNode } from "react";
import { Button, type ButtonVariant } from "./Button";

export type FilePickerButtonProps = {
  /** The picker's filter, e.g. "image/*". */
  accept?: string;
  /** Receives the first chosen file; closing the picker without a file calls nothing. */
  onFile: (file: File) => void;
  variant?: ButtonVariant;
  children: ReactNode;
};

/**
 * The first file chosen in a file field, the field emptied so that choosing
 * the same file again still reports it; none when the picker was closed.
 */
export function takeChosenFile(event: ChangeEvent<HTMLInputElement>): File | undefined {
  const input = event.currentTarget;
  const file = input.files?.[0];
  input.value = "";
  return file;
}

/**
 * A `Button` that opens the system's file picker through a hidden file field.
 * The field is emptied after each choice, so choosing the same file again
 * still reports it.
 */
export function FilePickerButton({ accept, onFile, variant = "primary", children }: FilePickerButtonProps) {
  const field = useRef<HTMLInputElement>(null);
  const chosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = takeChosenFile(event);
    if (file) onFile(file);
  };
  return (
    <>
      <Button type="button" variant={variant} onClick={() => field.current?.click()}>
        {children}
      </Button>
      <input ref={field} type="file" accept={accept} hidden tabIndex={-1} onChange={chosen} />
    </>
  );
}
