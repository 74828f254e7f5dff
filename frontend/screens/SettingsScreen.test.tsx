import { afterEach, describe, expect, test, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ClinicApi } from "../data/clinicApi";
import { defaultSettings } from "../data/document/defaults";
import type { ClinicSettings } from "../data/document/model";
import { SettingsScreen } from "./SettingsScreen";
import { dialogText, seed as seedDatabase, stored, storedSettings, storeSettings } from "./screen.testkit";

// The logo's file reading, made to fail on demand.
const reading = vi.hoisted(() => ({ failure: null as Error | null }));
vi.mock("../ui/files", async (importOriginal) => {
  const real = await importOriginal<typeof import("../ui/files")>();
  return {
    readFileAsDataUrl: (file: Blob) => (reading.failure ? Promise.reject(reading.failure) : real.readFileAsDataUrl(file)),
  };
});

const STORED: ClinicSettings = {
  ...defaultSettings,
  cabinetNom: "Cabinet Fanantenana",
  responsable: "Dr. Rabe",
  telephone: "032 11 222 33",
  email: "contact@fanantenana.mg",
  autorisationDate: "2019-07-01",
};

function seed(settings: ClinicSettings = STORED) {
  storeSettings(settings);
  seedDatabase({ settings });
}

const banner = () => screen.queryByRole("status")?.textContent ?? null;
const field = (label: string) => screen.getByLabelText<HTMLInputElement>(label);
const dateField = () => screen.getByLabelText<HTMLInputElement>("Date autorisation");

async function shown() {
  const user = userEvent.setup();
  render(<SettingsScreen />);
  await waitFor(() => expect(field("Nom du cabinet / clinique")).toHaveValue(STORED.cabinetNom));
  return user;
}

afterEach(() => {
  vi.useRealTimers();
  reading.failure = null;
});

describe("the practice form", () => {
  test("shows the stored settings in its eleven fields", async () => {
    seed({ ...STORED, nif: "NIF-1", stat: "STAT-2", autorisationNumero: "A-77", adresse: "Lot II", specialites: "Pédiatrie" });
    await shown();
    expect(field("Médecin / Responsable")).toHaveValue("Dr. Rabe");
    expect(field("Téléphone")).toHaveValue("032 11 222 33");
    expect(field("Email")).toHaveValue("contact@fanantenana.mg");
    expect(field("NIF")).toHaveValue("NIF-1");
    expect(field("STAT")).toHaveValue("STAT-2");
    expect(field("Autorisation N°")).toHaveValue("A-77");
    expect(dateField()).toHaveValue("01/07/2019");
    expect(field("Adresse complète")).toHaveValue("Lot II");
    expect(field("Spécialités / services")).toHaveValue("Pédiatrie");
    for (const label of ["Nom du cabinet / clinique", "Médecin / Responsable", "Téléphone"]) expect(field(label)).toBeRequired();
    for (const label of ["Email", "NIF", "STAT", "Autorisation N°", "Adresse complète", "Spécialités / services"])
      expect(field(label)).not.toBeRequired();
  });

  test("saves the whole edited copy, blanks and emptied fields unchanged", async () => {
    seed();
    const user = await shown();
    await user.clear(field("Nom du cabinet / clinique"));
    await user.type(field("Nom du cabinet / clinique"), "   ");
    await user.type(field("NIF"), "4000123");
    await user.clear(field("Adresse complète"));
    await user.clear(field("Spécialités / services"));
    await user.clear(dateField());
    await user.type(dateField(), "15082024");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));

    await waitFor(() => expect(banner()).toBe("Paramètres enregistrés avec succès."));
    expect(storedSettings()).toEqual({
      ...STORED,
      cabinetNom: "   ",
      nif: "4000123",
      adresse: "",
      specialites: "",
      autorisationDate: "2024-08-15",
    });
    // The copy stays as typed: nothing is read back.
    expect(field("Adresse complète")).toHaveValue("");
  });

  test("shown again, shows the address and specialities saved empty as empty, not the sample practice's", async () => {
    seed();
    const user = await shown();
    await user.clear(field("Adresse complète"));
    await user.clear(field("Spécialités / services"));
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(banner()).toBe("Paramètres enregistrés avec succès."));

    cleanup();
    await shown();
    expect(field("Adresse complète")).toHaveValue("");
    expect(field("Spécialités / services")).toHaveValue("");
  });

  test.each([
    ["01011949", "Le champ « Date autorisation » doit indiquer une année de 1950 à 2060 : 01/01/1949."],
    ["31022024", "Le champ « Date autorisation » indique une date qui n’existe pas : 31/02/2024."],
    ["0107", "Le champ « Date autorisation » est incomplet : saisissez le jour, le mois et l’année (JJ/MM/AAAA)."],
  ])("a date of authorisation typed as %j is refused by name and nothing is saved", async (typed, refusal) => {
    seed();
    const user = await shown();
    await user.type(field("NIF"), "4000123");
    await user.clear(dateField());
    await user.type(dateField(), typed);
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(dialogText()).toBe(refusal));
    expect(banner()).toBeNull();
    expect(storedSettings()).toEqual(STORED);
  });

  test("the success banner is brought into view", async () => {
    seed();
    const scrolled = vi.spyOn(Element.prototype, "scrollIntoView");
    const user = await shown();
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(banner()).not.toBeNull());
    expect(scrolled.mock.contexts).toContain(screen.getByRole("status"));
  });

  test.each([
    [new Error("Le stockage du navigateur est plein."), "Le stockage du navigateur est plein."],
    ["refus sans message", "Enregistrement impossible."],
  ])("a failed save (%j) shows %j and no banner", async (failure, shown_) => {
    seed();
    vi.spyOn(ClinicApi, "saveSettings").mockRejectedValue(failure);
    const user = await shown();
    await user.type(field("NIF"), "9");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(dialogText()).toBe(shown_));
    expect(banner()).toBeNull();
    expect(field("NIF")).toHaveValue("9");
  });
});

