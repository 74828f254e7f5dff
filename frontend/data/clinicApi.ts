// The one object of asynchronous operations through which every screen reads
// and changes the state; each area of the clinic lives in its own module.
import { settingsOperations } from "./operations/settings";
import { accountOperations } from "./accounts/accounts";
import { appointmentOperations } from "./operations/appointments";
import { consultationOperations } from "./operations/consultations";
import { patientOperations } from "./operations/patients";
import { persistenceOperations } from "./operations/persistence";
import { paymentOperations } from "./operations/payments";
import { purchasingOperations } from "./operations/purchasing";
import { stockOperations } from "./operations/stock";

export const ClinicApi = {
  ...settingsOperations,
  ...accountOperations,
  ...patientOperations,
  ...appointmentOperations,
  ...consultationOperations,
  ...stockOperations,
  ...purchasingOperations,
  ...paymentOperations,
  ...persistenceOperations,
};

export type ClinicApiType = typeof ClinicApi;
