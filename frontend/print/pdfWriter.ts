import { base64Bytes } from "../ui/files";
import { paperFormats, PIXELS_PER_POINT, type PaperName } from "./paper";

/** The JPEG bytes of a data URL: the Base64 text after its first comma (none: no bytes). */
function jpegBytes(dataUrl: string): Uint8Array {
  const comma = dataUrl.indexOf(",");
  return base64Bytes(comma < 0 ? "" : dataUrl.slice(comma + 1));
}

/** Byte pieces in order, with the running count that gives every offset. */
class PdfPieces {
  private readonly pieces: Uint8Array[] = [];
  private readonly encoder = new TextEncoder();
  length = 0;

  add(piece: string | Uint8Array): void {
    const bytes = typeof piece === "string" ? this.encoder.encode(piece) : piece;
    this.pieces.push(bytes);
    this.length += bytes.length;
  }

  join(): Uint8Array<ArrayBuffer> {
    const out = new Uint8Array(this.length);
    let at = 0;
    for (const piece of this.pieces) {
      out.set(piece, at);
      at += piece.length;
    }
    return out;
  }
}

/**
 * A one-page PDF 1.4 file whose page is the JPEG stretched over the whole
 * paper. The layout is fixed byte for byte (objects 1 to 4 start at 9, 58, 115
 * and 245); offsets come from the running count, so nothing is measured twice.
 */
export function ImagePdfWriter(jpegDataUrl: string, paper: PaperName): Blob {
  const jpeg = jpegBytes(jpegDataUrl);
  const { width, height } = paperFormats[paper];
  const content = ["q", `${width} 0 0 ${height} 0 0 cm`, "/Im0 Do", "Q"].join("\n");

  const out = new PdfPieces();
  const offsets: number[] = [];
  const object = (number: number, ...body: (string | Uint8Array)[]) => {
    offsets.push(out.length);
    out.add(`${number} 0 obj\n`);
    for (const piece of body) out.add(piece);
    out.add("endobj\n");
  };

  out.add("%PDF-1.4\n");
  object(1, "<< /Type /Catalog /Pages 2 0 R >>\n");
  object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\n");
  object(
    3,
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${width} ${height}] ` +
      "/Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>\n",
  );
  object(
    4,
    `<< /Type /XObject /Subtype /Image /Width ${width * PIXELS_PER_POINT} /Height ${height * PIXELS_PER_POINT} ` +
      `/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${jpeg.length} >>\n`,
    "stream\n",
    jpeg,
    "\nendstream\n",
  );
  object(5, `<< /Length ${content.length} >>\n`, "stream\n", content, "\nendstream\n");

  const xref = out.length;
  out.add("xref\n0 6\n0000000000 65535 f \n");
  for (const offset of offsets) out.add(`${String(offset).padStart(10, "0")} 00000 n \n`);
  out.add(`trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF`);

  return new Blob([out.join()], { type: "application/pdf" });
}
