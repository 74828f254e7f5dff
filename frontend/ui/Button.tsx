import type { ButtonHTMLAttributes } from "react";

export type ButtonVariant = "primary" | "secondary" | "danger" | "success";

export type ButtonProps = ButtonHTMLAttributes<HTMLButtonElement> & { variant?: ButtonVariant };

const BASE =
  "inline-flex items-center justify-center gap-2 rounded-md border px-4 py-2 text-xs font-bold uppercase " +
  "tracking-wider outline-none transition-all focus:outline-none active:translate-y-1 active:shadow-none " +
  "disabled:cursor-not-allowed disabled:opacity-50";

const VARIANTS: Record<ButtonVariant, string> = {
  primary: "bg-accent text-white shadow-[0_4px_0_var(--color-accent-shadow)] border-muted/20",
  secondary: "bg-line text-white shadow-[0_4px_0_var(--color-line-shadow)] border-white/10",
  danger: "bg-red-600 text-white shadow-[0_4px_0_var(--color-danger-shadow)] border-red-400/20",
  success: "bg-green-600 text-white shadow-[0_4px_0_var(--color-success-shadow)] border-green-400/20",
};

/** The classes of a `Button` of that variant, the caller's last. */
export function buttonClass(variant: ButtonVariant = "primary", className = ""): string {
  return `${BASE} ${VARIANTS[variant] ?? VARIANTS.primary} ${className}`.trim();
}

/**
 * The push button of every screen. It sets no `type`: like a plain button, one
 * without a type inside a form submits it.
 */
export function Button({ children, variant = "primary", className = "", ...rest }: ButtonProps) {
  return (
    <button {...rest} className={buttonClass(variant, className)}>
      {children}
    </button>
  );
}
