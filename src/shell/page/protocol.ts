// The messages of the bridge: the page library's calls to the relay over
// their private port, the relay's to the host's message handler, and the
// answers back. The host reads them in src/shell/gtk/bridge.cpp.
/** The window message with which the relay hands the page library its port. */
export const PORT_TAG = "__tessaroune_bridge_port__";

/** The UTF-16 length of each text argument, which the host checks. */
export type Lengths = Record<string, number>;

/** What one part of a long text says of its transfer. */
export interface PartHeader {
  transfer: number;
  index: number;
  count: number;
  /** The argument that the parts make up. */
  key: string;
  /** Of the whole text. */
  length: number;
  /** Of this part. */
  partLength: number;
}

/** A call as the page library hands it to the relay. */
export interface RelayCall {
  id: number;
  command: string;
  args: unknown;
  lengths?: Lengths;
  part?: PartHeader;
  text?: string;
}

/** A call as the relay posts it to the host: a part's text as base64 of its Latin-1 or UTF-8 bytes. */
export interface HostCall {
  command: string;
  args: unknown;
  lengths?: Lengths;
  part?: PartHeader;
  latin1?: boolean;
  data?: string;
}

/** The relay's request for one part of a long answer. */
export interface HostFetch {
  fetch: { transfer: number; index: number };
}

export type HostMessage = HostCall | HostFetch;

/**
 * The host's answer to a call: its value, its error text, or the
 * description of a long text that the relay then asks for part by part.
 */
export type HostEnvelope =
  | { ok: true; value: unknown; transfer?: undefined }
  | { ok: true; transfer: number; count: number; length: number }
  | { ok: false; error: unknown; transfer?: undefined };

/** What the host's handler answers: an envelope, or a part of a long answer as base64. */
export type HostAnswer = HostEnvelope | string | null | undefined;

/** What the relay answers the page library. */
export type RelayReply =
  /** A part has gone to the host: the next may follow. */
  | { sent: true }
  | { sent?: undefined; id: number; part?: undefined; envelope: HostAnswer }
  /** Part `part` of a long answer, base64 of its UTF-8 bytes. */
  | { sent?: undefined; id: number; part: number; data: string };

/** What an error says: its message when it has one, else the error itself. */
export const messageOf = (error: unknown): unknown =>
  (typeof error === "object" && error !== null && "message" in error && error.message) || error;
