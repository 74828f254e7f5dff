import type { ReactNode } from "react";

/**
 * The top of every screen: its title over one muted line, and the screen's
 * buttons at its right (below it on a window narrower than 64 rem).
 */
export function ScreenHeading({ title, line, children }: { title: string; line: string; children?: ReactNode }) {
  return (
    <div className="flex flex-col gap-4 lg:flex-row lg:items-end lg:justify-between">
      <div>
        <h1 className="text-3xl font-bold tracking-tight text-white">{title}</h1>
        <p className="mt-1 text-sm text-muted">{line}</p>
      </div>
      {children && <div className="flex flex-wrap gap-3">{children}</div>}
    </div>
  );
}
