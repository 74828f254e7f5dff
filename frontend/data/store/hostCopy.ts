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
import { hostText, invokeHost } from "./bridge";
import { failureText } from "./saves";
import type { SaveText } from "./serialize";

/** How the host's refusal of a plan begins: it does not hold the text the plan builds on. */
export const PLAN_REFUSED = "Sauvegarde par morceaux refusée";

const HELD = -1;

/** The arguments of save_app_state for the text, against the base and the chunks the host holds. */
export function saveArgs(text: SaveText, base: number, held: ReadonlySet<number>): { plan: string; payload: string | readonly string[] } {
  const plan = [base];
  const payload: string[] = [];
  for (const [i, id] of text.ids.entries()) {
    const piece = text.pieces[i]!;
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
  /** The chunks of that text. */
  private held: ReadonlySet<number> = new Set();

  /** The host may hold another text now (a load, a restore): the next save carries the whole text. */
  forget(): void {
    this.base = 0;
    this.held = new Set();
  }

  /** Sends the text to the host: only what changed when it holds the last text saved. Completes once it is stored. */
  async save(text: SaveText): Promise<void> {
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
