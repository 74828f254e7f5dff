// What the host holds of the saved text, and a save that carries only what
// changed against it. The host keeps the text it last stored, with the place
// of each chunk in it, under a number it answers (the base). A save then
// sends its plan: the pieces of the new text in order, each a chunk the host
// holds (by its number) or a new text (its length), and as payload the new
// texts only. Without a base (the first save, after a restore, a start, a
// failed save), or when the host refuses the plan (its base is another: it
// forgot its text), every piece is a new text: the whole text goes, in the
// same save. The plan's form is the host's (src/state/saved_text.h):
//
//   [base, chunk, length, chunk, length, ...]   length -1: the base's chunk
//
// The texts of records just read (the read rules may write a stored record
// anew: an age that follows the birth date) go to the host ahead of the next
// save, which the host holds without writing anything: the next save after
// the history is read is then no longer than the change it stores. They go a
// few parts at a time, and the page lets go of each chunk's text once the
// host holds it.
import { hostText, invokeHost } from "./bridge";
import { failureText } from "./saves";
import type { SaveText } from "./serialize";
import { Slices } from "./slices";

/** How the host's refusal of a plan begins: it does not hold the text the plan builds on. */
const PLAN_REFUSED = "Sauvegarde par morceaux refusée";

const HELD = -1;

/** How much text of chunks sent ahead goes in one call: its parts are garbage the collector reclaims between two. */
const AHEAD_LOT = 8 * 1024 * 1024;

/**
 * The arguments of save_app_state for the pieces at `indexes` (every piece by
 * default), against the base and the chunks the host holds: only the others'
 * texts are sent.
 */
async function saveArgs(
  text: SaveText,
  base: number,
  held: ReadonlySet<number>,
  indexes: readonly number[] = [...text.ids.keys()],
): Promise<{ plan: string; payload: string | readonly string[] }> {
  const isHeld = (id: number) => base !== 0 && id !== 0 && held.has(id);
  const payload = await text.texts(indexes.filter((i) => !isHeld(text.ids[i])));
  const plan = [base];
  let next = 0;
  for (const i of indexes) {
    const id = text.ids[i];
    plan.push(id, isHeld(id) ? HELD : payload[next++].length);
  }
  return { plan: JSON.stringify(plan), payload: hostText(payload) };
}

const isBase = (answer: unknown): answer is number => typeof answer === "number" && Number.isSafeInteger(answer) && answer > 0;

export class HostCopy {
  /** The host's number for the text it holds; 0 while the page does not know it to hold one. */
  private base = 0;
  /** The chunks of that text, and those the host holds ahead of the next save. */
  private held: ReadonlySet<number> = new Set();
  /** What goes to the host, one call after the other: saves and chunks sent ahead. */
  private turn: Promise<unknown> = Promise.resolve();
  private aheadDue = false;

  /** The host may hold another text now (a load, a restore): the next save carries the whole text. */
  forget(): void {
    this.base = 0;
    this.held = new Set();
  }

  /** Sends the text to the host: only what changed when it holds the last text saved. Completes once it is stored. */
  save(text: SaveText): Promise<void> {
    return this.inTurn(() => this.send(text));
  }

  /**
   * Sends the chunks of the text that `build` gives which the host does not
   * hold, for it to hold ahead of the next save, a lot at a time (a save may
   * go between two). Nothing is stored; what does not reach the host goes
   * with the next save.
   */
  holdAhead(build: () => Promise<SaveText>): void {
    if (this.base === 0 || this.aheadDue) return;
    this.aheadDue = true;
    void this.inTurn(async () => {
      this.aheadDue = false;
      if (this.base !== 0) this.holdLot(await build(), 0);
    });
  }

  /** Sends the next lot of chunks the host does not hold, from piece `from` on; then, in its turn, the lot after it. */
  private holdLot(text: SaveText, from: number): void {
    void this.inTurn(async () => {
      const { base, held } = this;
      if (base === 0) return;
      const lot: number[] = [];
      let length = 0;
      let next = from;
      const slices = new Slices();
      for (; next < text.ids.length && length < AHEAD_LOT; next++) {
        const id = text.ids[next];
        if (id === 0 || held.has(id)) continue;
        lot.push(next);
        length += text.text(next).length;
        if (slices.due()) await slices.next();
      }
      if (lot.length === 0) return;
      try {
        await invokeHost("hold_text_pieces", await saveArgs(text, base, new Set(), lot));
      } catch {
        return;
      }
      if (this.base !== base) return;
      this.held = new Set([...this.held, ...lot.map((i) => text.ids[i])]);
      text.letGo(lot);
      this.holdLot(text, next);
    });
  }

  private inTurn<T>(work: () => Promise<T>): Promise<T> {
    const done = this.turn.then(work);
    this.turn = done.catch(() => undefined);
    return done;
  }

  private async send(text: SaveText): Promise<void> {
    const { base, held } = this;
    // Until the host answers, what it holds is not known.
    this.forget();
    if (base !== 0) {
      try {
        return this.stored(await invokeHost("save_app_state", await saveArgs(text, base, held)), text);
      } catch (error) {
        if (!failureText(error).startsWith(PLAN_REFUSED)) throw error;
      }
    }
    this.stored(await invokeHost("save_app_state", await saveArgs(text, 0, held)), text);
  }

  private stored(answer: unknown, text: SaveText): void {
    if (!isBase(answer)) return;
    this.base = answer;
    this.held = new Set(text.ids.filter((id) => id !== 0));
    text.letGo();
  }
}
