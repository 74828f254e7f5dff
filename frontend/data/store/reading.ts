// The first read of the held collections, a slice of records at a time, so
// that reading a large document's collection never stalls the page. A
// screen's load waits for the collections it lists (`readCollections`), or
// for the first records of a long one (`readFirst`); once the application
// shows, the collections the screens list are read ahead while no load waits
// (`readAhead`). An operation that needs a collection not read yet still
// reads the rest of it at once. Once nothing is left to read, the texts of
// what was read go to the host ahead of the next save.
//
// Only the host's held document is read so; in browser mode every read
// parses the local storage anew and is made whole by the operation itself.
import { readWithOf, type CollectionKey } from "./held";
import { nextTask, sliceDeadline } from "./slices";
import { heldDatabase, holdTextsAhead, isHostMode, isSaving } from "./store";

interface Request {
  readonly keys: readonly CollectionKey[];
  /** Served once this many records of each are read; every record when absent. */
  readonly count?: number;
  readonly done: () => void;
}

// Loads waiting, then what is read ahead. Of the loads, the one with the
// least left to read goes first (a screen's short lists and the first records
// of its long ones before the rest of the long ones), and of two alike the
// latest (the screen now shown, not the one just left). Reading ahead makes
// way for a save on its way, so that a change is stored as soon as it would be.
const requests: Request[] = [];
const ahead: CollectionKey[] = [];
let running = false;

const listOf = (key: CollectionKey) => heldDatabase().lists[key];
const isRead = (key: CollectionKey): boolean => listOf(key).complete;

function isServed(request: Request, key: CollectionKey): boolean {
  return isRead(key) || (request.count !== undefined && listOf(key).readCount >= request.count);
}

/** The records still to read before the request is served, those its collections are read with included. */
function leftFor(request: Request): number {
  let left = 0;
  for (const key of request.keys) {
    if (isServed(request, key)) continue;
    const readWith = readWithOf(key);
    if (readWith) left += listOf(readWith).size - listOf(readWith).readCount;
    const list = listOf(key);
    left += (request.count === undefined ? list.size : Math.min(request.count, list.size)) - list.readCount;
  }
  return left;
}

/** What to read next for a wanted collection: the one its records are read with first, or none once it is read. */
function nextFor(key: CollectionKey): CollectionKey | undefined {
  const readWith = readWithOf(key);
  if (readWith && !isRead(readWith)) return readWith;
  return isRead(key) ? undefined : key;
}

function nextKey(): CollectionKey | undefined {
  let first: Request | undefined;
  let least = Number.POSITIVE_INFINITY;
  for (const request of requests) {
    const left = leftFor(request);
    if (left > 0 && left <= least) [first, least] = [request, left];
  }
  const key = first?.keys.find((wanted) => !isServed(first, wanted));
  if (key) return nextFor(key);
  for (const wanted of ahead) {
    const next = nextFor(wanted);
    if (next) return next;
  }
  return undefined;
}

function answerRequests(): void {
  for (let i = requests.length - 1; i >= 0; i--) {
    const request = requests[i]!;
    if (request.keys.every((key) => isServed(request, key))) {
      requests.splice(i, 1);
      request.done();
    }
  }
}

/** How long reading ahead waits before it looks again whether the save on its way is answered. */
const SAVE_LOOK_MS = 20;

/** Reads one slice after another, a task each, until nothing waits to be read. */
async function run(): Promise<void> {
  running = true;
  try {
    for (let key = nextKey(); key; key = nextKey()) {
      if (requests.length === 0 && isSaving()) {
        await new Promise((resume) => setTimeout(resume, SAVE_LOOK_MS));
        continue;
      }
      heldDatabase().lists[key].readUntil(sliceDeadline());
      answerRequests();
      if (nextKey()) await nextTask();
    }
    ahead.length = 0;
    // Their texts, where a read wrote records anew, go to the host now rather than with the next save.
    holdTextsAhead();
  } finally {
    running = false;
    // A read that failed is made again by the operation, which then reports it.
    for (const request of requests.splice(0)) request.done();
  }
}

function start(): void {
  if (!running) void run();
}

function whenServed(keys: readonly CollectionKey[], count?: number): Promise<void> {
  if (!isHostMode()) return Promise.resolve();
  return new Promise((done) => {
    const request = { keys, count, done };
    if (keys.every((key) => isServed(request, key))) return done();
    requests.push(request);
    start();
  });
}

/** Completes once the collections are read; those not read yet are read a slice at a time meanwhile. */
export const readCollections = (keys: readonly CollectionKey[]): Promise<void> => whenServed(keys);

/** Completes once the collection's first `count` records are read (or all, when it holds fewer). */
export const readFirst = (key: CollectionKey, count: number): Promise<void> => whenServed([key], count);

/** Reads the collections a slice at a time whenever no load waits, so that a screen shown later finds them read. */
export function readAhead(keys: readonly CollectionKey[]): void {
  if (!isHostMode()) return;
  for (const key of keys) if (!ahead.includes(key)) ahead.push(key);
  start();
}
