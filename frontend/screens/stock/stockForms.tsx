// The stock screen's two forms: a new medication with its initial stock typed
// in packages, and packages added to a medication. Each is drawn only while
// open, so every opening starts from its defaults; each form calls its
// operation and leaves the reload to the screen.
import { useState, type FormEvent, type ReactNode } from "react";
import { ClinicApi } from "../../data/clinicApi";
import type { Medication } from "../../data/document/model";
import { firstFilled } from "../../data/document/values";
import { Button } from "../../ui/Button";
import { DateInput } from "../../ui/DateInput";
import { failureMessage } from "../../ui/failure";
import { formText } from "../../ui/formText";
import { showAlert } from "../../ui/ImportantDialog";
import { Modal, ModalBody, FormFooter } from "../../ui/Modal";
import { fieldLabel } from "../../ui/styles";
import { PLANNING_YEARS } from "../../ui/years";
import { stockAddition, typedNumber, unitsPerPackage } from "./stockFigures";

export type MedicationInput = Parameters<typeof ClinicApi.addMedication>[0];

export const NEW_MEDICATION = {
  title: "Nouveau médicament / stock initial",
  noName: "Veuillez saisir le nom du médicament.",
  noType: "Veuillez saisir le type du médicament.",
  failed: "Création impossible.",
  note:
    "Le stock est saisi en gros, mais la délivrance au patient se fait à l’unité. " +
    "Exemple : 1 plaquette contenant 10 comprimés devient 10 unités disponibles.",
} as const;

export const ADD_STOCK = {
  title: "Ajout de stock · ",
  noPackages: "Veuillez saisir le nombre de conditionnements à ajouter.",
  failed: "Ajout de stock impossible.",
} as const;

/**
 * What the new-medication form asks `addMedication` for, or the refusal to
 * show: the initial stock is the packages times the units in each.
 */
export function newMedicationOf(form: FormData): MedicationInput | { refusal: string } {
  const text = (key: string) => formText(form, key);
  const nom = text("nom").trim();
  const typeMedicament = text("typeMedicament").trim();
  if (!nom) return { refusal: NEW_MEDICATION.noName };
  if (!typeMedicament) return { refusal: NEW_MEDICATION.noType };
  const unitesParConditionnement = Math.max(typedNumber(text("unitesParConditionnement")), 1);
  const packages = Math.max(typedNumber(text("nombreConditionnements")), 0);
  return {
    nom,
    typeMedicament,
    traitementDe: text("traitementDe").trim(),
    dateExpiration: text("dateExpiration"),
    stock: packages * unitesParConditionnement,
    uniteStock: firstFilled(text("uniteStock"), "boîte"),
    uniteVente: firstFilled(text("uniteVente"), "unité"),
    unitesParConditionnement,
    prixAchat: typedNumber(text("prixAchat")),
    prixVente: 0,
  };
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="block">
      <span className={fieldLabel}>{label}</span>
      {children}
    </label>
  );
}

/** A figure of the add-stock form that the user reads but does not type. */
function Shown({ label, name, value, live = false }: { label: string; name: string; value: string | number; live?: boolean }) {
  return (
    <Field label={label}>
      <input
        name={name}
        value={value}
        readOnly
        tabIndex={-1}
        className={`input-dark cursor-default bg-line-dark/50 ${live ? "font-bold text-green-400" : "text-muted"}`}
      />
    </Field>
  );
}

export type FormProps = {
  onClose: () => void;
  /** After the operation succeeded: the screen closes the form and reads again. */
  onDone: () => void;
};

