// The PDF files of the tests read by a real reader: poppler's pdfinfo and pdftoppm.
import { spawnSync } from "node:child_process";
import { expect } from "vitest";

/** A poppler tool's output; it must end well and say nothing on its error stream (where it reports repairs). */
export function poppler(tool: string, args: string[]): Buffer {
  const run = spawnSync(tool, args, { maxBuffer: 16 << 20 });
  expect(run.error, tool).toBeUndefined();
  expect(run.stderr.toString(), `${tool} ${args.join(" ")}`).toBe("");
  expect(run.status).toBe(0);
  return run.stdout;
}

export type Pixel = number[];

/** The page rendered at 72 dots per inch: one pixel per point. */
export function renderedAt72(file: string) {
  const ppm = poppler("pdftoppm", ["-r", "72", "-singlefile", file]);
  const header = ppm.subarray(0, 20).toString("latin1").match(/^P6\n(\d+) (\d+)\n255\n/)!;
  const [width, height] = [Number(header[1]), Number(header[2])];
  const pixels = ppm.subarray(header[0].length);
  const at = (x: number, y: number): Pixel => [...pixels.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)];
  /** How many dark pixels (text) the rectangle of points [x0, x1) × [y0, y1) holds. */
  const ink = (x0: number, y0: number, x1: number, y1: number) => {
    let count = 0;
    for (let y = y0; y < y1; y += 1) for (let x = x0; x < x1; x += 1) if (Math.max(...at(x, y)) < 110) count += 1;
    return count;
  };
  return { width, height, at, ink };
}

/** A check that a pixel is within `tolerance` of the colour in each channel. */
export const near = (colour: readonly number[], tolerance: number) => (pixel: Pixel) =>
  pixel.every((value, index) => Math.abs(value - colour[index]) <= tolerance);
