import type { ButtonHTMLAttributes, ReactNode } from "react";

export type SmallButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type" | "className"> & { children: ReactNode };

/** The small brown button of a table row ("DOSSIER"); it never submits a form. */
export function SmallButton({ children, ...rest }: SmallButtonProps) {
  return (
    <button
      {...rest}
      type="button"
      className="rounded-md border border-muted/20 bg-accent px-2.5 py-1 text-[10px] font-bold tracking-wider text-white uppercase shadow-[0_2px_0_var(--color-accent-shadow)] hover:brightness-110 active:translate-y-0.5 active:shadow-none"
    >
      {children}
    </button>
  );
}
