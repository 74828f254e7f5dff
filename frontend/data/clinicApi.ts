// The one object of asynchronous operations through which every screen reads
// and changes the state; each area of the clinic lives in its own module.
// Every operation waits for the store's one first load (none answers before
// it, from a document not loaded yet), but for those that read nothing the
// load gives.
import { settingsOperations } from "./operations/settings";
import { accountOperations } from "./accounts/accounts";
import { appointmentOperations } from "./operations/appointments";
import { consultationOperations } from "./operations/consultations";
import { patientOperations } from "./operations/patients";
import { persistenceOperations } from "./operations/persistence";
import { paymentOperations } from "./operations/payments";
import { purchasingOperations } from "./operations/purchasing";
import { stockOperations } from "./operations/stock";
import { ensureInitialized, firstLoadOver } from "./store/store";

/** The names that more than one of the areas define. */
type SharedNames<Areas extends readonly object[], Seen extends PropertyKey = never> = Areas extends readonly [
  infer First extends object,
  ...infer Rest extends readonly object[],
]
  ? (keyof First & Seen) | SharedNames<Rest, Seen | keyof First>
  : never;

type Joined<Areas extends readonly object[]> = Areas extends readonly [infer First extends object, ...infer Rest extends readonly object[]]
  ? First & Joined<Rest>
  : unknown;

/**
 * One object of the areas' operations. A name two areas define does not
 * compile (the call names it), where a spread would let the last one win.
 */
export function joinAreas<const Areas extends readonly object[]>(
  ...areas: [SharedNames<Areas>] extends [never]
    ? Areas
    : { [I in keyof Areas]: Areas[I] & { [Name in SharedNames<Areas>]: `defined twice: ${Name & string}` } }
): Joined<Areas> {
  return Object.assign({}, ...areas) as Joined<Areas>;
}

type AfterFirstLoad<Api, AtOnce extends keyof Api> = {
  [Name in keyof Api]: Name extends AtOnce
    ? Api[Name]
    : Api[Name] extends (...args: infer Args) => infer Answer
      ? (...args: Args) => Promise<Awaited<Answer>>
      : Api[Name];
};

const isOperation = (value: unknown): value is (...args: unknown[]) => unknown => typeof value === "function";

/** The operations, each waiting for the first load before it runs; those named `atOnce` run as they are. */
function afterFirstLoad<Api extends object, const AtOnce extends keyof Api>(api: Api, atOnce: readonly AtOnce[]): AfterFirstLoad<Api, AtOnce> {
  const waiting: Record<string, unknown> = {};
  for (const [name, operation] of Object.entries(api) as [string, unknown][]) {
    waiting[name] =
      atOnce.includes(name as AtOnce) || !isOperation(operation)
        ? operation
        : async (...args: unknown[]) => {
            // Once the load is over, the operation starts at the call, as it would alone.
            if (!firstLoadOver()) await ensureInitialized();
            return operation(...args);
          };
  }
  return waiting as AfterFirstLoad<Api, AtOnce>;
}

export const ClinicApi = afterFirstLoad(
  joinAreas(
    settingsOperations,
    accountOperations,
    patientOperations,
    appointmentOperations,
    consultationOperations,
    stockOperations,
    purchasingOperations,
    paymentOperations,
    persistenceOperations,
  ),
  // The fixed questions; the saves' own watchers and their settling (which
  // waits for a load on its way, and starts none: the window may close first).
  ["getSecurityQuestions", "watchSaveFailure", "watchSavesAwaited", "settleSaves"],
);
