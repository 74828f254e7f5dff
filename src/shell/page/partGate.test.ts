import { describe, expect, it } from "vitest";
import { PartGate } from "./partGate";

/** A host that takes each part when told to. */
function heldHost() {
  const takes: (() => void)[] = [];
  const answer = () => new Promise<void>((resolve) => takes.push(resolve));
  return { takes, answer };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the parts on their way to the host", () => {
  it("go on while fewer than the limit wait for the host, and each part it takes lets the next one go", async () => {
    const gate = new PartGate(3);
    const host = heldHost();
    const sent: number[] = [];
    const post = (index: number) => gate.posted(false, host.answer(), () => sent.push(index));
    post(0);
    post(1);
    post(2);
    expect(sent).toEqual([0, 1]);
    host.takes[0]();
    await settled();
    expect(sent).toEqual([0, 1, 2]);
    post(3);
    expect(sent).toEqual([0, 1, 2]);
    host.takes[2]();
    await settled();
    expect(sent).toEqual([0, 1, 2, 3]);
  });

  it("a part the host refused counts as taken", async () => {
    const gate = new PartGate(1);
    const sent: string[] = [];
    gate.posted(false, Promise.reject(new Error("refused")), () => sent.push("first"));
    expect(sent).toEqual([]);
    await settled();
    expect(sent).toEqual(["first"]);
  });

  it("the last part goes at once: its answer is the command's, which nothing waits for", () => {
    const gate = new PartGate(1);
    const host = heldHost();
    const sent: string[] = [];
    gate.posted(false, host.answer(), () => sent.push("first"));
    gate.posted(true, new Promise(() => undefined), () => sent.push("last"));
    expect(sent).toEqual(["last"]);
  });
});
