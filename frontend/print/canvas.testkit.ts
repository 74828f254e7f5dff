// Test doubles of the drawing surface: a 2D context that records what is drawn
// with the state it was drawn in, and images whose size the test decides.
import { vi } from "vitest";

export type Drawn =
  | { op: "scale"; x: number; y: number }
  | { op: "fillRect" | "strokeRect"; x: number; y: number; width: number; height: number; style: string; lineWidth: number }
  | { op: "line"; from: [number, number]; to: [number, number]; style: string; lineWidth: number }
  | { op: "text"; text: string; x: number; y: number; font: string; align: string; baseline: string; style: string }
  | { op: "image"; source: string; x: number; y: number; width: number; height: number };

export class RecordingContext {
  readonly drawn: Drawn[] = [];
  fillStyle = "#000000";
  strokeStyle = "#000000";
  lineWidth = 1;
  font = "10px sans-serif";
  textAlign = "start";
  textBaseline = "alphabetic";
  private path: [number, number][] = [];

  scale(x: number, y: number) {
    this.drawn.push({ op: "scale", x, y });
  }
  fillRect(x: number, y: number, width: number, height: number) {
    this.drawn.push({ op: "fillRect", x, y, width, height, style: this.fillStyle, lineWidth: this.lineWidth });
  }
  strokeRect(x: number, y: number, width: number, height: number) {
    this.drawn.push({ op: "strokeRect", x, y, width, height, style: this.strokeStyle, lineWidth: this.lineWidth });
  }
  beginPath() {
    this.path = [];
  }
  moveTo(x: number, y: number) {
    this.path = [[x, y]];
  }
  lineTo(x: number, y: number) {
    this.path.push([x, y]);
  }
  stroke() {
    for (let index = 1; index < this.path.length; index += 1) {
      this.drawn.push({ op: "line", from: this.path[index - 1], to: this.path[index], style: this.strokeStyle, lineWidth: this.lineWidth });
    }
  }
  fillText(text: string, x: number, y: number) {
    this.drawn.push({ op: "text", text, x, y, font: this.font, align: this.textAlign, baseline: this.textBaseline, style: this.fillStyle });
  }
  drawImage(image: FakeImage, x: number, y: number, width: number, height: number) {
    this.drawn.push({ op: "image", source: image.src, x, y, width, height });
  }

  texts(): string[] {
    return this.drawn.flatMap((item) => (item.op === "text" ? [item.text] : []));
  }
}

/** Every canvas of the test draws into a fresh recorder; the list holds them in order. */
export function recordCanvases(): { contexts: RecordingContext[]; canvases: HTMLCanvasElement[] } {
  const contexts: RecordingContext[] = [];
  const canvases: HTMLCanvasElement[] = [];
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    const context = new RecordingContext();
    contexts.push(context);
    canvases.push(this);
    return context as unknown as CanvasRenderingContext2D;
  });
  return { contexts, canvases };
}

/** An image that loads the sizes registered for its URL and fails on any other. */
export class FakeImage {
  static readonly sizes = new Map<string, { width: number; height: number }>();
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  naturalWidth = 0;
  naturalHeight = 0;
  width = 0;
  height = 0;
  private source = "";

  get src() {
    return this.source;
  }
  set src(url: string) {
    this.source = url;
    const size = FakeImage.sizes.get(url);
    setTimeout(() => {
      if (!size) return this.onerror?.();
      this.naturalWidth = this.width = size.width;
      this.naturalHeight = this.height = size.height;
      this.onload?.();
    });
  }
}

/** Images load through `FakeImage` for the rest of the test; answers the URL of a `width` × `height` image. */
export function fakeImages(): (width: number, height: number) => string {
  FakeImage.sizes.clear();
  vi.stubGlobal("Image", FakeImage);
  return (width, height) => {
    const url = `data:image/png;base64,${width}x${height}`;
    FakeImage.sizes.set(url, { width, height });
    return url;
  };
}
