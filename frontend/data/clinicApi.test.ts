import { describe, expect, it } from "vitest";
import { joinAreas } from "./clinicApi";

describe("ClinicApi", () => {
  it("joins the areas: every operation of each, under its own name", async () => {
    const joined = joinAreas({ first: () => 1 }, { second: async () => "deux" }, {});
    expect(joined.first()).toBe(1);
    await expect(joined.second()).resolves.toBe("deux");
    expect(Object.keys(joined)).toEqual(["first", "second"]);
  });

  it("does not compile when two areas define one name", () => {
    // @ts-expect-error "addPatient" is defined twice: the call does not compile.
    joinAreas({ addPatient: () => 1 }, { getPatients: () => [] }, { addPatient: () => 2 });
    // @ts-expect-error nor with two areas alone.
    joinAreas({ readAhead: () => undefined }, { readAhead: () => undefined });
  });
});
