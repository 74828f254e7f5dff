// The tinted pieces of cards and tables: small action buttons and status
// badges, each a 15 % tint with light text and a 30 % border of its colour.
import type { ButtonHTMLAttributes, ReactNode } from "react";
import type { LucideIcon } from "lucide-react";

export type Tone = "green" | "red" | "blue";

const TINTS: Record<Tone, string> = {
  green: "border-green-500/30 bg-green-500/15 text-green-300",
  red: "border-red-500/30 bg-red-500/15 text-red-300",
  blue: "border-blue-500/30 bg-blue-500/15 text-blue-300",
};

const HOVERS: Record<Tone, string> = {
  green: "hover:bg-green-500/25",
  red: "hover:bg-red-500/25",
  blue: "hover:bg-blue-500/25",
};

export type TintButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type" | "className"> & {
  tone: Tone;
  icon?: LucideIcon;
  children: ReactNode;
};

/** A small plain button of a card ("Consulter", "Supprimer"); it never submits a form. */
export function TintButton({ tone, icon: Icon, children, ...rest }: TintButtonProps) {
  return (
    <button
      {...rest}
      type="button"
      className={`flex items-center gap-1 rounded-md border px-3 py-1.5 text-[11px] font-bold uppercase tracking-wider ${TINTS[tone]} ${HOVERS[tone]}`}
    >
      {Icon && <Icon size={14} />}
      {children}
    </button>
  );
}

const BADGE_SIZES = { xs: "px-1.5 text-[9px]", sm: "px-2 text-[10px]" } as const;

/** A status pill in small bold capitals ("Premier RDV", "Annuler"); an order's status is `sm` (10 px). */
export function Badge({ tone, size = "xs", children }: { tone: Tone; size?: keyof typeof BADGE_SIZES; children: ReactNode }) {
  return (
    <span className={`shrink-0 rounded-full border py-0.5 ${BADGE_SIZES[size]} font-bold whitespace-nowrap uppercase tracking-wide ${TINTS[tone]}`}>
      {children}
    </span>
  );
}
