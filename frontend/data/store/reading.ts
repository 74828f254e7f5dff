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
//
// The store's queue (`StoreState.reading`) holds the loads waiting, then what
// is read ahead. Of the loads, the one with the least left to read goes first
// (a screen's short lists and the first records of its long ones before the
// rest of the long ones), and of two alike the latest (the screen now shown,
// not the one just left). Reading ahead makes way for a save on its way, so
// that a change is stored as soon as it would be.
import type { CollectionKey } from "../document/model";
import { nameSourceOf } from "./held";
import { nextTask, sliceDeadline } from "./slices";
import type { ReadingQueue, ReadRequest } from "./state";
import { currentDatabase, holdTextsAhead, isHostMode, isSaving, storeState } from "./store";

const listOf = (key: CollectionKey) => currentDatabase().lists[key];
const isRead = (key: CollectionKey): boolean => listOf(key).complete;

function isServed(request: ReadRequest, key: CollectionKey): boolean {
  return isRead(key) || (request.count !== undefined && listOf(key).readCount >= request.count);
}

/** The records still to read before the request is served, those its collections' names come from included. */
function leftFor(request: ReadRequest): number {
  let left = 0;
  for (const key of request.keys) {
    if (isServed(request, key)) continue;
    const source = nameSourceOf(key);
    if (source) left += listOf(source).size - listOf(source).readCount;
    const list = listOf(key);
    left += (request.count === undefined ? list.size : Math.min(request.count, list.size)) - list.readCount;
  }
  return left;
}

/** What to read next for a wanted collection: the one that gives its names first, or none once it is read. */
function nextFor(key: CollectionKey): CollectionKey | undefined {
  const source = nameSourceOf(key);
  if (source && !isRead(source)) return source;
  return isRead(key) ? undefined : key;
}

function nextKey({ requests, ahead }: ReadingQueue): CollectionKey | undefined {
  let first: ReadRequest | undefined;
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

function answerRequests({ requests }: ReadingQueue): void {
  for (let i = requests.length - 1; i >= 0; i--) {
    const request = requests[i];
    if (request.keys.every((key) => isServed(request, key))) {
      requests.splice(i, 1);
      request.done();
    }
  }
}

/** How long reading ahead waits before it looks again whether the save on its way is answered. */
export const SAVE_LOOK_MS = 20;

/** Reads one slice after another, a task each, until nothing waits to be read. */
async function run(queue: ReadingQueue): Promise<void> {
  queue.running = true;
  try {
    for (let key = nextKey(queue); key; key = nextKey(queue)) {
      if (queue.requests.length === 0 && isSaving()) {
        await new Promise((resume) => setTimeout(resume, SAVE_LOOK_MS));
        continue;
      }
      currentDatabase().lists[key].readUntil(sliceDeadline());
      answerRequests(queue);
      if (nextKey(queue)) await nextTask();
    }
    queue.ahead.length = 0;
    // Their texts, where a read wrote records anew, go to the host now rather than with the next save.
    holdTextsAhead();
  } finally {
    queue.running = false;
    // A read that failed is made again by the operation, which then reports it.
    for (const request of queue.requests.splice(0)) request.done();
  }
}

function start(queue: ReadingQueue): void {
  if (!queue.running) void run(queue);
}

function whenServed(keys: readonly CollectionKey[], count?: number): Promise<void> {
  if (!isHostMode()) return Promise.resolve();
  const queue = storeState().reading;
  return new Promise((done) => {
    const request = { keys, count, done };
    if (keys.every((key) => isServed(request, key))) return done();
    queue.requests.push(request);
    start(queue);
  });
}

/** Completes once the collections are read; those not read yet are read a slice at a time meanwhile. */
export const readCollections = (keys: readonly CollectionKey[]): Promise<void> => whenServed(keys);

/** Completes once the collection's first `count` records are read (or all, when it holds fewer). */
export const readFirst = (key: CollectionKey, count: number): Promise<void> => whenServed([key], count);

/** Reads the collections a slice at a time whenever no load waits, so that a screen shown later finds them read. */
export function readAhead(keys: readonly CollectionKey[]): void {
  if (!isHostMode()) return;
  const queue = storeState().reading;
  for (const key of keys) if (!queue.ahead.includes(key)) queue.ahead.push(key);
  start(queue);
}
