// The one object of asynchronous operations through which every screen reads
// and changes the state; each area of the clinic lives in its own module.
import { settingsApi } from "./settingsApi";
import { accountsApi } from "./accounts";
import { appointmentOperations } from "./appointments";
import { consultationOperations } from "./consultations";
import { patientOperations } from "./patients";
import { paymentOperations } from "./payments";
import { purchasingOperations } from "./purchasing";
import { stockOperations } from "./stock";

export const ClinicApi = {
  ...settingsApi,
  ...accountsApi,
  ...patientOperations,
  ...appointmentOperations,
  ...consultationOperations,
  ...stockOperations,
  ...purchasingOperations,
  ...paymentOperations,
};

export type ClinicApiType = typeof ClinicApi;
