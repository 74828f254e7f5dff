// The clinic database as the read rules give it. Each record is read once,
// frozen, and shared by every read until a write replaces it; a write reads
// only the records it created or changed and keeps the others as they are.
//
// A collection is read when it is first needed (a large document's sign-in
// needs none of them), or a slice of records at a time ahead of a screen's
// need (`readUntil`, driven by `reading.ts`). What a read
// answers is a new object whose lists belong to the caller; the records in
// them are frozen, so a caller that changes one in place gets a TypeError
// instead of changing the held document behind the store's back.
import { copySampleMedications, defaultSettings } from "../document/defaults";
import { COLLECTION_KEYS, type Appointment, type ClinicDatabase, type ClinicSettings, type CollectionKey, type Patient, type Supplier } from "../document/model";
import {
  normalizeAppointment,
  normalizeConsultation,
  normalizeInvoice,
  normalizeMedication,
  normalizePatient,
  normalizePaymentRecord,
  normalizePurchaseOrder,
  normalizeSettings,
  normalizeStockMovement,
  normalizeSupplier,
} from "../document/normalizers";
import { ageFromBirthDate, withOwnId } from "../document/rules";
import { asRecord, compareText, deepFreeze, isJsonObject, jsonCopy, listOf, setOwn } from "../document/values";
import { now } from "./slices";

const KNOWN_KEYS: ReadonlySet<string> = new Set(["settings", ...COLLECTION_KEYS]);

/** The stored records of a list just read, and the record read from each, in stored order. */
export interface StoredRead {
  readonly raw: readonly unknown[];
  readonly read: readonly object[];
}

/** Told of each list read from its stored records, as it is read (the saves write its text then). */
export type ListReadListener = (key: CollectionKey, list: HeldList, stored: StoredRead) => void;

/**
 * What the records of one held database are read with: the lists of the same
 * database that give records their names (a patient's, a supplier's), and
 * who is told when a list is read.
 */
interface ReadContext {
  patients(): readonly Patient[];
  suppliers(): readonly Supplier[];
  readonly listRead: ListReadListener;
}

/** A collection's rules: how a stored record is read, and what the held list does for the collection. */
interface CollectionRule {
  read(raw: unknown, context: ReadContext): object;
  /** The collection whose records give this one's their names: it is read first. */
  nameSource?: "patients" | "suppliers";
  /** The text the collection is sorted by (stable), when it is sorted. */
  sortKey?: (record: never) => string;
  descending?: boolean;
  /** What a read answers while the collection holds no record; the next write stores it. */
  whenEmpty?: () => object[];
  /** The records' ages follow their birth date: made anew on a new day. */
  aged?: true;
}

const byDate = (record: { date: string }) => record.date;
const RULES: Record<CollectionKey, CollectionRule> = {
  patients: { read: (raw) => normalizePatient(raw), aged: true },
  appointments: {
    read: (raw, context) => normalizeAppointment(raw, context.patients()),
    nameSource: "patients",
    sortKey: (appointment: Appointment) => `${appointment.date} ${appointment.heure}`,
  },
  consultations: {
    read: (raw, context) => normalizeConsultation(raw, context.patients()),
    nameSource: "patients",
    sortKey: byDate,
    descending: true,
    aged: true,
  },
  // A practice that has no medication yet is shown the samples.
  medications: { read: (raw) => normalizeMedication(raw), whenEmpty: copySampleMedications },
  suppliers: { read: (raw) => normalizeSupplier(raw) },
  purchaseOrders: {
    read: (raw, context) => normalizePurchaseOrder(raw, context.suppliers()),
    nameSource: "suppliers",
    sortKey: byDate,
    descending: true,
  },
  stockMovements: { read: (raw) => normalizeStockMovement(raw), sortKey: byDate, descending: true },
  invoices: { read: (raw) => normalizeInvoice(raw), sortKey: byDate, descending: true },
  payments: { read: (raw) => normalizePaymentRecord(raw), sortKey: (record: { dateCreation: string }) => record.dateCreation, descending: true },
};

