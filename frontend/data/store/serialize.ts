// The saved text of the held state, byte for byte JSON.stringify of
// { db, users, session }, built so that a save after a change pays for what
// changed, not for a stringify of the whole document. It is made of pieces
// (the texts of runs of records, the keys around them) that are never joined
// for a save: the shell sends them in parts as they are, or only those the
// host does not hold (`hostCopy.ts`).
//
// Each collection's text is kept as chunks: runs of consecutive records with
// their JSON texts joined, each with a number of its own. Records never
// change (a change is a new record), so a run of records found again, in the
// same order, in the next version of the collection keeps its chunk; only new
// records, and the rest of a run that lost or changed one, are written again
// as new chunks. A collection that did not change at all keeps every chunk.
// A chunk's text is let go once the host holds it: the page does not keep a
// second copy of the document's text beside the host's. The same records
// give the same text again, should a save need it anew (frozen records; a
// save the host refused). The work runs in slices.
import { sameJson } from "../document/values";
import { COLLECTION_KEYS, type CollectionKey } from "../document/model";
import { type HeldDatabase, type HeldList, type StoredRead } from "./held";
import { nextTask, Slices } from "./slices";

const CHUNK_RECORDS = 512;

interface Chunk {
  /** Page-wide, never given twice: the host holds chunks by it. */
  readonly id: number;
  readonly records: readonly unknown[];
  /** The records' JSON texts joined by ","; undefined once the host holds it. */
  text: string | undefined;
}

// Page-wide, so that no two chunks the host may hold share a number, whatever
// the store has forgotten since (a test's reset).
let lastId = 0;
const chunkOf = (records: readonly unknown[], text: string): Chunk => ({ id: ++lastId, records, text });

/** One text for a run of records, the brackets cut off: no text per record to join. */
const runText = (run: readonly unknown[]): string => JSON.stringify(run).slice(1, -1);

/** The chunk's text, written again from its records when it was let go. */
const textOf = (chunk: Chunk): string => (chunk.text ??= runText(chunk.records));

interface Built {
  readonly list: HeldList | undefined;
  /** Built from its stored records, before the list was read. */
  readonly unread: boolean;
  readonly chunks: readonly Chunk[];
  /** Each chunk by its first record. */
  readonly byFirst: ReadonlyMap<unknown, Chunk>;
}

const builtOf = (list: HeldList | undefined, unread: boolean, chunks: readonly Chunk[]): Built => ({
  list,
  unread,
  chunks,
  byFirst: new Map(chunks.map((chunk) => [chunk.records[0], chunk])),
});

/** What the saves' texts keep from one save to the next: the store holds one (`newSavedTexts`). */
export interface SavedTexts {
  /** The chunks of the version of each collection whose text was built last. */
  readonly lastBuilt: Map<CollectionKey, Built>;
  /** Each collection's builds, one version after the other, so that each finds the chunks of the one before. */
  readonly turns: Map<CollectionKey, Promise<unknown>>;
  /**
   * A collection's text being written (for the save, or ahead of it), so that it is written once; a
   * list read since its text was written as stored has its text written again.
   */
  readonly building: WeakMap<HeldList, { unread: boolean; chunks: Promise<readonly Chunk[]> }>;
}

export const newSavedTexts = (): SavedTexts => ({ lastBuilt: new Map(), turns: new Map(), building: new WeakMap() });

function inTurn<T>(texts: SavedTexts, key: CollectionKey, work: () => Promise<T>): Promise<T> {
  const done = (texts.turns.get(key) ?? Promise.resolve()).then(work);
  texts.turns.set(key, done.catch(() => undefined));
  return done;
}

/**
 * A list just read from its stored records. Chunks built from stored records serve no list once it is
 * read (its records are new ones). Where the records read give the text stored, the chunk is carried
 * over to them with its number (the host may hold it); the others go, and with them the last hold on the
 * stored records. This, and the text of the records read, is written in the tasks that follow, so that
 * the next save (a visit's, after the history was read) finds it.
 */
export function listRead(texts: SavedTexts, key: CollectionKey, list: HeldList, stored: StoredRead): void {
  void inTurn(texts, key, async () => {
    await nextTask();
    const before = texts.lastBuilt.get(key);
    if (before?.unread) texts.lastBuilt.set(key, await carriedOver(before, stored));
  });
  void chunksOf(texts, key, list);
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
  const slices = new Slices();
  for (let start = 0; start < records.length; start += CHUNK_RECORDS) {
    const run = records.slice(start, start + CHUNK_RECORDS);
    into.push(chunkOf(run, runText(run)));
    if (slices.due()) await slices.next();
  }
}

/**
 * The chunks of the stored records whose records read give the same text, now over the records read:
 * the records compared as JSON values, since the chunk's text may have been let go.
 */
async function carriedOver(before: Built, { raw, read }: StoredRead): Promise<Built> {
  const carried: Chunk[] = [];
  const slices = new Slices();
  for (let i = 0; i < raw.length; ) {
    const kept = before.byFirst.get(raw[i]);
    if (!kept || !startsWith(raw, i, kept)) {
      i++;
      continue;
    }
    const run = read.slice(i, i + kept.records.length);
    if (run.every((record, j) => sameJson(record, kept.records[j]))) carried.push({ id: kept.id, records: run, text: kept.text });
    i += run.length;
    if (slices.due()) await slices.next();
  }
  return builtOf(undefined, false, carried);
}

