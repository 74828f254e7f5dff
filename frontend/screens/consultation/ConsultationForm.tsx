// The modal in which a visit is recorded. Its content is drawn anew at every
// opening; the fields are read by their names when it is submitted.
import { useRef, useState, type FormEvent } from "react";
import { ClinicApi } from "../../data/clinicApi";
import type { ClinicSettings, GivenMedication, Medication } from "../../data/document/model";
import { ageFromBirthDate, computeBmi } from "../../data/document/rules";
import { DEFAULT_TIME } from "../../data/document/texts";
import { BlankPrescriptionPdf } from "../../print/blankPrescription";
import type { PaperName } from "../../print/paper";
import { PREPARE_FAILED } from "../../print/sheet";
import { Button } from "../../ui/Button";
import { DateInput } from "../../ui/DateInput";
import { failureMessage } from "../../ui/failure";
import { showAlert } from "../../ui/ImportantDialog";
import { Modal, ModalBody, ModalFooter } from "../../ui/Modal";
import { fieldLabel } from "../../ui/styles";
import { TimeInput } from "../../ui/TimeInput";
import { BIRTH_YEARS, PLANNING_YEARS } from "../../ui/years";
import { blankPrescriptionAsk, openingAgeText, readSubmission, type PatientPrefill } from "./formEntry";
import { FormSection } from "./FormSection";
import { GivenMedicationEditor } from "./GivenMedicationEditor";
import { formatMeasure, maskBloodPressure, maskDecimal } from "./measures";

export const PRESCRIPTION_READY = "Ordonnance vide générée. Choisissez ou vérifiez l’emplacement d’enregistrement sur votre PC.";

const GLOSSARY: [string, string][] = [
  ["FC", " = Fréquence Cardiaque (bpm)"],
  ["TAD", " = Tension Arterielle Droite (mmHg)"],
  ["TAG", " = Tension Arteriel Gauche (mmHg)"],
  ["PAM", " = Pression Arteriel Moyenne (mmHg)"],
  ["SpO2", " = saturation partielle d’oxygène en oxygène (%)"],
  ["IMC", " = Index Masse Corporelle (Poids/Taille au carré)"],
];

export type ConsultationFormProps = {
  prefill: PatientPrefill;
  /** The address's appointment, sent whichever way the form was opened. */
  appointmentId: string;
  /** As the screen last loaded them. */
  settings: ClinicSettings;
  medications: readonly Medication[];
  /** The blank prescription's paper, kept by the screen across openings. */
  paper: PaperName;
  onPaperChange: (paper: PaperName) => void;
  onClose: () => void;
  /** The screen reloads and selects the stored visit; the form then closes. */
  onSaved: (consultationId: string) => Promise<void>;
};

const textOf = (event: { target: { value: string } }) => event.target.value;

type MaskedFieldProps = {
  label: string;
  name: string;
  value: string;
  onChange: (text: string) => void;
  /** Rewrites the text at every change. */
  mask: (text: string) => string;
  /** Rewrites the text once the field is left. */
  settle?: (text: string) => string;
  placeholder?: string;
  inputMode?: "decimal";
};

/** A measure typed as text, kept in shape by its mask. */
function MaskedField({ label, name, value, onChange, mask, settle, placeholder, inputMode }: MaskedFieldProps) {
  return (
    <label className="block">
      <span className={fieldLabel}>{label}</span>
      <input
        type="text"
        name={name}
        inputMode={inputMode}
        placeholder={placeholder}
        value={value}
        onChange={(e) => onChange(mask(textOf(e)))}
        onBlur={settle && (() => onChange(settle(value)))}
        className="input-dark"
      />
    </label>
  );
}

