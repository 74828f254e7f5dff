import { StrictMode } from "react";
import { describe, expect, test } from "vitest";
import { act, render, renderHook, screen, waitFor } from "@testing-library/react";
import { useLoaded } from "./useLoaded";

/** A read whose answers the test gives, one per call, in any order. */
function controlledReads<T>() {
  const pending: { resolve: (value: T) => void; reject: (error: unknown) => void }[] = [];
  const load = () => new Promise<T>((resolve, reject) => pending.push({ resolve, reject }));
  return { load, pending };
}

describe("useLoaded", () => {
  test("shows the initial value until the first read answers", async () => {
    const reads = controlledReads<string[]>();
    const { result } = renderHook(() => useLoaded(reads.load, ["départ"]));
    expect(result.current[0]).toEqual(["départ"]);
    await act(async () => reads.pending[0].resolve(["lu"]));
    expect(result.current[0]).toEqual(["lu"]);
  });

  test("a failed first read keeps the initial value; a failed reload rejects and keeps the value", async () => {
    const reads = controlledReads<string>();
    const { result } = renderHook(() => useLoaded(reads.load, "départ"));
    await act(async () => reads.pending[0].reject(new Error("lecture impossible")));
    expect(result.current[0]).toBe("départ");

    let reload!: Promise<unknown>;
    act(() => void (reload = result.current[1]().catch((error: unknown) => error)));
    await act(async () => reads.pending[1].reject(new Error("encore")));
    await expect(reload).resolves.toEqual(new Error("encore"));
    expect(result.current[0]).toBe("départ");
  });

  test("an older read answering after a newer one is dropped", async () => {
    const reads = controlledReads<string>();
    const { result } = renderHook(() => useLoaded(reads.load, ""));
    act(() => void result.current[1]());
    await act(async () => reads.pending[1].resolve("récent"));
    await act(async () => reads.pending[0].resolve("ancien"));
    expect(result.current[0]).toBe("récent");
  });

  test("reload settles once its answer is shown", async () => {
    let count = 0;
    const { result } = renderHook(() => useLoaded(async () => ++count, 0));
    await waitFor(() => expect(result.current[0]).toBe(1));
    await act(() => result.current[1]());
    expect(result.current[0]).toBe(2);
  });

  test("an answer after the screen was left is dropped", async () => {
    const reads = controlledReads<string>();
    const { result, unmount } = renderHook(() => useLoaded(reads.load, "départ"));
    const shown = result.current;
    unmount();
    await act(async () => reads.pending[0].resolve("trop tard"));
    expect(shown[0]).toBe("départ");
  });

  test("lists read together are replaced only once all have answered", async () => {
    const patients = controlledReads<string[]>();
    const visits = controlledReads<string[]>();
    const { result } = renderHook(() => useLoaded(() => Promise.all([patients.load(), visits.load()]), [[], []] as [string[], string[]]));
    await act(async () => patients.pending[0].resolve(["Rabe"]));
    expect(result.current[0]).toEqual([[], []]);
    await act(async () => visits.pending[0].resolve(["2026-03-01"]));
    expect(result.current[0]).toEqual([["Rabe"], ["2026-03-01"]]);
  });

  test("in strict mode, the effect's first run does not overwrite the second's answer", async () => {
    const reads = controlledReads<string>();
    function Shown() {
      const [value] = useLoaded(reads.load, "départ");
      return <p>{value}</p>;
    }
    render(
      <StrictMode>
        <Shown />
      </StrictMode>,
    );
    expect(reads.pending).toHaveLength(2);
    await act(async () => reads.pending[1].resolve("second"));
    await act(async () => reads.pending[0].resolve("premier"));
    expect(screen.getByText("second")).toBeInTheDocument();
  });

  test("the first read is pending until it answers, then answered for good", async () => {
    const reads = controlledReads<string[]>();
    const { result } = renderHook(() => useLoaded(reads.load, []));
    expect(result.current[3]).toEqual({ kind: "pending" });
    await act(async () => reads.pending[0].resolve([]));
    expect(result.current[3]).toEqual({ kind: "answered" });

    let reload!: Promise<unknown>;
    act(() => void (reload = result.current[1]().catch(() => {})));
    await act(async () => reads.pending[1].reject(new Error("encore")));
    await reload;
    expect(result.current[3]).toEqual({ kind: "answered" });
  });

  test("a failed first read says what failed, until a read answers", async () => {
    const reads = controlledReads<string[]>();
    const { result } = renderHook(() => useLoaded(reads.load, []));
    const failure = new Error("Données illisibles.");
    await act(async () => reads.pending[0].reject(failure));
    expect(result.current[3]).toEqual({ kind: "failed", error: failure });

    act(() => void result.current[1]());
    expect(result.current[3]).toEqual({ kind: "failed", error: failure });
    await act(async () => reads.pending[1].resolve(["lu"]));
    expect(result.current[3]).toEqual({ kind: "answered" });
  });

  test("an answer dropped (a newer read started) does not count as the first", async () => {
    const reads = controlledReads<string>();
    const { result } = renderHook(() => useLoaded(reads.load, ""));
    act(() => void result.current[1]());
    await act(async () => reads.pending[0].resolve("ancien"));
    expect(result.current[3]).toEqual({ kind: "pending" });
    await act(async () => reads.pending[1].resolve("récent"));
    expect(result.current[3]).toEqual({ kind: "answered" });
  });

  test("setValue changes the value in place", async () => {
    const { result } = renderHook(() => useLoaded(async () => ({ nom: "lu" }), { nom: "" }));
    await waitFor(() => expect(result.current[0]).toEqual({ nom: "lu" }));
    act(() => result.current[2]((value) => ({ ...value, nom: "modifié" })));
    expect(result.current[0]).toEqual({ nom: "modifié" });
  });
});