export function NewMedicationModal({ onClose, onDone }: FormProps) {
  const [expiry, setExpiry] = useState("");

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const input = newMedicationOf(new FormData(event.currentTarget));
    if ("refusal" in input) {
      showAlert(input.refusal);
      return;
    }
    try {
      await ClinicApi.addMedication(input);
    } catch (error) {
      showAlert(failureMessage(error, NEW_MEDICATION.failed));
      return;
    }
    onDone();
  };

  return (
    <Modal title={NEW_MEDICATION.title} width="md" onClose={onClose}>
      <form onSubmit={(e) => void submit(e)}>
        <ModalBody>
          <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
            <Field label="Nom du médicament">
              <input name="nom" required autoFocus className="input-dark" />
            </Field>
            <Field label="Type">
              <input name="typeMedicament" required placeholder="Ex : Antalgique, antibiotique..." className="input-dark" />
            </Field>
            <Field label="Traitement de">
              <input name="traitementDe" placeholder="Ex : fièvre, paludisme, infection..." className="input-dark" />
            </Field>
            <DateInput name="dateExpiration" label="Date d'expiration" value={expiry} onChange={setExpiry} {...PLANNING_YEARS} includeEmpty />
            <Field label="Unité de stock/gros">
              <input name="uniteStock" defaultValue="boîte" placeholder="Ex : plaquette, bouteille, boîte" className="input-dark" />
            </Field>
            <Field label="Nombre de conditionnements">
              <input name="nombreConditionnements" type="number" min={0} step={1} required defaultValue="0" className="input-dark scheme-dark" />
            </Field>
            <Field label="Unités délivrables par conditionnement">
              <input name="unitesParConditionnement" type="number" min={1} step={1} required defaultValue="1" className="input-dark scheme-dark" />
            </Field>
            <Field label="Unité délivrée au patient">
              <input name="uniteVente" defaultValue="unité" placeholder="Ex : comprimé, ml, sachet" className="input-dark" />
            </Field>
            <Field label="Prix d'achat par unité (facultatif)">
              <input name="prixAchat" type="number" min={0} step={1} defaultValue="0" className="input-dark scheme-dark" />
            </Field>
          </div>
          <p className="rounded-xl border border-line bg-line-dark/60 p-3 text-xs text-muted">{NEW_MEDICATION.note}</p>
        </ModalBody>
        <FormFooter onCancel={onClose}>
          <Button type="submit">ENREGISTRER STOCK</Button>
        </FormFooter>
      </form>
    </Modal>
  );
}

/** Packages added to the stock as it was when its card was drawn; the new figures follow what is typed. */
export function AddStockModal({ medication, onClose, onDone }: FormProps & { medication: Medication }) {
  const [packages, setPackages] = useState("");
  const { added, after } = stockAddition(medication, packages);

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!(typedNumber(packages) > 0)) {
      showAlert(ADD_STOCK.noPackages);
      return;
    }
    try {
      await ClinicApi.updateMedicationStock(medication.id, added);
    } catch (error) {
      showAlert(failureMessage(error, ADD_STOCK.failed));
      return;
    }
    onDone();
  };

  return (
    <Modal title={ADD_STOCK.title + medication.nom} width="md" onClose={onClose}>
      <form onSubmit={(e) => void submit(e)}>
        <ModalBody>
          <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
            <Shown label={`Ancien stock (${firstFilled(medication.uniteVente, "unité")})`} name="stock" value={medication.stock} />
            <Shown label="Unité de stock/gros" name="uniteStock" value={firstFilled(medication.uniteStock, "unité")} />
            <Field label={`Nombre de ${firstFilled(medication.uniteStock, "conditionnement")} à ajouter`}>
              <input
                name="nombreConditionnements"
                type="number"
                min={1}
                step={1}
                required
                autoFocus
                value={packages}
                onChange={(e) => setPackages(e.target.value)}
                className="input-dark scheme-dark"
              />
            </Field>
            <Shown label="Unités par conditionnement" name="unitesParConditionnement" value={unitsPerPackage(medication)} />
            <Shown label="Unités ajoutées" name="quantite" value={added} live />
            <Shown label="Nouveau stock" name="stockApres" value={after} live />
          </div>
        </ModalBody>
        <FormFooter onCancel={onClose}>
          <Button type="submit" variant="success">
            VALIDER AJOUT STOCK
          </Button>
        </FormFooter>
      </form>
    </Modal>
  );
}
