// Ages follow the local calendar, today the UTC one: checked in a zone east of
// UTC, where the two disagree between local midnight and 03:00. Node applies
// a change of TZ at once, so setting it here is enough (checked below).
import { afterAll, afterEach, expect, it, vi } from "vitest";
import { ageFromBirthDate, todayIso } from "./rules";
import { normalizeAppointment, normalizePatient } from "./normalizers";

const zoneBefore = process.env.TZ;
process.env.TZ = "Africa/Nairobi";
afterAll(() => {
  if (zoneBefore === undefined) delete process.env.TZ;
  else process.env.TZ = zoneBefore;
});
afterEach(() => vi.useRealTimers());

it("runs at UTC+3", () => {
  expect(new Date("2024-03-02T00:00:00Z").getTimezoneOffset()).toBe(-180);
});

it("keeps the previous UTC day while ages already count the new local day", () => {
  vi.useFakeTimers();
  // 01:30 on 2 March at UTC+3 is still 1 March in UTC.
  vi.setSystemTime(new Date("2024-03-01T22:30:00Z"));
  expect(todayIso()).toBe("2024-03-01");
  expect(ageFromBirthDate("2000-03-02")).toBe(24);
  expect(normalizePatient({ dateNaissance: "2000-03-02" })).toMatchObject({ age: 24, dateInscription: "2024-03-01" });
  expect(normalizeAppointment({}, []).date).toBe("2024-03-01");

  // 23:30 on 1 March local: the birthday has not come yet.
  vi.setSystemTime(new Date("2024-03-01T20:30:00Z"));
  expect(ageFromBirthDate("2000-03-02")).toBe(23);
});
