// The skeleton of every operation that changes the clinic data: one read, the
// operation's checks and changes, one write. Between the read and the write
// nothing waits, so two operations never interleave.
//
// The change works on a draft: the new database object the read answers,
// whose lists are the caller's. It never changes a record it read in place
// (read records are frozen): it gives the draft's keys new lists and puts a
// changed copy of a record where the record stood (`replaced`). So the
// objects of a read stay as they were read, whoever else holds them, and the
// write reads again only the records that are new.
import type { ClinicDatabase } from "../document/model";
import { readDatabase, writeDatabase } from "../store/database";

/** The answer of a change that found nothing to do: `mutate` then writes nothing. */
class Unchanged<T> {
  constructor(readonly answer: T) {}
}

export const unchanged = <T>(answer: T): Unchanged<T> => new Unchanged(answer);

/** Runs the change on a draft of the database and writes the draft; a throw writes nothing. */
export function mutate<T>(change: (db: ClinicDatabase) => T | Unchanged<T>): T {
  const draft = readDatabase();
  const answer = change(draft);
  if (answer instanceof Unchanged) return answer.answer;
  writeDatabase(draft);
  return answer;
}

/** The first record with that id, or an Error with the operation's own message. */
export function findOrRefuse<T extends { id: string }>(records: readonly T[], id: unknown, message: string): T {
  const found = records.find((record) => record.id === id);
  if (!found) throw new Error(message);
  return found;
}

/** A new list in which `changed` stands where `record` stood. */
export function replaced<T>(records: readonly T[], record: T, changed: T): T[] {
  return records.map((candidate) => (candidate === record ? changed : candidate));
}
