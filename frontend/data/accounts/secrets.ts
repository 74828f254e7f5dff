// How passwords and secret answers are kept. A secret is compared as
// `normalizeIdentity` of the typed text (case, decomposable accents and outer
// blanks do not count) and stored as a salted PBKDF2-HMAC-SHA-256 key in one
// self-describing text:
//
//   pbkdf2-sha256$<iterations>$<salt, Base64>$<key, Base64>
//
// Accounts written by older versions hold the "h…" form instead, a 32-bit
// hash that only verifies; the account operations replace it by the current
// form as soon as the typed secret has been checked.
import { pbkdf2Async } from "@noble/hashes/pbkdf2.js";
import { sha256 } from "@noble/hashes/sha2.js";
import { normalizeIdentity } from "../document/rules";

const SCHEME = "pbkdf2-sha256";
export const PBKDF2_ITERATIONS = 600_000;
const SALT_BYTES = 16;
const KEY_BYTES = 32;
// Refuses stored texts that would make one check run for minutes.
const MAX_ITERATIONS = 10_000_000;

const LEGACY_PREFIX = "sobrevanti-cudrexy::";

/** The older accounts' form: "h" and the base-36 magnitude of a 31-multiplier hash. */
export function legacyHashSecret(text: string): string {
  const joined = LEGACY_PREFIX + normalizeIdentity(text);
  let h = 0;
  for (let i = 0; i < joined.length; i += 1) h = (Math.imul(h, 31) + joined.charCodeAt(i)) | 0;
  return `h${Math.abs(h).toString(36)}`;
}

function toBase64(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array | null {
  try {
    return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}

async function pbkdf2(secret: Uint8Array<ArrayBuffer>, salt: Uint8Array<ArrayBuffer>, iterations: number, length: number) {
  const subtle = globalThis.crypto?.subtle;
  // WebCrypto is there in secure contexts (the desktop window, localhost);
  // elsewhere the same derivation runs in JavaScript.
  if (!subtle) return pbkdf2Async(sha256, secret, salt, { c: iterations, dkLen: length });
  const key = await subtle.importKey("raw", secret, "PBKDF2", false, ["deriveBits"]);
  const bits = await subtle.deriveBits({ name: "PBKDF2", hash: "SHA-256", salt, iterations }, key, length * 8);
  return new Uint8Array(bits);
}

const secretBytes = (text: string) => new TextEncoder().encode(normalizeIdentity(text));

/** The stored form of a new secret, with a fresh random salt. */
export async function deriveSecret(text: string): Promise<string> {
  const salt = crypto.getRandomValues(new Uint8Array(SALT_BYTES));
  const key = await pbkdf2(secretBytes(text), salt, PBKDF2_ITERATIONS, KEY_BYTES);
  return [SCHEME, PBKDF2_ITERATIONS, toBase64(salt), toBase64(key)].join("$");
}

/** Equal bytes, compared without stopping at the first difference. */
export function constantTimeEqual(a: Uint8Array, b: Uint8Array): boolean {
  let difference = a.length ^ b.length;
  for (let i = 0; i < Math.max(a.length, b.length); i += 1) difference |= (a[i] ?? 0) ^ (b[i] ?? 0);
  return difference === 0;
}

type Derived = { iterations: number; salt: Uint8Array<ArrayBuffer>; key: Uint8Array<ArrayBuffer> };

function parseDerived(stored: string): Derived | null {
  const parts = stored.split("$");
  if (parts.length !== 4 || parts[0] !== SCHEME || !/^[1-9][0-9]*$/.test(parts[1])) return null;
  const iterations = Number(parts[1]);
  const salt = fromBase64(parts[2]);
  const key = fromBase64(parts[3]);
  if (iterations > MAX_ITERATIONS || !salt || salt.length === 0 || !key || key.length === 0) return null;
  return { iterations, salt: new Uint8Array(salt), key: new Uint8Array(key) };
}

/** Whether the typed text matches a stored secret of either form; a malformed one matches nothing. */
export async function verifySecret(text: string, stored: unknown): Promise<boolean> {
  if (typeof stored !== "string") return false;
  if (/^h[0-9a-z]+$/.test(stored)) {
    const encoder = new TextEncoder();
    return constantTimeEqual(encoder.encode(legacyHashSecret(text)), encoder.encode(stored));
  }
  const derived = parseDerived(stored);
  if (!derived) return false;
  const key = await pbkdf2(secretBytes(text), derived.salt, derived.iterations, derived.key.length);
  return constantTimeEqual(key, derived.key);
}

/** Whether a stored secret (already verified) should be derived again in the current form. */
export function needsRehash(stored: string): boolean {
  const derived = parseDerived(stored);
  return !derived || derived.iterations < PBKDF2_ITERATIONS || derived.salt.length < SALT_BYTES;
}
