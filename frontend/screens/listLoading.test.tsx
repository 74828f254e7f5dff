// Every list with an empty text, while its first read is held back (a large
// document still being read): it says "Chargement…", never that it is empty;
// once answered, its records, or its empty text when it has none.
import type { ReactElement } from "react";
import { describe, expect, test, vi } from "vitest";
import { act, screen } from "@testing-library/react";
import { ClinicApi } from "../data/clinicApi";
import type { ClinicDatabase } from "../data/document/model";
import { LOADING_TEXT } from "../ui/ListNotice";
import { AppointmentsScreen } from "./appointments/AppointmentsScreen";
import { ConsultationScreen } from "./consultation/ConsultationScreen";
import { FollowUpScreen } from "./appointments/FollowUpScreen";
import { EMPTY_REGISTRY, PatientsScreen } from "./patients/PatientsScreen";
import { PurchaseOrdersScreen } from "./purchaseOrders/PurchaseOrdersScreen";
import { holdBack, renderAt, seed } from "./screen.testkit";
import { StockScreen } from "./stock/StockScreen";
import { SuppliersScreen } from "./SuppliersScreen";

type HeldOperation = Parameters<typeof holdBack>[0];

interface ListCase {
  list: string;
  path: string;
  element: ReactElement;
  /** The reads the list waits for. */
  held: HeldOperation[];
  empty: string;
  /** One record of the list, and a text it shows. */
  filled: Partial<ClinicDatabase>;
  shows: string;
  /** The document whose list is empty; none when the list cannot be (the stock refills its samples). */
  none?: Partial<ClinicDatabase>;
}

const appointment = (type: "premier" | "suivi") => ({ id: "a1", patientNom: "Nomeny Luc", date: "2026-04-10", heure: "09:00", type });

const CASES: ListCase[] = [
  {
    list: "the patient registry",
    path: "/patients",
    element: <PatientsScreen />,
    held: ["getPatients"],
    empty: EMPTY_REGISTRY,
    filled: { patients: [{ id: "p1", nom: "Rakoto", prenom: "Héry" }] as ClinicDatabase["patients"] },
    shows: "Rakoto Héry",
    none: { patients: [] },
  },
  {
    list: "the consultation history",
    path: "/consultations",
    element: <ConsultationScreen />,
    held: ["getConsultations", "getLatestConsultations"],
    empty: "Aucune consultation enregistrée.",
    filled: { consultations: [{ id: "c1", patientNom: "Rasoa Hanta", date: "2026-03-02" }] as ClinicDatabase["consultations"] },
    shows: "Rasoa Hanta",
    none: { consultations: [] },
  },
  {
    list: "the first appointments",
    path: "/appointments",
    element: <AppointmentsScreen />,
    held: ["getAppointments"],
    empty: "Aucun premier rendez-vous pour cette recherche.",
    filled: { appointments: [appointment("premier")] },
    shows: "Nomeny Luc",
    none: { appointments: [] },
  },
  {
    list: "the follow-up appointments",
    path: "/follow-up",
    element: <FollowUpScreen />,
    held: ["getAppointments"],
    empty: "Aucun rendez-vous de suivi pour cette recherche.",
    filled: { appointments: [appointment("suivi")] },
    shows: "Nomeny Luc",
    none: { appointments: [] },
  },
  {
    list: "the suppliers",
    path: "/suppliers",
    element: <SuppliersScreen />,
    held: ["getSuppliers"],
    empty: "Aucun fournisseur trouvé.",
    filled: { suppliers: [{ id: "f1", nom: "Épicentre Santé", dateCreation: "2026-01-05" }] },
    shows: "Épicentre Santé",
    none: { suppliers: [] },
  },
  {
    list: "the purchase orders",
    path: "/purchase-orders",
    element: <PurchaseOrdersScreen />,
    held: ["getPurchaseOrders"],
    empty: "Aucun bon de commande trouvé.",
    filled: {
      purchaseOrders: [
        { id: "cmd7x", fournisseurId: "f1", fournisseurNom: "Épicentre Santé", date: "2026-03-10", statut: "Commandé", items: [], total: 0 },
      ] as unknown as ClinicDatabase["purchaseOrders"],
    },
    shows: "BC-CMD7X · Épicentre Santé",
    none: { purchaseOrders: [] },
  },
  {
    list: "the stock movements",
    path: "/stock",
    element: <StockScreen />,
    held: ["getStockMovements", "getLatestStockMovements"],
    empty: "Aucun mouvement enregistré.",
    filled: {
      stockMovements: [
        { id: "mv1", medicationId: "para", medicationNom: "Sirop X", date: "2026-01-20", type: "ENTREE", quantite: 5, stockApres: 5, source: "Ajustement manuel" },
      ],
    },
    shows: "Sirop X",
    none: { stockMovements: [] },
  },
  {
    list: "the medications",
    path: "/stock",
    element: <StockScreen />,
    held: ["getMedications"],
    empty: "Aucun médicament trouvé.",
    filled: {},
    shows: "Paracétamol 500mg",
  },
];

function show({ path, element, held }: ListCase, db: Partial<ClinicDatabase>) {
  seed(db);
  const { release } = holdBack(...held);
  renderAt(path, [{ path, element }]);
  return release;
}

describe.each(CASES)("$list", (list) => {
  test("says it is being read, never that it is empty, until it is; then shows its records", async () => {
    const release = show(list, list.filled);
    expect((await screen.findAllByText(LOADING_TEXT)).length).toBeGreaterThan(0);
    expect(screen.queryByText(list.empty)).toBeNull();

    act(release);
    expect((await screen.findAllByText(list.shows)).length).toBeGreaterThan(0);
    expect(screen.queryByText(list.empty)).toBeNull();
  });

  const none = list.none;
  if (none)
    test("an empty list says so only once it is read", async () => {
      const release = show(list, none);
      await screen.findAllByText(LOADING_TEXT);
      expect(screen.queryByText(list.empty)).toBeNull();

      act(release);
      expect(await screen.findByText(list.empty)).toBeInTheDocument();
      expect(screen.queryByText(LOADING_TEXT)).toBeNull();
    });
});

describe("a first read that fails", () => {
  test.each([
    ["the registry's table", "/patients", <PatientsScreen />, "getPatients"],
    ["the suppliers' cards", "/suppliers", <SuppliersScreen />, "getSuppliers"],
  ] as const)("%s tells its message in place of the rows", async (_, path, element, operation) => {
    vi.spyOn(ClinicApi, operation).mockRejectedValue(new Error("Données illisibles : rien n’est affiché."));
    renderAt(path, [{ path, element }]);
    expect(await screen.findByText("Données illisibles : rien n’est affiché.")).toBeInTheDocument();
    expect(screen.queryByText(LOADING_TEXT)).toBeNull();
  });
});
