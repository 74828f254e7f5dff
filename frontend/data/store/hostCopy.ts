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
// the history is read is then no longer than the change it stores.
import { hostText, invokeHost } from "./bridge";
import { failureText } from "./saves";
import type { SaveText } from "./serialize";

/** How the host's refusal of a plan begins: it does not hold the text the plan builds on. */
const PLAN_REFUSED = "Sauvegarde par morceaux refusée";

const HELD = -1;

/** The arguments of save_app_state for the text, against the base and the chunks the host holds. */
function saveArgs(text: SaveText, base: number, held: ReadonlySet<number>): { plan: string; payload: string | readonly string[] } {
  const plan = [base];
  const payload: string[] = [];
  for (const [i, id] of text.ids.entries()) {
    const piece = text.pieces[i];
    if (base !== 0 && id !== 0 && held.has(id)) plan.push(id, HELD);
    else {
      plan.push(id, piece.length);
      payload.push(piece);
    }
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
   * hold, for it to hold ahead of the next save. Nothing is stored; what does
   * not reach the host goes with the next save.
   */
  holdAhead(build: () => Promise<SaveText>): void {
    if (this.base === 0 || this.aheadDue) return;
    this.aheadDue = true;
    void this.inTurn(async () => {
      this.aheadDue = false;
      const { base, held } = this;
      if (base === 0) return;
      const text = await build();
      const ahead = { pieces: [] as string[], ids: [] as number[] };
      for (const [i, id] of text.ids.entries()) {
        if (id === 0 || held.has(id)) continue;
        ahead.pieces.push(text.pieces[i]);
        ahead.ids.push(id);
      }
      if (ahead.ids.length === 0) return;
      try {
        await invokeHost("hold_text_pieces", saveArgs(ahead, base, new Set()));
      } catch {
        return;
      }
      if (this.base === base) this.held = new Set([...this.held, ...ahead.ids]);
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
        return this.stored(await invokeHost("save_app_state", saveArgs(text, base, held)), text);
      } catch (error) {
        if (!failureText(error).startsWith(PLAN_REFUSED)) throw error;
      }
    }
    this.stored(await invokeHost("save_app_state", saveArgs(text, 0, held)), text);
  }

  private stored(answer: unknown, text: SaveText): void {
    if (!isBase(answer)) return;
    this.base = answer;
    this.held = new Set(text.ids.filter((id) => id !== 0));
  }
}
