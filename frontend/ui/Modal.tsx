import type { ReactNode } from "react";
import { Button } from "./Button";

const WIDTHS = {
  /** 32 rem: the appointment planning form. */
  sm: "max-w-lg",
  /** 48 rem: the supplier form. */
  md: "max-w-3xl",
  /** 72 rem: the consultation and purchase-order forms. */
  lg: "max-w-6xl",
} as const;

const HEIGHTS = { "78vh": "max-h-[78vh]", "82vh": "max-h-[82vh]" } as const;

export type ModalProps = {
  /** Shown in small bold capitals in the title bar. */
  title: string;
  /** The "×" of the title bar. */
  onClose: () => void;
  width: keyof typeof WIDTHS;
  children: ReactNode;
};

/**
 * A modal window over the content area: a dimmed, blurred layer (from 64 rem
 * wide it starts at the sidebar's right edge, leaving the sidebar visible),
 * centring a card with a title bar and its "×". Neither a click on the layer
 * nor a key closes it: only the screen's own buttons do. Draw it only while it
 * is open, so every opening starts from fresh fields.
 */
export function Modal({ title, onClose, width, children }: ModalProps) {
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm lg:left-64">
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className={`w-full ${WIDTHS[width]} overflow-hidden rounded-2xl border border-line-dark bg-panel shadow-2xl`}
      >
        <div className="flex items-center justify-between gap-3 border-b border-line bg-panel-head px-5 py-3">
          <h2 className="text-sm font-bold uppercase tracking-wider text-white">{title}</h2>
          <button type="button" aria-label="Fermer" onClick={onClose} className="text-xl leading-none text-muted hover:text-white">
            ×
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}

/** The modal's fields; taller content scrolls within the given share of the window's height. */
export function ModalBody({ maxHeight = "78vh", children }: { maxHeight?: keyof typeof HEIGHTS; children: ReactNode }) {
  return <div className={`space-y-4 overflow-y-auto p-5 ${HEIGHTS[maxHeight]}`}>{children}</div>;
}

/** The modal's buttons, right-aligned above a rule. */
export function ModalFooter({ children }: { children: ReactNode }) {
  return <div className="flex justify-end gap-3 border-t border-line px-5 py-4">{children}</div>;
}

/** A form's buttons: ANNULER, which closes without a word, then the form's own submit button. */
export function FormFooter({ onCancel, children }: { onCancel: () => void; children: ReactNode }) {
  return (
    <ModalFooter>
      <Button type="button" variant="secondary" onClick={onCancel}>
        ANNULER
      </Button>
      {children}
    </ModalFooter>
  );
}
