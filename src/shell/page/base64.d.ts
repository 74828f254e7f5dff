// Base64 of a byte array, which the web view has and TypeScript's libraries
// do not describe yet.
interface Uint8ArrayConstructor {
  fromBase64(text: string): Uint8Array<ArrayBuffer>;
}

// The type parameter is the library's own, which a declaration merged with it must repeat.
// eslint-disable-next-line @typescript-eslint/no-unused-vars
interface Uint8Array<TArrayBuffer extends ArrayBufferLike = ArrayBufferLike> {
  toBase64(): string;
}
