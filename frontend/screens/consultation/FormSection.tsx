import type { ReactNode } from "react";

/** A box of the consultation form under its small upper-case heading. */
export function FormSection({ title, className = "", children }: { title: string; className?: string; children: ReactNode }) {
  return (
    <section className={`rounded-xl border border-line bg-line-dark/40 p-4 ${className}`.trim()}>
      <h3 className="mb-3 text-xs font-bold uppercase tracking-wider text-gold">{title}</h3>
      {children}
    </section>
  );
}
