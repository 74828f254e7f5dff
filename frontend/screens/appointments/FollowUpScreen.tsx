// Follow-up appointments, planned by consultations; the filter day is the
// screen's own and starts empty every time the screen shows.
import { useState } from "react";
import { ScreenHeading } from "../../ui/ScreenHeading";
import { AppointmentBoard, useAppointments } from "./appointmentCards";

export function FollowUpScreen() {
  const [appointments, reload, , appointmentsRead] = useAppointments();
  const [filterDate, setFilterDate] = useState("");
  return (
    <div className="space-y-6">
      <ScreenHeading
        title="Suivi"
        line="Uniquement les rendez-vous de suivi. Les premiers rendez-vous ne sont pas affichés ici."
      />
      <AppointmentBoard
        kind="suivi"
        appointments={appointments}
        read={appointmentsRead}
        filterDate={filterDate}
        onFilterDateChange={setFilterDate}
        reload={reload}
      />
    </div>
  );
}
