// The detail panel: every item of the displayed consultation.
import type { ReactNode } from "react";
import type { Consultation } from "../../data/document/model";
import { DEFAULT_UNIT } from "../../data/document/texts";
import { formatAriary } from "../../ui/format";
import { useGrowingList } from "../../ui/useGrowingList";
import { nextVisitText, shownBmi, treatmentsOf } from "./historyText";
import { formatMeasure } from "./measures";

/** A white bold label, a blank, then the value. */
function Item({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="rounded-lg border border-line bg-field px-3 py-2 text-sm text-gray-300">
      <b className="text-white">{label}</b> {children}
    </div>
  );
}

/** A small upper-case heading above a text that keeps its line breaks. */
function TextBlock({ title, mono = false, className = "", children }: { title: string; mono?: boolean; className?: string; children: ReactNode }) {
  return (
    <div className="rounded-lg border border-line bg-field p-3">
      <h4 className="mb-1 text-[10px] font-bold uppercase tracking-wider text-muted">{title}</h4>
      <div className={`text-sm whitespace-pre-wrap break-words ${mono ? "font-mono" : ""} ${className || "text-gray-200"}`}>{children}</div>
    </div>
  );
}

export function ConsultationDetail({ consultation: c }: { consultation: Consultation }) {
  const nextVisit = nextVisitText(c);
  const [givenLines, givenEnd] = useGrowingList(c.medicamentsDonnes, c);
  return (
    <section aria-label="Fiche de renseignement patient" className="space-y-4 rounded-2xl border border-line-dark bg-panel p-6 shadow-xl">
      <div className="flex items-start justify-between gap-4">
        <div className="min-w-0">
          <h2 className="text-2xl font-bold break-words text-white">{c.patientNom}</h2>
          <p className="text-sm text-muted">Fiche de renseignement patient</p>
        </div>
        <span className="shrink-0 rounded-md border border-line bg-field px-2 py-1 font-mono text-xs text-gray-200">{c.date}</span>
      </div>

      <div className="flex flex-wrap gap-2">
        <Item label="Naissance:">{c.dateNaissance || "-"}</Item>
        <Item label="Age:">{`${c.age || "-"} ans`}</Item>
        <Item label="Sexe:">{c.sexe || "-"}</Item>
        <Item label="Téléphone:">{c.telephone || "-"}</Item>
        <Item label="Montants:">{formatAriary(c.montant ?? 0)}</Item>
        <Item label="Statut:">{c.statut || "Consulté"}</Item>
      </div>

      <div className="grid grid-cols-1 gap-2 md:grid-cols-2">
        <TextBlock title="Prise en charge par">{c.priseEnChargePar || "-"}</TextBlock>
        <TextBlock title="Adresse">{c.adresse || "-"}</TextBlock>
      </div>

      <div className="flex flex-wrap gap-2">
        <Item label="Poids:">{`${formatMeasure(c.poids) || "-"} kg`}</Item>
        <Item label="Taille:">{`${formatMeasure(c.tailleCm) || "-"} cm`}</Item>
        <Item label="IMC:">{shownBmi(c)}</Item>
        <Item label="SpO2:">{`${c.spo2 || "-"} %`}</Item>
        <Item label="FC:">{`${c.fc || "-"} bpm`}</Item>
        <Item label="TAD:">{c.tensionArterielleDroite || "-"}</Item>
        <Item label="TAG:">{c.tensionArterielleGauche || "-"}</Item>
        <Item label="TDR:">{c.tdr || "-"}</Item>
      </div>

      <TextBlock title="Case libre / paramètres particuliers">{c.parametreLibre || "-"}</TextBlock>
      <TextBlock title="Traitements">{treatmentsOf(c) || "-"}</TextBlock>
      {c.medicamentsDonnes.length > 0 && (
        <TextBlock title="Médicaments donnés au patient">
          {/* Blocks, not list items: WebKit numbers list items at a cost that grows with the square of their count. */}
          <ul className="space-y-1">
            {givenLines.map((line) => (
              <li key={line.id} className="block">
                <b className="text-white">{line.nom}</b>
                {` · ${line.quantite} ${line.uniteVente || DEFAULT_UNIT}(s)`}
                {line.posologie && ` · ${line.posologie}`}
                {line.observation && ` · ${line.observation}`}
              </li>
            ))}
          </ul>
          <div ref={givenEnd} aria-hidden="true" />
        </TextBlock>
      )}
      <TextBlock title="Ordonnance" mono>
        {c.ordonnance || "-"}
      </TextBlock>
      <TextBlock title="Observations">{c.observations || "-"}</TextBlock>
      {nextVisit && (
        <TextBlock title="Prochain rendez-vous" className="font-bold text-green-400">
          {nextVisit}
        </TextBlock>
      )}
    </section>
  );
}
