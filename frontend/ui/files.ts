/** The whole file as a Base64 data URL; a read error rejects with that error. */
export function readFileAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    // A read as a data URL has a text as its result, and an error set before
    // its error event.
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error!);
    reader.readAsDataURL(file);
  });
}

export interface DataUrlContent {
  /** The media type as written, parameters included; text/plain;charset=US-ASCII when none is written. */
  type: string;
  bytes: Uint8Array<ArrayBuffer>;
}

// Where the page has it, the engine's own decoder: several times faster on a
// document of some megabytes than atob and a loop.
const withNativeDecoder = Uint8Array as { fromBase64?: (text: string) => Uint8Array<ArrayBuffer> };

/** The bytes of a Base64 text, blanks allowed; throws when it is no Base64. */
export function base64Bytes(text: string): Uint8Array<ArrayBuffer> {
  if (withNativeDecoder.fromBase64) return withNativeDecoder.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

/** The value of an ASCII hexadecimal digit's byte, -1 for any other byte. */
function hexValue(byte: number): number {
  if (byte >= 0x30 && byte <= 0x39) return byte - 0x30;
  const lower = byte | 0x20;
  return lower >= 0x61 && lower <= 0x66 ? lower - 0x57 : -1;
}

/**
 * The bytes of a URL's text with its %XX escapes decoded; other characters
 * stand for their UTF-8 bytes, and a "%" that starts no escape stays as it is.
 */
function percentDecodedBytes(text: string): Uint8Array<ArrayBuffer> {
  const input = new TextEncoder().encode(text);
  const output = new Uint8Array(input.length);
  let length = 0;
  for (let index = 0; index < input.length; index += 1) {
    const high = input[index] === 0x25 && index + 2 < input.length ? hexValue(input[index + 1]) : -1;
    const low = high < 0 ? -1 : hexValue(input[index + 2]);
    if (low < 0) {
      output[length++] = input[index];
    } else {
      output[length++] = high * 16 + low;
      index += 2;
    }
  }
  return output.slice(0, length);
}

/**
 * What a data URL holds: its media type and its bytes, in the Base64 form that
 * `readFileAsDataUrl` writes or percent-encoded. Null when the text is no data
 * URL (no "data:" in front, no comma) or its Base64 cannot be read.
 */
export function dataUrlContent(url: string): DataUrlContent | null {
  const parts = dataUrlParts(url);
  if (!parts) return null;
  const { comma, paramsEnd, base64 } = parts;
  const body = url.slice(comma + 1);
  const written = url.slice("data:".length, paramsEnd).trim();
  const type = written === "" ? "text/plain;charset=US-ASCII" : written.startsWith(";") ? `text/plain${written}` : written;
  if (!base64) return { type, bytes: percentDecodedBytes(body) };
  try {
    // What readFileAsDataUrl writes has no escape: read it as it stands. A
    // byte that is not ASCII is no Base64 however it is decoded.
    const text = body.includes("%") ? new TextDecoder("latin1").decode(percentDecodedBytes(body)) : body;
    return { type, bytes: base64Bytes(text) };
  } catch {
    return null;
  }
}

/**
 * The data URL with the parameter `name` giving the document's file name,
 * percent-escaped (";" and "," included), after its other parameters: the
 * desktop window writes the document out under that name. Anything that is
 * no data URL comes back as it is.
 */
export function withFileName(url: string, fileName: string): string {
  const parts = dataUrlParts(url);
  if (!parts) return url;
  const end = parts.paramsEnd;
  return `${url.slice(0, end)};name=${encodeURIComponent(fileName)}${url.slice(end)}`;
}

/**
 * Where a data URL's header ends (its comma), where its media type and
 * parameters end (before ";base64", if it says so), and whether its body is
 * Base64; null for a text that is no data URL.
 */
function dataUrlParts(url: string): { comma: number; paramsEnd: number; base64: boolean } | null {
  if (!/^data:/i.test(url)) return null;
  const comma = url.indexOf(",");
  if (comma < 0) return null;
  const base64 = /;\s*base64\s*$/i.exec(url.slice(0, comma));
  return { comma, paramsEnd: base64 ? base64.index : comma, base64: base64 !== null };
}
