// A table whose body draws only the rows in view, for lists of tens of
// thousands of rows. Spacer rows above and below keep the scroll height, so
// the scroll bar, the wheel and the keyboard behave as over the whole list.
// A row is as high as its cells need (a long name wraps rather than being
// cut): each row drawn is measured, and the rows not drawn yet count as one
// line until they are.
import { useCallback, useRef, type HTMLAttributes, type ReactNode } from "react";
import {
  measureElement as measuredHeight,
  observeElementRect,
  useVirtualizer,
  type Rect,
  type Virtualizer,
} from "@tanstack/react-virtual";

/** Rows drawn beyond the view on each side, so that a quick scroll shows no blank. */
export const OVERSCAN_ROWS = 10;

/**
 * The view's height assumed while the scroll container has none: before its
 * first layout, and in component tests, where nothing is laid out. A test
 * thus sees the first rows (600 px of rows, then the overscan); to see later
 * ones it sets the container's `scrollTop` and fires "scroll" on it.
 */
export const UNLAID_VIEW_PX = 600;

function observeRectOrAssume(instance: Virtualizer<HTMLDivElement, Element>, report: (rect: Rect) => void) {
  return observeElementRect(instance, (rect) => report(rect.height > 0 ? rect : { ...rect, height: UNLAID_VIEW_PX }));
}

/** The attributes of a row's `<tr>`: its classes, a click, `aria-selected`, data attributes. */
export type RowAttributes = HTMLAttributes<HTMLTableRowElement> & { [data: `data-${string}`]: string };

export type VirtualTableProps<T> = {
  rows: readonly T[];
  /** The React key of a row; keep its identity (a module-level function): a row's height is kept by its key. */
  rowKey: (row: T) => string;
  /** The row's cells (`<td>`s); the table draws the `<tr>` around them. */
  renderCells: (row: T, index: number) => ReactNode;
  /** The `<tr>`'s attributes. */
  rowProps?: (row: T) => RowAttributes;
  /** In pixels: the height of a row whose cells hold one line, the least a row takes. */
  rowHeight: number;
  /** The header's cells (`<th>`s); the header stays at the top as the body scrolls. */
  head: ReactNode;
  /** The number of columns, for the spacer rows and the empty row. */
  columns: number;
  /** What the single row across all columns says when there is no row (see `noRowsText`). */
  empty: ReactNode;
  /**
   * The scroll container's bound, a CSS length. It is what keeps the drawn
   * rows few, so it is set on the element itself, not left to a class.
   */
  maxHeight?: string;
  /** The `<table>`'s classes (fixed layout and column widths keep columns still while scrolling). */
  className?: string;
};

export function VirtualTable<T>({
  rows,
  rowKey,
  renderCells,
  rowProps,
  rowHeight,
  head,
  columns,
  empty,
  maxHeight = "70vh",
  className = "",
}: VirtualTableProps<T>) {
  const scroller = useRef<HTMLDivElement>(null);
  const estimateSize = useCallback(() => rowHeight, [rowHeight]);
  const getItemKey = useCallback((index: number) => rowKey(rows[index]), [rows, rowKey]);
  // The virtualizer answers the rows in view through functions of one
  // identity as the list scrolls: nothing here is memoized on them, and a
  // compiler rightly leaves this component as it is written.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize,
    getItemKey,
    // A row not laid out (no height yet, or in component tests) counts as one line.
    measureElement: (element, entry, instance) => measuredHeight(element, entry, instance) || rowHeight,
    overscan: OVERSCAN_ROWS,
    initialRect: { width: 0, height: UNLAID_VIEW_PX },
    observeElementRect: observeRectOrAssume,
    useFlushSync: false,
  });
  const items = virtualizer.getVirtualItems();
  const above = items[0]?.start ?? 0;
  const below = items.length ? virtualizer.getTotalSize() - items[items.length - 1].end : 0;

  return (
    <div ref={scroller} tabIndex={0} className="overflow-auto outline-none" style={{ maxHeight }}>
      <table className={`w-full ${className}`.trim()}>
        <thead className="sticky top-0 z-10 bg-panel-head">
          <tr>{head}</tr>
        </thead>
        <tbody>
          {rows.length === 0 ? (
            <tr style={{ height: rowHeight }}>
              <td colSpan={columns} className="px-4 py-8 text-center text-sm text-muted">
                {empty}
              </td>
            </tr>
          ) : (
            <>
              {above > 0 && <Spacer height={above} columns={columns} />}
              {items.map((item) => {
                const row = rows[item.index]!;
                return (
                  <tr
                    key={item.key}
                    {...rowProps?.(row)}
                    ref={virtualizer.measureElement}
                    data-index={item.index}
                    style={{ height: rowHeight }}
                  >
                    {renderCells(row, item.index)}
                  </tr>
                );
              })}
              {below > 0 && <Spacer height={below} columns={columns} />}
            </>
          )}
        </tbody>
      </table>
    </div>
  );
}

function Spacer({ height, columns }: { height: number; columns: number }) {
  return (
    <tr aria-hidden="true" data-spacer="" style={{ height }}>
      <td colSpan={columns} className="p-0" />
    </tr>
  );
}