// Every record a read rule made, by collection: a write keeps these as they are.
const READ_RECORDS = Object.fromEntries(COLLECTION_KEYS.map((key) => [key, new WeakSet<object>()])) as Record<
  CollectionKey,
  WeakSet<object>
>;

function admit(key: CollectionKey, record: object): object {
  deepFreeze(record);
  READ_RECORDS[key].add(record);
  return record;
}

/** A stored record as the read rules give it. */
const readRecord = (key: CollectionKey, raw: unknown, context: ReadContext): object => admit(key, RULES[key].read(raw, context));

/**
 * The record under an id of its own in its list, which `taken` holds from
 * then on: a record whose id a record before it holds (a foreign or hand-made
 * document) is read under a new id, so that what the user picks by id, to
 * tick, delete or stock, is the one record picked. The new id follows from
 * the list's order, so every read of the same list gives it (browser storage
 * is read anew by every operation), and the next save stores it.
 */
function ownRecord(key: CollectionKey, record: object, taken: Set<string>): object {
  const own = withOwnId(record as { id: string }, taken);
  return own === record ? record : admit(key, own);
}

const idsOf = (records: readonly object[]): Set<string> => new Set(records.map((record) => (record as { id: string }).id));

/**
 * The records in the collection's order: already so (as stored by this
 * version) or stably sorted. When the records from `ordered` on are known to
 * be in order, only the pairs before them are compared.
 */
function inReadOrder(key: CollectionKey, records: object[], ordered = records.length): object[] {
  const { sortKey, descending } = RULES[key];
  if (!sortKey) return records;
  const keyOf = sortKey as (record: object) => string;
  const sign = descending ? -1 : 1;
  const last = Math.min(ordered + 1, records.length);
  for (let i = 1; i < last; i++) {
    if (sign * compareText(keyOf(records[i - 1]), keyOf(records[i])) > 0) {
      return records.sort((a, b) => sign * compareText(keyOf(a), keyOf(b)));
    }
  }
  return records;
}

/** The collection whose records give a collection's records their names, if any: it is read first. */
export const nameSourceOf = (key: CollectionKey): CollectionKey | undefined => RULES[key].nameSource;

/** The stored records of a list not read yet, and those of them read so far, in stored order. */
interface Stored {
  readonly raw: unknown[];
  readonly context: ReadContext;
  readonly read: object[];
  /** The ids of the records read so far. */
  readonly taken: Set<string>;
}

/**
 * One collection: read records, or the stored ones still to read. A list not
 * read yet is saved as it was stored: a read of that text gives the records
 * the list would give, so a collection nobody needs is never read at all. A list may be read a slice
 * at a time; until its last record is read it is saved as stored.
 */
export class HeldList {
  private constructor(
    private readonly key: CollectionKey,
    private done: readonly object[] | undefined,
    private stored: Stored | undefined,
  ) {}

  static stored(key: CollectionKey, raw: unknown[], context: ReadContext, read: object[] = []): HeldList {
    return new HeldList(key, undefined, { raw, context, read, taken: idsOf(read) });
  }

  static read(key: CollectionKey, records: readonly object[]): HeldList {
    return new HeldList(key, records, undefined);
  }

  get complete(): boolean {
    return this.stored === undefined;
  }

  /** How many records the list holds. */
  get size(): number {
    return this.stored ? this.stored.raw.length : this.done!.length;
  }

  /** How many records are read: all of them once the list is. */
  get readCount(): number {
    return this.stored ? this.stored.read.length : this.done!.length;
  }

  /**
   * Up to `count` first records, as a new list: those read so far while the
   * list is being read (a list stored by this version is in read order, so
   * its first stored records are its first), else the list's first.
   */
  firstRead(count: number): readonly object[] {
    return this.stored ? this.stored.read.slice(0, count) : this.done!.slice(0, count);
  }