export function ConsultationForm(props: ConsultationFormProps) {
  const { prefill, appointmentId, settings, medications, paper, onPaperChange, onClose, onSaved } = props;
  const form = useRef<HTMLFormElement>(null);
  const saving = useRef(false);
  const [birthDate, setBirthDate] = useState(prefill.dateNaissance);
  const [ageText, setAgeText] = useState(() => openingAgeText(prefill));
  const [weight, setWeight] = useState("");
  const [height, setHeight] = useState("");
  const [manualBmi, setManualBmi] = useState("");
  const [rightPressure, setRightPressure] = useState("");
  const [leftPressure, setLeftPressure] = useState("");
  const [nextDate, setNextDate] = useState("");
  const [nextTime, setNextTime] = useState(DEFAULT_TIME);
  const [lines, setLines] = useState<GivenMedication[]>([]);

  const autoBmi = computeBmi(Number(weight || 0), Number(height || 0));
  const manual = manualBmi !== "";
  const historyBmi = formatMeasure(manual ? manualBmi : autoBmi) || "-";
  const historyBmiSource = manual ? " (saisie manuelle)" : autoBmi > 0 ? " (calcul automatique)" : "";

  const changeBirthDate = (date: string) => {
    setBirthDate(date);
    if (date) setAgeText(String(ageFromBirthDate(date)));
  };

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    // A visit is stored once, however often the button is pressed while it is.
    if (saving.current) return;
    const submission = readSubmission(new FormData(event.currentTarget), lines);
    if ("refusal" in submission) {
      showAlert(submission.refusal);
      return;
    }
    saving.current = true;
    try {
      const saved = await ClinicApi.addConsultation(submission.record);
      await onSaved(saved.id);
    } catch (error) {
      showAlert(failureMessage(error, "Enregistrement de la consultation impossible."));
    } finally {
      saving.current = false;
    }
  };

  const printBlank = async () => {
    const ask = blankPrescriptionAsk(new FormData(form.current!), paper, settings);
    if ("refusal" in ask) {
      showAlert(ask.refusal);
      return;
    }
    try {
      if (await BlankPrescriptionPdf(ask.request)) showAlert(PRESCRIPTION_READY);
    } catch (error) {
      showAlert(failureMessage(error, PREPARE_FAILED));
    }
  };

  return (
    <Modal title="Nouvelle consultation · Fiche de renseignement patient" width="lg" onClose={onClose}>
      <form ref={form} onSubmit={(e) => void submit(e)}>
        <ModalBody maxHeight="82vh">
          <input type="hidden" name="appointmentId" value={appointmentId} />

          <FormSection title="Patient">
            <div className="grid grid-cols-1 gap-4 md:grid-cols-4">
              <label className="block">
                <span className={fieldLabel}>Nom et prénom du patient</span>
                <input type="text" name="patientNom" required autoFocus defaultValue={prefill.patientNom} className="input-dark" />
              </label>
              <label className="block">
                <span className={fieldLabel}>Prise en charge par</span>
                <input
                  type="text"
                  name="priseEnChargePar"
                  defaultValue={prefill.priseEnChargePar}
                  placeholder="Ex : Père, mère, société, assurance..."
                  className="input-dark"
                />
              </label>
              <DateInput name="dateNaissance" label="Date de naissance" value={birthDate} onChange={changeBirthDate} {...BIRTH_YEARS} includeEmpty />
              <label className="block">
                <span className={fieldLabel}>Age</span>
                <input
                  type="number"
                  name="age"
                  min={1}
                  required
                  readOnly={birthDate !== ""}
                  value={ageText}
                  onChange={(e) => setAgeText(textOf(e))}
                  className="input-dark read-only:opacity-70"
                />
              </label>
              <label className="block">
                <span className={fieldLabel}>Sexe</span>
                <select name="sexe" required defaultValue={prefill.sexe} className="input-dark">
                  <option value="M">Masculin</option>
                  <option value="F">Féminin</option>
                </select>
              </label>
              <label className="block">
                <span className={fieldLabel}>Numéro téléphone 10 chiffres (facultatif)</span>
                <input
                  type="text"
                  name="telephone"
                  inputMode="numeric"
                  maxLength={10}
                  pattern="[0-9]{10}"
                  defaultValue={prefill.telephone}
                  placeholder="0340000000"
                  className="input-dark"
                />
              </label>
              <label className="block md:col-span-2">
                <span className={fieldLabel}>Adresse</span>
                <input type="text" name="adresse" required defaultValue={prefill.adresse} className="input-dark" />
              </label>
            </div>
          </FormSection>

          <FormSection title="Paramètres vitaux et examens rapides">
            <div className="grid grid-cols-1 gap-4 md:grid-cols-4">
              <MaskedField
                label="Poids (kg)"
                name="poids"
                inputMode="decimal"
                placeholder="Ex : 70 ou 70.50"
                value={weight}
                onChange={setWeight}
                mask={(text) => maskDecimal(text, 3, 2)}
                settle={formatMeasure}
              />
              <label className="block">
                <span className={fieldLabel}>Taille (cm)</span>
                <input
                  type="number"
                  name="tailleCm"
                  min={0}
                  step={0.1}
                  value={height}
                  onChange={(e) => setHeight(textOf(e))}
                  className="input-dark"
                />
              </label>
              <div>
                <span className={fieldLabel}>IMC automatique</span>
                <output className="input-dark block text-gray-300">{manual ? "-" : formatMeasure(autoBmi) || "-"}</output>
              </div>
              <MaskedField
                label="IMC manuel (prioritaire)"
                name="imcManuel"
                inputMode="decimal"
                placeholder={autoBmi > 0 ? `Auto : ${formatMeasure(autoBmi)}` : undefined}
                value={manualBmi}
                onChange={setManualBmi}
                mask={(text) => maskDecimal(text, 2, 2)}
                settle={formatMeasure}
              />
              <label className="block">
                <span className={fieldLabel}>SpO2 (%)</span>
                <input type="number" name="spo2" min={0} max={100} className="input-dark" />
              </label>
              <label className="block">
                <span className={fieldLabel}>FC</span>
                <input type="number" name="fc" min={0} className="input-dark" />
              </label>
              <MaskedField
                label="Tension arterielle droite (mmHg)"
                name="tensionArterielleDroite"
                placeholder="Ex : 120/80"
                value={rightPressure}
                onChange={setRightPressure}
                mask={maskBloodPressure}
              />
              <MaskedField
                label="Tension arterielle gauche (mmHg)"
                name="tensionArterielleGauche"
                placeholder="Ex : 120/80"
                value={leftPressure}
                onChange={setLeftPressure}
                mask={maskBloodPressure}
              />
              <label className="block md:col-span-2">
                <span className={fieldLabel}>Case libre (paramètres particuliers)</span>
                <textarea name="parametreLibre" rows={2} className="input-dark" />
              </label>
              <label className="block md:col-span-2">
                <span className={fieldLabel}>TDR (TDR PALU, Glycémie, etc.)</span>
                <textarea name="tdr" rows={2} placeholder="Ex : TDR PALU négatif, Glycémie 0,95 g/L..." className="input-dark" />
              </label>
            </div>
            <p className="mt-3 text-xs text-muted">
              {`IMC affiché dans l’historique : ${historyBmi}${historyBmiSource}`}
            </p>
          </FormSection>

          <FormSection title="Consultation" className="space-y-4">
            <label className="block">
              <span className={fieldLabel}>Traitements</span>
              <textarea name="traitements" rows={3} required className="input-dark" />
            </label>
            <GivenMedicationEditor medications={medications} lines={lines} onLinesChange={setLines} />
            <label className="block">
              <span className={fieldLabel}>Ordonnance</span>
              <textarea name="ordonnance" rows={4} required className="input-dark font-mono" />
            </label>
            <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
              <label className="block">
                <span className={fieldLabel}>Montants</span>
                <input type="number" name="montant" min={0} step={1} required className="input-dark" />
              </label>
              <label className="block">
                <span className={fieldLabel}>Observations (facultatif)</span>
                <textarea name="observations" rows={2} className="input-dark" />
              </label>
            </div>
          </FormSection>

          <FormSection title="Prochain rendez-vous (facultatif)">
            <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
              <DateInput
                name="prochainRendezVousDate"
                label="Date"
                refusalName="Prochain rendez-vous : date"
                value={nextDate}
                onChange={setNextDate}
                {...PLANNING_YEARS}
                includeEmpty
              />
              <label className="block">
                <span className={fieldLabel}>Heure</span>
                <TimeInput name="prochainRendezVousHeure" value={nextTime} onChange={setNextTime} />
              </label>
            </div>
            <p className="mt-3 text-xs text-muted">
              Si un prochain rendez-vous est renseigné, l’ancien rendez-vous consulté sera remplacé par ce nouveau rendez-vous de suivi.
            </p>
          </FormSection>

          <div className="grid grid-cols-1 gap-2 rounded-xl border border-line bg-line-dark/40 p-4 text-xs text-gray-300 md:grid-cols-3">
            {GLOSSARY.map(([abbreviation, text]) => (
              <p key={abbreviation}>
                <b className="text-white">{abbreviation}</b>
                {text}
              </p>
            ))}
          </div>
        </ModalBody>
        <ModalFooter>
          <div className="mr-auto flex flex-wrap items-end gap-3">
            <label className="block">
              <span className={fieldLabel}>Format ordonnance vide</span>
              <select value={paper} onChange={(e) => onPaperChange(e.target.value === "A4" ? "A4" : "A5")} className="input-dark">
                <option value="A4">A4</option>
                <option value="A5">A5</option>
              </select>
            </label>
            <Button type="button" variant="secondary" onClick={() => void printBlank()}>
              ORDONNANCE VIDE
            </Button>
          </div>
          <div className="flex gap-3 self-end">
            <Button type="button" variant="secondary" onClick={onClose}>
              ANNULER
            </Button>
            <Button type="submit">ENREGISTRER</Button>
          </div>
        </ModalFooter>
      </form>
    </Modal>
  );
}
