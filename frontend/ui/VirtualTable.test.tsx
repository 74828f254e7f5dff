import { describe, expect, test, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { OVERSCAN_ROWS, UNLAID_VIEW_PX, VirtualTable } from "./VirtualTable";

type Row = { id: string; nom: string };
const ROW_PX = 40;
const rowsOf = (count: number): Row[] => Array.from({ length: count }, (_, i) => ({ id: `r${i}`, nom: `Patient ${i}` }));

function table(rows: Row[], onPick = vi.fn()) {
  render(
    <VirtualTable
      rows={rows}
      rowKey={(row) => row.id}
      rowHeight={ROW_PX}
      columns={2}
      head={
        <>
          <th>Nom</th>
          <th>Id</th>
        </>
      }
      empty="Aucune ligne."
      renderRow={(row, index) => (
        <tr data-testid="row" data-index={index} onClick={() => onPick(row.id)}>
          <td>{row.nom}</td>
          <td>{row.id}</td>
        </tr>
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
