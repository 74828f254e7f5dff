import { describe, expect, it } from "vitest";
import { createNextTask } from "./nextTask";

describe("the next task", () => {
  it("comes after the microtasks of this one, and its turns in the order asked", async () => {
    const nextTask = createNextTask("test:next-task");
    const seen: string[] = [];
    const turns = [1, 2, 3].map((turn) => nextTask().then(() => seen.push(`turn ${turn}`)));
    let microtasks = 0;
    const drain = (): void => {
      if (++microtasks < 50) queueMicrotask(drain);
      else seen.push("microtasks");
    };
    queueMicrotask(drain);
    await Promise.all(turns);
    expect(seen).toEqual(["microtasks", "turn 1", "turn 2", "turn 3"]);
  });

});