/** Small neighbouring chunks (records added one save at a time) joined into one. */
function merged(chunks: readonly Chunk[]): Chunk[] {
  const out: Chunk[] = [];
  for (const chunk of chunks) {
    const previous = out.at(-1);
    if (previous && previous.records.length + chunk.records.length <= CHUNK_RECORDS / 4) {
      out[out.length - 1] = chunkOf([...previous.records, ...chunk.records], `${textOf(previous)},${textOf(chunk)}`);
    } else out.push(chunk);
  }
  return out;
}

function chunksOf(texts: SavedTexts, key: CollectionKey, list: HeldList): Promise<readonly Chunk[]> {
  const unread = list.unread !== undefined;
  let pending = texts.building.get(list);
  if (pending?.unread !== unread) {
    pending = { unread, chunks: inTurn(texts, key, () => buildChunks(texts, key, list)) };
    texts.building.set(list, pending);
  }
  return pending.chunks;
}

async function buildChunks(texts: SavedTexts, key: CollectionKey, list: HeldList): Promise<readonly Chunk[]> {
  // A list nobody has read is sent as it was stored: it is not read for a save.
  const unread = list.unread;
  const before = texts.lastBuilt.get(key);
  if (before?.list === list && before.unread === (unread !== undefined)) return before.chunks;
  const records = unread ?? list.records();
  const chunks: Chunk[] = [];
  let fresh: unknown[] = [];
  const slices = new Slices();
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
    if ((++steps & 63) === 0 && slices.due()) await slices.next();
  }
  await writeChunks(fresh, chunks);
  const built = builtOf(list, unread !== undefined, merged(chunks));
  texts.lastBuilt.set(key, built);
  return built.chunks;
}

/**
 * The saved text as its pieces in order, each with the number of its chunk,
 * or 0 for a piece that is no chunk (keys, brackets, commas). A number is
 * never given to two pieces of one text.
 */
export class SaveText {
  readonly ids: readonly number[];

  constructor(private readonly pieces: readonly (string | Chunk)[]) {
    this.ids = pieces.map((piece) => (typeof piece === "string" ? 0 : piece.id));
  }

  /** The text of piece `index`. */
  text(index: number): string {
    const piece = this.pieces[index];
    return typeof piece === "string" ? piece : textOf(piece);
  }

  /** The texts of the pieces at `indexes`, in slices (a text let go is written again). */
  async texts(indexes: Iterable<number>): Promise<string[]> {
    const texts: string[] = [];
    const slices = new Slices();
    for (const index of indexes) {
      texts.push(this.text(index));
      if (slices.due()) await slices.next();
    }
    return texts;
  }

  /** Lets go of the texts of the chunks at `indexes` (every chunk by default): the host holds them. */
  letGo(indexes: Iterable<number> = this.ids.keys()): void {
    for (const index of indexes) {
      const piece = this.pieces[index];
      if (typeof piece !== "string") piece.text = undefined;
    }
  }
}

// The texts of values held whole (the settings, a key this version does not
// know): frozen, so a value keeps its text, and its chunk, while it is held.
const valueChunks = new WeakMap<object, Chunk>();

function valueChunk(value: object): Chunk {
  let chunk = valueChunks.get(value);
  if (!chunk) valueChunks.set(value, (chunk = chunkOf([value], JSON.stringify(value))));
  return chunk;
}

class SaveTextBuilder {
  readonly pieces: (string | Chunk)[] = [];
  private readonly named = new Set<number>();

  glue(text: string): void {
    const last = this.pieces.length - 1;
    if (typeof this.pieces[last] === "string") this.pieces[last] += text;
    else this.pieces.push(text);
  }

  chunk(chunk: Chunk): void {
    // The same records twice in a list: the second time as a text of its own.
    if (this.named.has(chunk.id)) return this.glue(textOf(chunk));
    this.named.add(chunk.id);
    this.pieces.push(chunk);
  }

  value(value: unknown): void {
    if (typeof value === "object" && value !== null) this.chunk(valueChunk(value));
    else this.glue(JSON.stringify(value));
  }
}

/** The compact JSON text of the state as its pieces in order, built in slices. */
export async function saveText(texts: SavedTexts, held: HeldDatabase, users: unknown, session: unknown): Promise<SaveText> {
  const text = new SaveTextBuilder();
  text.glue(`{"db":{"settings":`);
  text.value(held.settings);
  for (const key of COLLECTION_KEYS) {
    const chunks = await chunksOf(texts, key, held.lists[key]);
    text.glue(`,"${key}":[`);
    for (const [i, chunk] of chunks.entries()) {
      if (i > 0) text.glue(",");
      text.chunk(chunk);
    }
    text.glue("]");
  }
  for (const [key, value] of held.extras) {
    text.glue(`,${JSON.stringify(key)}:`);
    text.value(value);
  }
  text.glue(`},"users":${JSON.stringify(users)},"session":${JSON.stringify(session)}}`);
  return new SaveText(text.pieces);
}
