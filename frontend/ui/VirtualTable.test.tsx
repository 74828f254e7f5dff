import { describe, expect, test, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { OVERSCAN_ROWS, UNLAID_VIEW_PX, VirtualTable } from "./VirtualTable";

type Row = { id: string; nom: string; tall?: boolean };
const ROW_PX = 40;
const rowsOf = (count: number): Row[] => Array.from({ length: count }, (_, i) => ({ id: `r${i}`, nom: `Patient ${i}` }));

const keyOf = (row: Row) => row.id;

function table(rows: Row[], onPick = vi.fn<(id: string) => void>()) {
  render(
    <VirtualTable
      rows={rows}
      rowKey={keyOf}
      rowHeight={ROW_PX}
      columns={2}
      head={
        <>
          <th>Nom</th>
          <th>Id</th>
        </>
      }
      empty="Aucune ligne."
      rowProps={(row) => ({ "data-testid": "row", "data-tall": row.tall ? "yes" : "", onClick: () => onPick(row.id) })}
      renderCells={(row) => (
        <>
          <td>{row.nom}</td>
          <td>{row.id}</td>
        </>
      )}
    />,
  );
  const body = document.querySelector("tbody")!;
  return {
    onPick,
    scroller: document.querySelector("table")!.parentElement!,
    shown: () => within(body).queryAllByTestId("row").map((row) => Number(row.dataset.index)),
    spacers: () => [...body.querySelectorAll<HTMLElement>("tr[data-spacer]")].map((row) => row.style.height),
  };
}

const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

describe("VirtualTable", () => {
  // Nothing is laid out here: the view is taken as UNLAID_VIEW_PX high.
  const inView = UNLAID_VIEW_PX / ROW_PX;

  test("draws the rows in view and the overscan, then one spacer holding the rest", () => {
    const { shown, spacers } = table(rowsOf(100_000));
    expect(shown()).toEqual(range(0, inView + OVERSCAN_ROWS - 1));
    expect(spacers()).toEqual([`${(100_000 - inView - OVERSCAN_ROWS) * ROW_PX}px`]);
    expect(screen.getByRole("columnheader", { name: "Nom" })).toBeInTheDocument();
  });

  test("scrolled down, draws the window around the view between two spacers", async () => {
    const { scroller, shown, spacers } = table(rowsOf(1000));
    const first = 500;
    scroller.scrollTop = first * ROW_PX;
    await act(async () => void fireEvent.scroll(scroller));
    const start = first - OVERSCAN_ROWS;
    const end = first + inView + OVERSCAN_ROWS - 1;
    expect(shown()).toEqual(range(start, end));
    expect(spacers()).toEqual([`${start * ROW_PX}px`, `${(1000 - end - 1) * ROW_PX}px`]);
  });

  test("a row whose cells wrap is measured as drawn: the rows after it start lower", async () => {
    // Here nothing has a height: the wrapped row is given three lines, the others none (counted as one).
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this.dataset.tall ? 3 * ROW_PX : 0;
    });
    const rows = rowsOf(100);
    rows[0] = { ...rows[0], tall: true };
    const { shown, spacers } = table(rows);
    // The first row takes three lines of the view: two rows fewer are drawn, and the list is two lines longer.
    const drawn = inView - 2 + OVERSCAN_ROWS;
    await vi.waitFor(() => expect(shown()).toEqual(range(0, drawn - 1)));
    expect(spacers()).toEqual([`${(100 - drawn) * ROW_PX}px`]);
  });

  test("a short list is drawn whole, without spacers", () => {
    const { shown, spacers, onPick } = table(rowsOf(3));
    expect(shown()).toEqual([0, 1, 2]);
    expect(spacers()).toEqual([]);
    fireEvent.click(screen.getByText("Patient 1"));
    expect(onPick).toHaveBeenCalledWith("r1");
  });

  test("no rows: one row across every column says so", () => {
    table([]);
    const cell = screen.getByText("Aucune ligne.");
    expect(cell.tagName).toBe("TD");
    expect(cell).toHaveAttribute("colspan", "2");
  });

  test("the scroll container can take the keyboard focus", () => {
    const { scroller } = table(rowsOf(10));
    expect(scroller).toHaveAttribute("tabindex", "0");
    expect(scroller.className).toMatch(/overflow-auto/);
    expect(scroller.style.maxHeight).toBe("70vh");
  });
});