describe("the logo", () => {
  const picker = () => document.querySelector('input[type="file"]') as HTMLInputElement;
  const png = () => new File([new Uint8Array([137, 80, 78, 71])], "logo.png", { type: "image/png" });

  test("offers images only; a chosen file previews, is removed, and only ENREGISTRER stores it", async () => {
    seed();
    const user = await shown();
    expect(picker()).toHaveAttribute("accept", "image/*");
    expect(screen.queryByRole("button", { name: "SUPPRIMER LOGO" })).toBeNull();

    await user.upload(picker(), png());
    const preview = await screen.findByAltText("Logo cabinet");
    expect(preview.getAttribute("src")).toMatch(/^data:image\/png;base64,iVBORw==$/);
    expect(storedSettings().logo).toBe("");

    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(storedSettings().logo).toBe("data:image/png;base64,iVBORw=="));

    await user.click(screen.getByRole("button", { name: "SUPPRIMER LOGO" }));
    expect(screen.queryByAltText("Logo cabinet")).toBeNull();
    expect(storedSettings().logo).not.toBe("");
    await user.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    await waitFor(() => expect(storedSettings().logo).toBe(""));
  });

  test("closing the picker without a file, or an unreadable file, keeps the logo", async () => {
    seed({ ...STORED, logo: "data:image/png;base64,AAAA" });
    const user = await shown();
    fireEvent.change(picker(), { target: { files: [] } });
    expect(screen.getByAltText("Logo cabinet")).toHaveAttribute("src", "data:image/png;base64,AAAA");

    reading.failure = new Error("lecture impossible");
    await user.upload(picker(), png());
    await act(async () => {});
    expect(screen.getByAltText("Logo cabinet")).toHaveAttribute("src", "data:image/png;base64,AAAA");
  });
});