  /** The stored records while the list is not read, as a save sends them. */
  get unread(): readonly unknown[] | undefined {
    return this.stored?.raw;
  }

  /**
   * Reads stored records until the clock passes `deadline` (ms, as `now`);
   * true once every record is read. A caller that reads a slice at a time
   * first reads the collection that gives this one's names (`nameSourceOf`).
   */
  readUntil(deadline: number): boolean {
    const stored = this.stored;
    if (!stored) return true;
    const { raw, context, read, taken } = stored;
    // Records put first by writes before the list was read are read already.
    const made = READ_RECORDS[this.key];
    while (read.length < raw.length) {
      const record = raw[read.length];
      const got = made.has(record as object) ? (record as object) : readRecord(this.key, record, context);
      read.push(ownRecord(this.key, got, taken));
      // The clock is read every 32 records: a record costs a few microseconds.
      if ((read.length & 31) === 0 && read.length < raw.length && now() >= deadline) return false;
    }
    // Sorting reorders the records read in place.
    const storedRead = { raw, read: read.slice() };
    this.done = inReadOrder(this.key, read);
    this.stored = undefined;
    context.listRead(this.key, this, storedRead);
    return true;
  }

  /** Every record, read now if they were not yet. Never handed out: callers get copies. */
  records(): readonly object[] {
    this.readUntil(Number.POSITIVE_INFINITY);
    return this.done!;
  }

  /**
   * The list with read records put before its own, as a read of their saved
   * text orders them. A list not read yet stays so: the records wait before
   * the stored ones.
   */
  withFirst(records: readonly object[]): HeldList {
    const stored = this.stored;
    if (stored) return HeldList.stored(this.key, [...records, ...stored.raw], stored.context, [...records, ...stored.read]);
    return HeldList.read(this.key, inReadOrder(this.key, [...records, ...this.done!], records.length));
  }

  /**
   * The list, when it is still to read, to be read with the lists of
   * `context`: the records read so far with the former lists, again.
   */
  within(context: ReadContext): HeldList {
    return this.stored ? HeldList.stored(this.key, this.stored.raw, context) : this;
  }

  /**
   * The list with each read record passed through `change`. The stored ones
   * are read later as they are, and those of them read so far again: the
   * change stands for what a read would give now (today's ages).
   */
  withReadChanged(change: (record: object) => object): HeldList {
    const made = READ_RECORDS[this.key];
    const stored = this.stored;
    const records = stored?.raw ?? this.done!;
    let changed = false;
    const out = records.map((record) => {
      if (stored && !made.has(record as object)) return record;
      const next = change(record as object);
      changed ||= next !== record;
      return next;
    });
    if (stored) return changed || stored.read.length > 0 ? HeldList.stored(this.key, out, stored.context) : this;
    return changed ? HeldList.read(this.key, out as object[]) : this;
  }

  /** The list as it is held, as a save sends it. */
  heldForm(): unknown[] {
    return (this.unread ?? this.records()).slice();
  }
}

export interface HeldDatabase {
  readonly settings: ClinicSettings;
  readonly lists: Readonly<Record<CollectionKey, HeldList>>;
  /** Keys this version does not know, carried along untouched after the ten. */
  readonly extras: readonly (readonly [string, unknown])[];
  /** The local day whose ages the records hold. */
  readonly day: string;
  /** Told of each of its lists read from its stored records. */
  readonly listRead: ListReadListener;
}

/** The local calendar day, by which ages count. */
export function localDay(): string {
  const today = new Date();
  return `${today.getFullYear()}-${today.getMonth() + 1}-${today.getDate()}`;
}

const contextOf = (lists: Readonly<Record<CollectionKey, HeldList>>, listRead: ListReadListener): ReadContext => ({
  patients: () => lists.patients.records() as readonly Patient[],
  suppliers: () => lists.suppliers.records() as readonly Supplier[],
  listRead,
});

