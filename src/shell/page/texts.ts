// What the page library does to the texts it hands the host: each made well
// formed, and a long one cut into parts, read from the list of its pieces.

/** A lone surrogate half becomes U+FFFD: it would cut the text in the host's UTF-8. */
export const wellFormed = (text: string): string => (text.isWellFormed() ? text : text.toWellFormed());

/** A text given as the list of its pieces, in order. */
export const isPieces = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((piece) => typeof piece === "string");

/** A text read where it is asked, from one text or the list of its pieces, never joined. */
export interface PiecedText {
  readonly length: number;
  /** The UTF-16 code unit at `offset`, which is below `length`. */
  code(offset: number): number;
  /** The code units from `start` to `end`, as `String.prototype.slice` within the length. */
  slice(start: number, end: number): string;
}

export function piecesOf(value: string | readonly string[]): PiecedText {
  const pieces = typeof value === "string" ? [value] : value;
  const ends: number[] = [];
  let length = 0;
  for (const piece of pieces) ends.push((length += piece.length));
  // The first piece that holds the character at `offset` (empty pieces hold none).
  const at = (offset: number): number => {
    let low = 0;
    let high = pieces.length - 1;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (ends[middle] > offset) high = middle;
      else low = middle + 1;
    }
    return low;
  };
  const code = (offset: number): number => {
    const i = at(offset);
    return pieces[i].charCodeAt(offset - ends[i] + pieces[i].length);
  };
  const slice = (start: number, end: number): string => {
    let text = "";
    for (let i = at(start); i < pieces.length && ends[i] - pieces[i].length < end; i++) {
      const first = ends[i] - pieces[i].length;
      text += pieces[i].slice(Math.max(start - first, 0), Math.min(end - first, pieces[i].length));
    }
    return text;
  };
  return { length, code, slice };
}

const isHighSurrogate = (code: number): boolean => code >= 0xd800 && code <= 0xdbff;
const isLowSurrogate = (code: number): boolean => code >= 0xdc00 && code <= 0xdfff;

/**
 * Where each part of `text` starts, then its end: parts of at most
 * `partLength` code units (2 or more), a surrogate pair never cut between two.
 */
export function partStarts(text: PiecedText, partLength: number): number[] {
  const starts = [0];
  for (let start = 0; start < text.length; ) {
    let end = Math.min(start + partLength, text.length);
    if (end < text.length && isHighSurrogate(text.code(end - 1)) && isLowSurrogate(text.code(end))) end -= 1;
    starts.push(end);
    start = end;
  }
  return starts;
}
