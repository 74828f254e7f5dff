import type { ReactNode } from "react";
import type { LucideIcon } from "lucide-react";

export type PanelProps = {
  /** Drawn 20 px, in gold, before the title. */
  icon?: LucideIcon;
  /**
   * As the screen spells it, leading blank included (" Cartes des premiers
   * rendez-vous"). Without one, the header band holds only the actions.
   */
  title?: string;
  /** What the header band holds at its right: a search field, a date filter. */
  actions?: ReactNode;
  /** The body's classes; a table that runs to the panel's edges passes "". */
  bodyClassName?: string;
  children: ReactNode;
};

/** The panel of every screen: a header band with icon, title and actions over its body. */
export function Panel({ icon: Icon, title, actions, bodyClassName = "p-6", children }: PanelProps) {
  return (
    <section className="overflow-hidden rounded-2xl border border-line-dark bg-panel shadow-xl">
      <div className="flex flex-wrap items-center justify-between gap-3 border-b border-line bg-panel-head p-4">
        {title !== undefined && (
          <h2 className="flex items-center gap-2 text-sm font-bold uppercase tracking-wider text-white">
            {Icon && <Icon size={20} className="shrink-0 text-gold" />}
            {title}
          </h2>
        )}
        {actions}
      </div>
      <div className={bodyClassName}>{children}</div>
    </section>
  );
}