const noListener: ListReadListener = () => {};

const readSettingsOf = (source: unknown): ClinicSettings =>
  deepFreeze(normalizeSettings(isJsonObject(source) ? source : defaultSettings));

/**
 * A stored database (any JSON value) and its settings source, to be read as
 * needed; `listRead` is told of each list as it is read.
 */
export function holdStored(database: unknown, settings: unknown, listRead = noListener): HeldDatabase {
  const raw = asRecord(database);
  const lists = {} as Record<CollectionKey, HeldList>;
  const context = contextOf(lists, listRead);
  for (const key of COLLECTION_KEYS) lists[key] = HeldList.stored(key, listOf(raw[key]), context);
  const extras = Object.keys(raw)
    .filter((key) => !KNOWN_KEYS.has(key))
    .map((key) => [key, deepFreeze(raw[key])] as const);
  return { settings: readSettingsOf(settings), lists, extras, day: localDay(), listRead };
}

// The held database each read answer was made from.
const ANSWERS = new WeakMap<object, HeldDatabase>();

const setData = (target: object, key: string, value: unknown) =>
  Object.defineProperty(target, key, { value, writable: true, enumerable: true, configurable: true });

/** The list a read answers: a copy, or what the collection's rule answers while it holds no record. */
function answerList(held: HeldDatabase, key: CollectionKey): object[] {
  const records = held.lists[key].records();
  const { whenEmpty } = RULES[key];
  if (whenEmpty && records.length === 0) return whenEmpty().map(deepFreeze);
  return records.slice();
}

// The records put first in lists of a read answer that its caller had not looked at, by answer.
const PUT_FIRST = new WeakMap<object, Map<CollectionKey, readonly object[]>>();

/**
 * A read answer: a new database object whose lists are copied when first
 * looked at, so an operation pays only for the collections it touches.
 */
export function answerOf(held: HeldDatabase): ClinicDatabase {
  const answer: Record<string, unknown> = { settings: held.settings };
  for (const key of COLLECTION_KEYS) {
    Object.defineProperty(answer, key, {
      enumerable: true,
      configurable: true,
      get() {
        const first = PUT_FIRST.get(answer)?.get(key);
        const list = first ? [...first, ...answerList(held, key)] : answerList(held, key);
        setData(answer, key, list);
        return list;
      },
      set(value: unknown) {
        setData(answer, key, value);
      },
    });
  }
  for (const [key, value] of held.extras) setOwn(answer, key, value);
  ANSWERS.set(answer, held);
  return answer as unknown as ClinicDatabase;
}

/** A collection of a read answer that the caller has neither looked at nor replaced. */
function untouched(db: object, key: CollectionKey): boolean {
  return Object.getOwnPropertyDescriptor(db, key)?.get !== undefined;
}

/**
 * Puts the records first in a list of `db`, newest call first. In a list of
 * a read answer that the caller has not looked at, the list is neither read
 * nor copied: the write puts them before the held records.
 */
export function putFirst<K extends CollectionKey>(db: ClinicDatabase, key: K, records: readonly ClinicDatabase[K][number][]): void {
  if (!ANSWERS.has(db) || !untouched(db, key)) {
    const lists = db as unknown as Record<CollectionKey, readonly object[]>;
    lists[key] = [...records, ...lists[key]];
    return;
  }
  let first = PUT_FIRST.get(db);
  if (!first) PUT_FIRST.set(db, (first = new Map<CollectionKey, readonly object[]>()));
  first.set(key, [...records, ...(first.get(key) ?? [])]);
}

/** True when the list holds exactly the records of the held list, in order. */
function sameRecords(given: readonly unknown[], held: HeldList): boolean {
  if (!held.complete) return false;
  const records = held.records();
  if (given.length !== records.length) return false;
  for (let i = 0; i < given.length; i++) if (given[i] !== records[i]) return false;
  return true;
}