describe("backup, restore and the banner", () => {
  async function shownWithFakeTimers() {
    seed();
    render(<SettingsScreen />);
    await waitFor(() => expect(field("Nom du cabinet / clinique")).toHaveValue(STORED.cabinetNom));
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  }
  const press = async (name: string) => {
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name }));
    });
  };
  const advance = (ms: number) =>
    act(() => {
      vi.advanceTimersByTime(ms);
    });

  test.each([
    ["C:\\Users\\cab\\sauvegarde.sqlite3", "Sauvegarde créée : C:\\Users\\cab\\sauvegarde.sqlite3"],
    ["", "Sauvegarde créée avec succès."],
  ])("a backup answering %j shows %j for 5 seconds", async (answer, text) => {
    vi.spyOn(ClinicApi, "saveManualBackup").mockResolvedValue(answer);
    await shownWithFakeTimers();
    await press("SAUVEGARDE");
    expect(banner()).toBe(text);
    advance(4999);
    expect(banner()).toBe(text);
    advance(1);
    expect(banner()).toBeNull();
  });

  test("a save shows its banner for 3 seconds", async () => {
    await shownWithFakeTimers();
    await press("ENREGISTRER");
    expect(banner()).toBe("Paramètres enregistrés avec succès.");
    advance(2999);
    expect(banner()).not.toBeNull();
    advance(1);
    expect(banner()).toBeNull();
  });

  test("an earlier success's timer empties a newer text", async () => {
    vi.spyOn(ClinicApi, "saveManualBackup").mockResolvedValue("D:\\copie.sqlite3");
    await shownWithFakeTimers();
    await press("ENREGISTRER");
    advance(2000);
    await press("SAUVEGARDE");
    expect(banner()).toBe("Sauvegarde créée : D:\\copie.sqlite3");
    advance(1000);
    expect(banner()).toBeNull();
  });

  test("a confirmed restore reloads the settings and shows its banner for 6 seconds", async () => {
    const restored: ClinicSettings = { ...STORED, cabinetNom: "Clinique Restaurée", logo: "data:image/png;base64,BBBB" };
    const restore = vi.spyOn(ClinicApi, "restoreManualBackup").mockImplementation(async () => {
      seed(restored);
      return stored();
    });
    await shownWithFakeTimers();
    await press("RESTAURATION");
    expect(dialogText()).toBe("Restaurer une sauvegarde va remplacer les données actuelles. Continuer ?");
    await press("CONFIRMER");
    expect(restore).toHaveBeenCalledOnce();
    expect(field("Nom du cabinet / clinique")).toHaveValue("Clinique Restaurée");
    expect(screen.getByAltText("Logo cabinet")).toHaveAttribute("src", restored.logo);
    expect(banner()).toBe("Restauration terminée avec succès. Redémarrez l’application si nécessaire.");
    advance(5999);
    expect(banner()).not.toBeNull();
    advance(1);
    expect(banner()).toBeNull();
  });

  test("a declined restore changes nothing", async () => {
    const restore = vi.spyOn(ClinicApi, "restoreManualBackup");
    await shownWithFakeTimers();
    await press("RESTAURATION");
    await press("ANNULER");
    expect(restore).not.toHaveBeenCalled();
    expect(banner()).toBeNull();
  });

  test.each([
    ["SAUVEGARDE", "saveManualBackup", new Error("Erreur levée par la page."), "Erreur levée par la page."],
    ["SAUVEGARDE", "saveManualBackup", "Sauvegarde annulée.", "Sauvegarde impossible.\nSauvegarde annulée."],
    [
      "SAUVEGARDE",
      "saveManualBackup",
      "Copie de la sauvegarde impossible: plus d'espace libre sur le disque",
      "Sauvegarde impossible.\nCopie de la sauvegarde impossible: plus d'espace libre sur le disque",
    ],
    ["RESTAURATION", "restoreManualBackup", new Error("Refus de la page."), "Refus de la page."],
    ["RESTAURATION", "restoreManualBackup", "Restauration annulée.", "Restauration impossible.\nRestauration annulée."],
    [
      "RESTAURATION",
      "restoreManualBackup",
      "Sauvegarde incompatible: la ligne « state » n'est pas un texte JSON",
      "Restauration impossible.\nSauvegarde incompatible: la ligne « state » n'est pas un texte JSON",
    ],
  ] as const)("%s failing with %j shows %j, banner and form untouched", async (button, operation, failure, text) => {
    vi.spyOn(ClinicApi, operation).mockRejectedValue(failure);
    await shownWithFakeTimers();
    fireEvent.change(field("NIF"), { target: { value: "brouillon" } });
    await press(button);
    if (button === "RESTAURATION") await press("CONFIRMER");
    expect(dialogText()).toBe(text);
    expect(banner()).toBeNull();
    expect(field("NIF")).toHaveValue("brouillon");
  });

  test("without the host, the restore shows the page's refusal", async () => {
    await shownWithFakeTimers();
    await press("RESTAURATION");
    await press("CONFIRMER");
    await act(async () => {});
    expect(dialogText()).toMatch(/^La restauration avec choix de fichier est disponible dans la version installée .+\.$/);
  });
});
