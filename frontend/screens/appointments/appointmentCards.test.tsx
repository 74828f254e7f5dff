import { describe, expect, test } from "vitest";
import type { Appointment } from "../../data/document/model";
import { cancelQuestion, cardDate, consultationAddress, visibleAppointments } from "./appointmentCards";

const appt = (id: string, patientNom: string, date: string, heure: string, type: Appointment["type"] = "premier"): Appointment => ({
  id,
  patientNom,
  date,
  heure,
  type,
});

const LIST: Appointment[] = [
  appt("late", "Rakoto Jean", "2026-03-05", "14:00"),
  appt("f1", "Rakoto Jean", "2026-03-05", "09:00", "suivi"),
  appt("early", "Éléonore Ravà", "2026-03-05", "08:30"),
  appt("past", "Noro (Mme)", "2025-11-20", "10:15"),
  appt("f2", "Hery", "2026-04-01", "08:00", "suivi"),
  appt("next", "Zo Andry", "2026-03-06", "08:00"),
];

const ids = (list: Appointment[]) => list.map((a) => a.id);

describe("visibleAppointments", () => {
  test.each([
    ["every first appointment, past ones first", "premier", "", "", ["past", "early", "late", "next"]],
    ["only follow-ups on the follow-up screen", "suivi", "", "", ["f1", "f2"]],
    ["the filter day exactly", "premier", "2026-03-05", "", ["early", "late"]],
    ["a day without first appointments", "premier", "2026-04-01", "", []],
    ["a follow-up matching the search stays off the first screen", "premier", "", "hery", []],
    ["a first appointment matching the search stays off the follow-up screen", "suivi", "", "zo andry", []],
    ["name without case or accents", "premier", "", "ELEONORE rava", ["early"]],
    ["punctuation does not count", "premier", "", "noro mme", ["past"]],
    ["the date, written with other separators", "premier", "", "2026/03/05", ["early", "late"]],
    ["the time", "premier", "", "08:00", ["next"]],
    ["the word premier finds every first card", "premier", "", "Premier", ["past", "early", "late", "next"]],
    ["the type is not searched on the follow-up screen", "suivi", "", "suivi", []],
    ["search and day together", "suivi", "2026-03-05", "rakoto", ["f1"]],
    ["a search of punctuation only keeps everything", "premier", "", " -- ", ["past", "early", "late", "next"]],
  ] as const)("%s", (_, kind, date, search, expected) => {
    expect(ids(visibleAppointments(LIST, kind, date, search))).toEqual(expected);
  });

  test("keeps the stored order of equal date and time, and leaves its input alone", () => {
    const same = [appt("b", "B", "2026-01-01", "08:00"), appt("a", "A", "2026-01-01", "08:00"), appt("c", "C", "2025-12-31", "23:59")];
    const before = ids(same);
    expect(ids(visibleAppointments(same, "premier", "", ""))).toEqual(["c", "b", "a"]);
    expect(ids(same)).toEqual(before);
  });

  test("anything but suivi counts as a first appointment", () => {
    const odd = { ...appt("x", "X", "2026-01-01", "08:00"), type: "autre" } as unknown as Appointment;
    expect(ids(visibleAppointments([odd], "premier", "", ""))).toEqual(["x"]);
    expect(visibleAppointments([odd], "suivi", "", "")).toEqual([]);
  });
});

describe("cardDate", () => {
  test.each([
    ["2026-01-05", "05 janv. 2026"],
    ["2026-02-28", "28 févr. 2026"],
    ["2026-03-01", "01 mars 2026"],
    ["2026-04-10", "10 avr. 2026"],
    ["2026-05-31", "31 mai 2026"],
    ["2026-06-15", "15 juin 2026"],
    ["2026-07-14", "14 juil. 2026"],
    ["2026-08-15", "15 août 2026"],
    ["2026-09-09", "09 sept. 2026"],
    ["2026-10-10", "10 oct. 2026"],
    ["2026-11-11", "11 nov. 2026"],
    ["2060-12-31", "31 déc. 2060"],
  ])("%s shows as %s", (iso, shown) => {
    expect(cardDate(iso)).toBe(shown);
  });

  test.each(["", "demain", "2026-13-45"])("an unreadable date %j shows as stored", (stored) => {
    expect(cardDate(stored)).toBe(stored);
  });
});

describe("consultationAddress", () => {
  test.each([
    "Rasoa & Fils",
    "Chambre #12",
    "  Jean   Paul  ",
    "Éléonore Ravà-Ñuñez",
    "a=b?c/d%e+f",
  ])("carries the whole name %j in patientNom", (name) => {
    const address = consultationAddress(appt("k9x2", name, "2026-03-05", "08:00"), "premier");
    const url = new URL(address, "http://x");
    expect(url.pathname).toBe("/consultations");
    expect([...url.searchParams.keys()]).toEqual(["patientNom", "appointmentId"]);
    expect(url.searchParams.get("patientNom")).toBe(name);
    expect(url.searchParams.get("appointmentId")).toBe("k9x2");
  });

  test("encodes as a URI component: blanks as %20, accents as UTF-8", () => {
    expect(consultationAddress(appt("id1", "Rasoa & Fils #2 é", "2026-03-05", "08:00"), "premier")).toBe(
      "/consultations?patientNom=Rasoa%20%26%20Fils%20%232%20%C3%A9&appointmentId=id1",
    );
    expect(consultationAddress(appt("id1", "N'Dri (fils)", "2026-03-05", "08:00"), "premier")).toBe(
      "/consultations?patientNom=N'Dri%20(fils)&appointmentId=id1",
    );
  });

  test("only follow-up cards ask for the follow-up mode", () => {
    const a = appt("id7", "Hery", "2026-03-05", "08:00", "suivi");
    expect(consultationAddress(a, "suivi")).toBe("/consultations?patientNom=Hery&appointmentId=id7&suivi=1");
    expect(consultationAddress(a, "premier")).toBe("/consultations?patientNom=Hery&appointmentId=id7");
  });
});

test.each([
  ["premier", "Annuler le rendez-vous de Rakoto Jean le 2026-03-05 à 14:30 ?"],
  ["suivi", "Annuler le suivi de Rakoto Jean le 2026-03-05 à 14:30 ?"],
] as const)("the %s cancellation question", (kind, question) => {
  expect(cancelQuestion(appt("x", "Rakoto Jean", "2026-03-05", "14:30"), kind)).toBe(question);
});
