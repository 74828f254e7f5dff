// A stand-in for the desktop host's state commands, for the store's tests: it
// keeps the row's text and, as the host does, the text it last stored with
// the place of each chunk in it, and builds a planned save's text from its
// plan. A plain reading of the plan's form, written from the host's side:
//
//   [base, chunk, length, chunk, length, ...]   length -1: the base's chunk
//
// A plan that does not build on the text held is refused with the host's
// text, and nothing is stored. Chunks sent ahead (hold_text_pieces) are held
// beside the text until the next save.

const REFUSED = "Sauvegarde par morceaux refusée: ";

interface Held {
  readonly base: number;
  readonly text: string;
  readonly chunks: ReadonlyMap<number, readonly [start: number, end: number]>;
  /** The texts of chunks sent ahead of the next save. */
  readonly ahead: Map<number, string>;
}

/** One save_app_state as the host received it. */
export interface SaveCall {
  /** The plan's base; undefined for a save without a plan. */
  readonly base: number | undefined;
  /** The length of the payload: the new texts only. */
  readonly sent: number;
  outcome: "refused" | "failed" | "stored";
  /** The number of the text stored, answered to the page. */
  answered?: number;
}

export class PlanHost {
  /** The row's text. */
  row: string;
  readonly saves: SaveCall[] = [];
  /** The lengths of the payloads of chunks sent ahead and held. */
  readonly heldAhead: number[] = [];
  /** The next save's write fails with this text, once. */
  failNext: string | undefined;
  private held: Held | undefined;
  private lastBase = 0;

  constructor(row: string) {
    this.row = row;
  }

  /** Loses the text held, as a host started anew would. */
  forget(): void {
    this.held = undefined;
  }

  /** The host's answer to a command; a thrown text is its refusal. */
  handle(command: string, args: Record<string, unknown>, restored: () => string): unknown {
    if (command === "load_app_state") {
      this.forget();
      return this.row;
    }
    if (command === "manual_restore") {
      this.forget();
      this.row = restored();
      return this.row;
    }
    const payload = Array.isArray(args.payload) ? args.payload.join("") : String(args.payload);
    if (command === "hold_text_pieces") return this.holdAhead(JSON.parse(String(args.plan)) as number[], payload);
    if (command !== "save_app_state") return null;
    if (typeof args.plan !== "string") {
      this.forget();
      this.saves.push({ base: undefined, sent: payload.length, outcome: "stored" });
      this.write(payload);
      return null;
    }
    const numbers = JSON.parse(args.plan) as number[];
    const base = numbers[0];
    const call: SaveCall = { base, sent: payload.length, outcome: "refused" };
    this.saves.push(call);
    const from = base === 0 ? undefined : this.held;
    if (base !== 0 && base !== from?.base) throw `${REFUSED}la base n° ${base} n'est pas celle de l'hôte`;
    let text = "";
    let received = 0;
    const chunks = new Map<number, readonly [number, number]>();
    for (let i = 1; i < numbers.length; i += 2) {
      const [chunk, length] = [numbers[i], numbers[i + 1]];
      let piece: string;
      if (length === -1) {
        const range = from?.chunks.get(chunk);
        const ahead = from?.ahead.get(chunk);
        if (!range && ahead === undefined) throw `${REFUSED}le morceau n° ${chunk} est inconnu de l'hôte`;
        piece = range ? from!.text.slice(...range) : ahead!;
      } else {
        if (received + length > payload.length) throw `${REFUSED}les longueurs annoncées dépassent le texte reçu`;
        piece = payload.slice(received, received + length);
        received += length;
      }
      if (chunk !== 0) {
        if (chunks.has(chunk)) throw `${REFUSED}le morceau n° ${chunk} est nommé deux fois`;
        chunks.set(chunk, [text.length, text.length + piece.length]);
      }
      text += piece;
    }
    if (received !== payload.length) throw `${REFUSED}le texte reçu dépasse les longueurs annoncées`;
    this.held = undefined;
    call.outcome = "failed";
    this.write(text);
    call.outcome = "stored";
    this.held = { base: ++this.lastBase, text, chunks, ahead: new Map() };
    call.answered = this.held.base;
    return this.held.base;
  }

  private holdAhead(numbers: number[], payload: string): null {
    const held = this.held;
    if (!held || numbers[0] !== held.base) throw `${REFUSED}la base n° ${numbers[0]} n'est pas celle de l'hôte`;
    const texts = new Map<number, string>();
    let received = 0;
    for (let i = 1; i < numbers.length; i += 2) {
      const [chunk, length] = [numbers[i], numbers[i + 1]];
      if (chunk === 0 || length < 0) throw `${REFUSED}seuls des morceaux nouveaux sont tenus d'avance`;
      if (held.chunks.has(chunk) || held.ahead.has(chunk) || texts.has(chunk)) throw `${REFUSED}le morceau n° ${chunk} est nommé deux fois`;
      if (received + length > payload.length) throw `${REFUSED}les longueurs annoncées dépassent le texte reçu`;
      texts.set(chunk, payload.slice(received, received + length));
      received += length;
    }
    if (received !== payload.length) throw `${REFUSED}le texte reçu dépasse les longueurs annoncées`;
    for (const [chunk, text] of texts) held.ahead.set(chunk, text);
    this.heldAhead.push(payload.length);
    return null;
  }

  private write(text: string): void {
    const failure = this.failNext;
    this.failNext = undefined;
    if (failure !== undefined) throw failure;
    this.row = text;
  }
}
