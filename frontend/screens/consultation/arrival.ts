// Opening the form on arrival from an appointment card: whenever the address
// names a patient or an appointment, the form opens with what is known of the
// patient (a follow-up's details come from the latest consultation).
import { useEffect, useRef } from "react";
import { ClinicApi } from "../../data/clinicApi";
import { failureMessage } from "../../ui/failure";
import { showAlert } from "../../ui/ImportantDialog";
import { arrivalPrefill, isFollowUp, type ConsultationQuery, type PatientPrefill } from "./formEntry";

export function useArrival({ patientNom, appointmentId, suivi }: ConsultationQuery, open: (prefill: PatientPrefill) => void): void {
  const opener = useRef(open);
  useEffect(() => {
    opener.current = open;
  });

  useEffect(() => {
    if (!patientNom && !appointmentId) return;
    const query = { patientNom, appointmentId, suivi };
    let current = true;
    (async () => {
      const appointment = appointmentId ? await ClinicApi.getAppointmentById(appointmentId) : null;
      const latest = isFollowUp(query, appointment)
        ? await ClinicApi.getLatestConsultationForPatient(appointment?.patientNom || patientNom, appointment?.patientId)
        : null;
      // An address left or changed meanwhile opens nothing.
      if (current) opener.current(arrivalPrefill(query, appointment, latest));
    })().catch((error: unknown) => {
      if (current) showAlert(failureMessage(error, "Ouverture de la consultation impossible."));
    });
    return () => {
      current = false;
    };
  }, [patientNom, appointmentId, suivi]);
}
