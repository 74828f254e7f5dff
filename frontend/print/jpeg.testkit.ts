// A known JPEG for the tests: horizontal bands of flat colour, encoded by hand
// (baseline, one 8 × 8 block per component and MCU, every quantiser 1), so the
// tests know each pixel without an image library.

export type Rgb = readonly [number, number, number];

class BitWriter {
  private readonly bytes: number[] = [];
  private current = 0;
  private count = 0;

  put(value: number, length: number): void {
    for (let bit = length - 1; bit >= 0; bit -= 1) {
      this.current = (this.current << 1) | ((value >> bit) & 1);
      this.count += 1;
      if (this.count === 8) this.flushByte();
    }
  }

  private flushByte(): void {
    this.bytes.push(this.current);
    if (this.current === 0xff) this.bytes.push(0x00); // byte stuffing
    this.current = 0;
    this.count = 0;
  }

  finish(): number[] {
    if (this.count > 0) this.put(0xff, 8 - this.count); // pad with ones
    return this.bytes;
  }
}

const category = (value: number) => (value === 0 ? 0 : Math.floor(Math.log2(Math.abs(value))) + 1);

/** The DC coefficient of a flat block of one YCbCr component (8 × the level-shifted sample). */
function dcOf([r, g, b]: Rgb): [number, number, number] {
  const y = 0.299 * r + 0.587 * g + 0.114 * b;
  const cb = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
  const cr = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
  return [y, cb, cr].map((sample) => Math.round(8 * (sample - 128))) as [number, number, number];
}

const segment = (marker: number, body: number[]) => [0xff, marker, (body.length + 2) >> 8, (body.length + 2) & 0xff, ...body];

/**
 * A `width` × `height` JPEG whose rows of 8 × 8 blocks take, from the top, the
 * colours of `bands` in equal shares (the last band takes the remainder).
 */
export function bandedJpeg(width: number, height: number, bands: readonly Rgb[]): Uint8Array<ArrayBuffer> {
  const across = Math.ceil(width / 8);
  const down = Math.ceil(height / 8);
  const perBand = Math.floor(down / bands.length);
  const bandOf = (row: number) => Math.min(bands.length - 1, Math.floor(row / perBand));
  const coefficients = bands.map(dcOf);

  // The DC differences the scan will need; category 0 gets the one-bit code.
  const differences: number[] = [];
  const previous = [0, 0, 0];
  for (let row = 0; row < down; row += 1) {
    for (let component = 0; component < 3; component += 1) {
      differences.push(coefficients[bandOf(row)][component] - previous[component]);
      previous[component] = coefficients[bandOf(row)][component];
    }
  }
  const categories = [0, ...new Set(differences.map(category).filter((c) => c > 0))];
  // Codes 0, 10, 110, ...: lengths 1, 2, 3, ... (never the all-ones code).
  const dcCode = new Map(categories.map((c, index) => [c, { code: ((1 << index) - 1) << 1, length: index + 1 }]));
  const dcCounts = Array.from({ length: 16 }, (_, index) => (index < categories.length ? 1 : 0));

  const bits = new BitWriter();
  previous.fill(0);
  for (let row = 0; row < down; row += 1) {
    for (let column = 0; column < across; column += 1) {
      for (let component = 0; component < 3; component += 1) {
        const value = coefficients[bandOf(row)][component];
        const difference = value - previous[component];
        previous[component] = value;
        const size = category(difference);
        const { code, length } = dcCode.get(size)!;
        bits.put(code, length);
        if (size > 0) bits.put(difference > 0 ? difference : difference + (1 << size) - 1, size);
        bits.put(0, 1); // end of block: every AC coefficient is 0
      }
    }
  }

  const jfif = [0x4a, 0x46, 0x49, 0x46, 0x00, 1, 1, 0, 0, 1, 0, 1, 0, 0];
  const quantisers = [0x00, ...new Array<number>(64).fill(1)];
  const frame = [8, height >> 8, height & 0xff, width >> 8, width & 0xff, 3, ...[1, 2, 3].flatMap((id) => [id, 0x11, 0])];
  const huffman = [0x00, ...dcCounts, ...categories, 0x10, 1, ...new Array<number>(15).fill(0), 0x00];
  const scan = [3, ...[1, 2, 3].flatMap((id) => [id, 0x00]), 0, 63, 0];
  return new Uint8Array([
    0xff, 0xd8,
    ...segment(0xe0, jfif),
    ...segment(0xdb, quantisers),
    ...segment(0xc0, frame),
    ...segment(0xc4, huffman),
    ...segment(0xda, scan),
    ...bits.finish(),
    0xff, 0xd9,
  ]);
}

/** The bytes as a JPEG data URL, as the canvas would give them. */
export function jpegDataUrl(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return `data:image/jpeg;base64,${btoa(binary)}`;
}
