// First appointments: the filter day lives in the address (`?date=`), so the
// browser's back move restores it and the sidebar link shows every day.
import { useState, type FormEvent } from "react";
import { useSearchParams } from "react-router";
import { ClinicApi } from "../data/clinicApi";
import { todayIso } from "../data/document/rules";
import { Button } from "../ui/Button";
import { DateInput } from "../ui/DateInput";
import { showAlert } from "../ui/ImportantDialog";
import { fieldLabel } from "../ui/styles";
import { AppointmentBoard, failureMessage, ScreenHeading, useAppointments } from "./appointmentCards";

export function AppointmentsScreen() {
  const [appointments, reload] = useAppointments();
  const [params, setParams] = useSearchParams();
  const filterDate = params.get("date") ?? "";
  const [formOpen, setFormOpen] = useState(false);
  const [formDate, setFormDate] = useState(() => filterDate || todayIso());

  const setFilterDate = (date: string) => setParams(date ? { date } : {});

  const openForm = () => {
    setFormDate(filterDate || todayIso());
    setFormOpen(true);
  };

  const plan = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const fields = new FormData(event.currentTarget);
    const patientNom = String(fields.get("patientNom") ?? "").trim();
    const date = String(fields.get("date") ?? "");
    const heure = String(fields.get("heure") ?? "");
    if (!patientNom) {
      showAlert("Veuillez saisir le nom et prénoms du patient.");
      return;
    }
    try {
      await ClinicApi.addAppointment({ patientNom, date, heure, type: "premier" });
      await reload();
      if (date) setFilterDate(date);
      setFormOpen(false);
      setFormDate(date || todayIso());
    } catch (error) {
      showAlert(failureMessage(error, "Enregistrement du rendez-vous impossible."));
    }
  };

  return (
    <div className="space-y-6">
      <ScreenHeading
        title="Rendez-vous"
        line="Premier rendez-vous seulement. Les rendez-vous de suivi sont affichés dans le module Suivi."
      >
        {filterDate && (
          <Button type="button" variant="secondary" onClick={() => setFilterDate("")}>
            TOUTES LES DATES
          </Button>
        )}
        <Button type="button" onClick={openForm}>
          PLANIFIER
        </Button>
      </ScreenHeading>

      <AppointmentBoard
        kind="premier"
        appointments={appointments}
        filterDate={filterDate}
        onFilterDateChange={setFilterDate}
        reload={reload}
      />

      {formOpen && (
        <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm md:left-64">
          <div className="w-full max-w-lg overflow-hidden rounded-2xl border border-line-dark bg-panel shadow-2xl">
            <div className="flex items-center justify-between border-b border-line bg-panel-head px-5 py-3">
              <h2 className="text-sm font-bold uppercase tracking-wider text-white">Planifier un premier rendez-vous</h2>
              <button
                type="button"
                aria-label="Fermer"
                onClick={() => setFormOpen(false)}
                className="text-xl leading-none text-muted hover:text-white"
              >
                ×
              </button>
            </div>
            <form onSubmit={(e) => void plan(e)}>
              <div className="space-y-4 p-5">
                <label className="block">
                  <span className={fieldLabel}>Patient : nom et prénoms</span>
                  <input name="patientNom" required autoFocus placeholder="Ex : NOMENY Luc" className="input-dark" />
                </label>
                <div className="grid grid-cols-2 gap-4">
                  <div>
                    <span className={fieldLabel}>Date</span>
                    <DateInput name="date" value={formDate} onChange={setFormDate} minYear={2025} maxYear={2060} required />
                  </div>
                  <label className="block">
                    <span className={fieldLabel}>Heure</span>
                    <input name="heure" type="time" required defaultValue="08:00" className="input-dark scheme-dark" />
                  </label>
                </div>
              </div>
              <div className="flex justify-end gap-3 border-t border-line px-5 py-4">
                <Button type="button" variant="secondary" onClick={() => setFormOpen(false)}>
                  ANNULER
                </Button>
                <Button type="submit">ENREGISTRER</Button>
              </div>
            </form>
          </div>
        </div>
      )}
    </div>
  );
}
