// How the history and the detail panel write a consultation's values.
import type { Consultation } from "../../data/document/model";
import { DEFAULT_TIME } from "../../data/document/texts";
import type { SearchField } from "../../ui/searchIndex";
import { formatMeasure } from "./measures";

/** The manual BMI when set, else the automatic one; "-" when neither shows. */
export function shownBmi(c: Pick<Consultation, "imcManuel" | "imcAuto">): string {
  return formatMeasure(c.imcManuel ? c.imcManuel : c.imcAuto) || "-";
}

/** "2026-04-02 à 14:30", the time "08:00" when none was stored; "" without a next date. */
export function nextVisitText(c: Pick<Consultation, "prochainRendezVousDate" | "prochainRendezVousHeure">): string {
  return c.prochainRendezVousDate ? `${c.prochainRendezVousDate} à ${c.prochainRendezVousHeure || DEFAULT_TIME}` : "";
}

/** What the instant search looks through, in this order. */
export function consultationSearchFields(c: Consultation): readonly SearchField[] {
  return [
    c.patientNom, c.priseEnChargePar, c.date, c.age, c.sexe, c.telephone, c.adresse, c.traitements, c.ordonnance,
    c.observations, c.tdr,
  ];
}

/** The treatments, else those an older version stored as `diagnostic`. */
export function treatmentsOf(c: Consultation): string {
  const legacy = (c as unknown as Record<string, unknown>).diagnostic;
  return c.traitements || (typeof legacy === "string" ? legacy : "");
}
