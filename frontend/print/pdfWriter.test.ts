import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, test } from "vitest";
import { bandedJpeg, jpegDataUrl, type Rgb } from "./jpeg.testkit";
import { ImagePdfWriter } from "./pdfWriter";
import { near, poppler, renderedAt72 } from "./poppler.testkit";

const RED: Rgb = [200, 30, 40];
const BLUE: Rgb = [31, 111, 139];

const folder = mkdtempSync(join(tmpdir(), "tessaroune-pdf-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

async function bytesOf(blob: Blob): Promise<Buffer> {
  return Buffer.from(await blob.arrayBuffer());
}

/** The PDF as text, one character per byte, so that indexes are byte offsets. */
const latin1 = (bytes: Buffer) => bytes.toString("latin1");

const papers = [
  { paper: "A4" as const, width: 595, height: 842 },
  { paper: "A5" as const, width: 420, height: 595 },
];

describe.each(papers)("the $paper file", ({ paper, width, height }) => {
  const jpeg = bandedJpeg(2 * width, 2 * height, [RED, BLUE]);
  const written = async () => bytesOf(ImagePdfWriter(jpegDataUrl(jpeg), paper));

  test("is a blob of application/pdf", () => {
    expect(ImagePdfWriter(jpegDataUrl(jpeg), paper).type).toBe("application/pdf");
  });

  test("lays out its objects, table and trailer byte for byte", async () => {
    const bytes = await written();
    const text = latin1(bytes);
    const objectAt = (number: number) => text.indexOf(`\n${number} 0 obj\n`) + 1;
    const offsets = [1, 2, 3, 4, 5].map(objectAt);

    expect(text.startsWith("%PDF-1.4\n1 0 obj\n")).toBe(true);
    expect(offsets.slice(0, 4)).toEqual([9, 58, 115, 245]);
    expect(text.slice(0, 245)).toBe(
      "%PDF-1.4\n" +
        "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n" +
        "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n" +
        `3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${width} ${height}] ` +
        "/Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>\nendobj\n",
    );

    // The image: its dictionary, then the JPEG bytes untouched.
    const imageHead =
      `4 0 obj\n<< /Type /XObject /Subtype /Image /Width ${2 * width} /Height ${2 * height} ` +
      `/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${jpeg.length} >>\nstream\n`;
    expect(text.slice(245, 245 + imageHead.length)).toBe(imageHead);
    const imageStart = 245 + imageHead.length;
    expect(bytes.subarray(imageStart, imageStart + jpeg.length).equals(Buffer.from(jpeg))).toBe(true);
    expect(text.slice(imageStart + jpeg.length, offsets[4])).toBe("\nendstream\nendobj\n");

    const content = `q\n${width} 0 0 ${height} 0 0 cm\n/Im0 Do\nQ`;
    expect(content).toHaveLength(30);
    const xref = text.indexOf("xref\n", offsets[4]);
    expect(text.slice(offsets[4], xref)).toBe(`5 0 obj\n<< /Length 30 >>\nstream\n${content}\nendstream\nendobj\n`);

    const table = text.slice(xref).split("trailer\n")[0];
    const entries = table.slice("xref\n0 6\n".length).match(/[^\n]*\n/g) ?? [];
    expect(table.startsWith("xref\n0 6\n")).toBe(true);
    expect(entries.map((entry) => entry.length)).toEqual([20, 20, 20, 20, 20, 20]);
    expect(entries).toEqual([
      "0000000000 65535 f \n",
      ...offsets.map((offset) => `${String(offset).padStart(10, "0")} 00000 n \n`),
    ]);
    expect(text.slice(xref + table.length)).toBe(`trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF`);
    expect(bytes.at(-1)).toBe("F".charCodeAt(0));
  });

  test("is read by a PDF reader and rendered as the JPEG over the whole page", async () => {
    const file = join(folder, `${paper}.pdf`);
    writeFileSync(file, await written());
    const info = poppler("pdfinfo", [file]).toString();
    expect(info).toMatch(/^Pages:\s+1$/m);
    expect(info).toMatch(/^PDF version:\s+1\.4$/m);
    expect(info).toMatch(new RegExp(`^Page size:\\s+${width} x ${height} pts`, "m"));

    // At 72 dots per inch a pixel is a point: the top half red, the bottom half blue.
    poppler("pdftoppm", ["-r", "72", "-png", "-singlefile", file, join(folder, paper)]);
    const png = readFileSync(join(folder, `${paper}.png`));
    expect(png.subarray(1, 4).toString("latin1")).toBe("PNG");
    const [pngWidth, pngHeight] = [png.readUInt32BE(16), png.readUInt32BE(20)];
    expect([pngWidth, pngHeight]).toEqual([width, height]);

    const page = renderedAt72(file);
    const [across, down] = [page.width, page.height];
    for (const x of [0, across >> 1, across - 1]) {
      expect(page.at(x, 0), `top at ${x}`).toSatisfy(near(RED, 4));
      expect(page.at(x, (down >> 1) - 8), `above the middle at ${x}`).toSatisfy(near(RED, 4));
      expect(page.at(x, (down >> 1) + 8), `below the middle at ${x}`).toSatisfy(near(BLUE, 4));
      expect(page.at(x, down - 1), `bottom at ${x}`).toSatisfy(near(BLUE, 4));
    }
  });
});

test("a data URL without a comma gives an image of no bytes, still laid out in order", async () => {
  const text = latin1(await bytesOf(ImagePdfWriter("pas une url", "A5")));
  expect(text).toContain("/Length 0 >>\nstream\n\nendstream\nendobj\n5 0 obj\n");
  const xref = text.lastIndexOf("\nxref\n") + 1;
  expect(text.endsWith(`startxref\n${xref}\n%%EOF`)).toBe(true);
});

test("the A5 sample that the desktop test downloads is what the writer makes of its JPEG", async () => {
  const sample = readFileSync(join(import.meta.dirname, "../../tests/e2e/blank_prescription_a5.pdf"));
  const jpeg = bandedJpeg(840, 1190, [RED, BLUE]);
  expect((await bytesOf(ImagePdfWriter(jpegDataUrl(jpeg), "A5"))).equals(sample)).toBe(true);
});