/**
 * The held database after a write of `db` over `current`: the records that
 * the read rules made stay as they are; new and changed ones are read as a
 * read of the saved text would read them. Collections of a read answer that
 * the caller did not touch are kept whole.
 */
export function heldAfterWrite(db: ClinicDatabase, current: HeldDatabase): HeldDatabase {
  const given = db as unknown as Record<string, unknown>;
  const source = ANSWERS.get(db) ?? current;
  const lists = {} as Record<CollectionKey, HeldList>;
  const context = contextOf(lists, current.listRead);
  // Patients and suppliers come first in the order of keys: the lists after them are read with them.
  for (const key of COLLECTION_KEYS) {
    const before = source.lists[key];
    if (ANSWERS.has(db) && untouched(db, key)) {
      const first = PUT_FIRST.get(db)?.get(key) ?? [];
      // What a read answered while the collection held no record is stored now.
      const { whenEmpty, nameSource } = RULES[key];
      if (whenEmpty && before.records().length === 0) lists[key] = writtenList(key, [...first, ...whenEmpty()], context);
      else {
        const kept = first.length ? before.withFirst(first.map((record) => writtenRecord(key, record, context))) : before;
        // Still to read: read, as a read of the saved text would be, with the patients or suppliers written now.
        lists[key] = nameSource && lists[nameSource] !== source.lists[nameSource] ? kept.within(context) : kept;
      }
      continue;
    }
    const records = listOf(given[key]);
    lists[key] = sameRecords(records, before) ? before : writtenList(key, records, context);
  }
  const settings = given.settings === source.settings ? source.settings : readSettingsOf(jsonCopy(given.settings));
  const extras: (readonly [string, unknown])[] = [];
  for (const key of Object.keys(given)) {
    if (KNOWN_KEYS.has(key)) continue;
    const kept = source.extras.find(([name, value]) => name === key && value === given[key]);
    if (kept) extras.push(kept);
    else {
      // A value JSON cannot hold leaves the key out, as the saved text would.
      const text = JSON.stringify(given[key]);
      if (text !== undefined) extras.push([key, deepFreeze(JSON.parse(text))]);
    }
  }
  return { settings, lists, extras, day: current.day, listRead: current.listRead };
}

/** A written record: kept when the read rules made it, else read as a read of its saved text reads it. */
function writtenRecord(key: CollectionKey, record: unknown, context: ReadContext): object {
  return typeof record === "object" && record !== null && READ_RECORDS[key].has(record)
    ? record
    : readRecord(key, jsonCopy(record), context);
}

function writtenList(key: CollectionKey, records: readonly unknown[], context: ReadContext): HeldList {
  const taken = new Set<string>();
  const own = records.map((record) => ownRecord(key, writtenRecord(key, record, context), taken));
  return HeldList.read(key, inReadOrder(key, own));
}

/** The held database as one plain value, each list in its held form: what a save sends. */
export function plainOf(held: HeldDatabase): ClinicDatabase {
  const db: Record<string, unknown> = { settings: held.settings };
  for (const key of COLLECTION_KEYS) db[key] = held.lists[key].heldForm();
  for (const [key, value] of held.extras) setOwn(db, key, value);
  return db as unknown as ClinicDatabase;
}

/** Ages follow the birth date at every read: a held document read on an earlier day has its ages made anew. */
export function heldOnDay(held: HeldDatabase, day: string): HeldDatabase {
  if (held.day === day) return held;
  const lists = { ...held.lists };
  for (const key of COLLECTION_KEYS) {
    if (!RULES[key].aged) continue;
    // Records still to read will be read with today's ages.
    lists[key] = held.lists[key].withReadChanged((record) => {
      const { age, dateNaissance } = record as { age: number; dateNaissance?: string };
      const aged = dateNaissance ? ageFromBirthDate(dateNaissance) : age;
      return aged === age ? record : admit(key, { ...record, age: aged });
    });
  }
  return { ...held, lists, day };
}
