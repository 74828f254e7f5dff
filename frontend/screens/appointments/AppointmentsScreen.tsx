// First appointments: the filter day lives in the address (`?date=`), so the
// browser's back move restores it and the sidebar link shows every day.
import { useState, type FormEvent } from "react";
import { useSearchParams } from "react-router";
import { ClinicApi } from "../../data/clinicApi";
import { todayIso } from "../../data/document/rules";
import { DEFAULT_TIME } from "../../data/document/texts";
import { formText } from "../../ui/formText";
import { Button } from "../../ui/Button";
import { DateInput } from "../../ui/DateInput";
import { failureMessage } from "../../ui/failure";
import { showAlert } from "../../ui/ImportantDialog";
import { Modal, ModalBody, FormFooter } from "../../ui/Modal";
import { ScreenHeading } from "../../ui/ScreenHeading";
import { fieldLabel } from "../../ui/styles";
import { TimeInput } from "../../ui/TimeInput";
import { PLANNING_YEARS } from "../../ui/years";
import { AppointmentBoard, useAppointments } from "./appointmentCards";

export function AppointmentsScreen() {
  const [appointments, reload, , appointmentsRead] = useAppointments();
  const [params, setParams] = useSearchParams();
  const filterDate = params.get("date") ?? "";
  const [formOpen, setFormOpen] = useState(false);
  const [formDate, setFormDate] = useState(() => filterDate || todayIso());
  const [formTime, setFormTime] = useState(DEFAULT_TIME);

  const setFilterDate = (date: string) => setParams(date ? { date } : {});

  const openForm = () => {
    setFormDate(filterDate || todayIso());
    setFormTime(DEFAULT_TIME);
    setFormOpen(true);
  };

  const plan = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const fields = new FormData(event.currentTarget);
    const patientNom = formText(fields, "patientNom").trim();
    const date = formText(fields, "date");
    const heure = formText(fields, "heure");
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
        read={appointmentsRead}
        filterDate={filterDate}
        onFilterDateChange={setFilterDate}
        reload={reload}
      />

      {formOpen && (
        <Modal title="Planifier un premier rendez-vous" width="sm" onClose={() => setFormOpen(false)}>
          <form onSubmit={(e) => void plan(e)}>
            <ModalBody>
              <label className="block">
                <span className={fieldLabel}>Patient : nom et prénoms</span>
                <input name="patientNom" required autoFocus placeholder="Ex : NOMENY Luc" className="input-dark" />
              </label>
              <div className="grid grid-cols-2 gap-4">
                <DateInput name="date" label="Date" value={formDate} onChange={setFormDate} {...PLANNING_YEARS} required />
                <label className="block">
                  <span className={fieldLabel}>Heure</span>
                  <TimeInput name="heure" value={formTime} onChange={setFormTime} required />
                </label>
              </div>
            </ModalBody>
            <FormFooter onCancel={() => setFormOpen(false)}>
              <Button type="submit">ENREGISTRER</Button>
            </FormFooter>
          </form>
        </Modal>
      )}
    </div>
  );
}
