// The saved text of the held state, byte for byte JSON.stringify of
// { db, users, session }, built so that a save after a change pays for what
// changed, not for a stringify of the whole document. It is made of pieces
// (the texts of runs of records, the keys around them) that are never joined
// for a save: the shell sends them in parts as they are.
//
// Each collection's text is kept as chunks: runs of consecutive records with
// their JSON texts joined. Records never change (a change is a new record),
// so a run of records found again, in the same order, in the next version of
// the collection keeps its text; only new records, and the rest of a run that
// lost or changed one, are written again. A collection that did not change at
// all keeps every chunk. The work runs in slices.
import { COLLECTION_KEYS, type CollectionKey, type HeldDatabase, type HeldList } from "./held";
import { nextTask, now, sliceDeadline } from "./slices";

const CHUNK_RECORDS = 512;

interface Chunk {
  readonly records: readonly unknown[];
  /** The records' JSON texts joined by ",". */
  readonly text: string;
}

interface Built {
  readonly list: HeldList;
  /** Built from its stored records, before the list was read. */
  readonly unread: boolean;
  readonly chunks: readonly Chunk[];
  /** Each chunk by its first record. */
  readonly byFirst: ReadonlyMap<unknown, Chunk>;
}

/** What the saves' texts keep from one save to the next: the store holds one (`newSavedTexts`). */
export interface SavedTexts {
  /** The chunks of the version of each collection whose text was built last. */
  readonly lastBuilt: Map<CollectionKey, Built>;
  /**
   * A collection's text being written (for the save, or ahead of it), so that it is written once; a
   * list read since its text was written as stored has its text written again.
   */
  readonly building: WeakMap<HeldList, { unread: boolean; chunks: Promise<readonly Chunk[]> }>;
}

export const newSavedTexts = (): SavedTexts => ({ lastBuilt: new Map(), building: new WeakMap() });

/**
 * A list just read from its stored records. Chunks built from stored records serve no list once it is
 * read (its records are new ones): they go at once, and with them the last hold on the stored records.
 * The text of the records read is written in the tasks that follow, so that the next save (a visit's,
 * after the history was read) finds it.
 */
export function listRead(texts: SavedTexts, key: CollectionKey, list: HeldList): void {
  if (texts.lastBuilt.get(key)?.unread) texts.lastBuilt.delete(key);
  void nextTask().then(() => chunksOf(texts, key, list));
}

/** True when the run of records at `start` is the chunk's, in order. */
function startsWith(records: readonly unknown[], start: number, chunk: Chunk): boolean {
  const run = chunk.records;
  if (start + run.length > records.length) return false;
  for (let i = 0; i < run.length; i++) if (records[start + i] !== run[i]) return false;
  return true;
}

/** Writes the records' texts into new chunks, a slice at a time. */
async function writeChunks(records: readonly unknown[], into: Chunk[]): Promise<void> {
  let deadline = sliceDeadline();
  for (let start = 0; start < records.length; start += CHUNK_RECORDS) {
    const run = records.slice(start, start + CHUNK_RECORDS);
    // One text for the run, the brackets cut off: no text per record to join.
    into.push({ records: run, text: JSON.stringify(run).slice(1, -1) });
    if (now() >= deadline) {
      await nextTask();
      deadline = sliceDeadline();
    }
  }
}

/** Small neighbouring chunks (records added one save at a time) joined into one. */
function merged(chunks: readonly Chunk[]): Chunk[] {
  const out: Chunk[] = [];
  for (const chunk of chunks) {
    const previous = out.at(-1);
    if (previous && previous.records.length + chunk.records.length <= CHUNK_RECORDS / 4) {
      out[out.length - 1] = { records: [...previous.records, ...chunk.records], text: `${previous.text},${chunk.text}` };
    } else out.push(chunk);
  }
  return out;
}

function chunksOf(texts: SavedTexts, key: CollectionKey, list: HeldList): Promise<readonly Chunk[]> {
  const unread = list.unread !== undefined;
  const before = texts.lastBuilt.get(key);
  if (before?.list === list && before.unread === unread) return Promise.resolve(before.chunks);
  let pending = texts.building.get(list);
  if (pending?.unread !== unread) {
    pending = { unread, chunks: buildChunks(texts, key, list, before) };
    texts.building.set(list, pending);
  }
  return pending.chunks;
}

async function buildChunks(texts: SavedTexts, key: CollectionKey, list: HeldList, before: Built | undefined): Promise<readonly Chunk[]> {
  // A list nobody has read is sent as it was stored: it is not read for a save.
  const unread = list.unread;
  const records = unread ?? list.records();
  const chunks: Chunk[] = [];
  let fresh: unknown[] = [];
  let deadline = sliceDeadline();
  let steps = 0;
  for (let i = 0; i < records.length; ) {
    const kept = before?.byFirst.get(records[i]);
    if (kept && startsWith(records, i, kept)) {
      await writeChunks(fresh, chunks);
      fresh = [];
      chunks.push(kept);
      i += kept.records.length;
    } else fresh.push(records[i++]);
    // The clock is read every 64 steps: reading it at each cost more than the walk.
    if ((++steps & 63) === 0 && now() >= deadline) {
      await nextTask();
      deadline = sliceDeadline();
    }
  }
  await writeChunks(fresh, chunks);
  const built = merged(chunks);
  texts.lastBuilt.set(key, { list, unread: unread !== undefined, chunks: built, byFirst: new Map(built.map((chunk) => [chunk.records[0], chunk])) });
  return built;
}

/** The compact JSON text of the state as its pieces in order, built in slices. */
export async function statePieces(texts: SavedTexts, held: HeldDatabase, users: unknown, session: unknown): Promise<string[]> {
  const pieces = [`{"db":{"settings":${JSON.stringify(held.settings)}`];
  for (const key of COLLECTION_KEYS) {
    const chunks = await chunksOf(texts, key, held.lists[key]);
    pieces.push(`,"${key}":[`);
    for (const [i, chunk] of chunks.entries()) {
      if (i > 0) pieces.push(",");
      pieces.push(chunk.text);
    }
    pieces.push("]");
  }
  let tail = "";
  for (const [key, value] of held.extras) tail += `,${JSON.stringify(key)}:${JSON.stringify(value)}`;
  pieces.push(`${tail}},"users":${JSON.stringify(users)},"session":${JSON.stringify(session)}}`);
  return pieces;
}
