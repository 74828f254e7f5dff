import { afterEach, expect, test, vi } from "vitest";
import { BlankPrescriptionPdf, type BlankPrescriptionRequest } from "./blankPrescription";
import { recordCanvases } from "./canvas.testkit";
import { bandedJpeg, jpegDataUrl } from "./jpeg.testkit";
import { ImagePdfWriter } from "./pdfWriter";

afterEach(() => {
  vi.unstubAllGlobals();
});

const request: BlankPrescriptionRequest = {
  filename: "ordonnance_vide_Nomeny Luc_2026-03-01.pdf",
  paper: "A5",
  clinic: {
    cabinetNom: "CLINIQUE BRENOVA+",
    responsable: "Dr. Quenvaro",
    telephone: "034 00 000 00",
    adresse: "Antananarivo, Madagascar",
    email: "",
    nif: "",
    stat: "",
    autorisationNumero: "",
    autorisationDate: "",
    specialites: "Médecine générale",
    logo: "",
  },
  patient: { nom: "Nomeny Luc", age: 34, sexe: "F", adresse: "Ambohijatovo" },
};

const jpeg = jpegDataUrl(bandedJpeg(840, 1190, [[255, 255, 255]]));

/** The picker's chosen file: what was written to it. */
function pickerKeeping() {
  const written: Blob[] = [];
  const picker = vi.fn(async () => ({
    createWritable: async () => ({
      write: async (data: Blob) => void written.push(data),
      close: async () => undefined,
      abort: async () => undefined,
    }),
  }));
  vi.stubGlobal("showSaveFilePicker", picker);
  return { picker, written };
}

test("draws the sheet, exports it as a JPEG at 0.94 and saves the PDF made of it", async () => {
  const { contexts } = recordCanvases();
  const exported = vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue(jpeg);
  const { picker, written } = pickerKeeping();

  await expect(BlankPrescriptionPdf(request)).resolves.toBe(true);

  expect(contexts).toHaveLength(1);
  expect(contexts[0].texts()).toContain("Sexe : F");
  expect(exported).toHaveBeenCalledWith("image/jpeg", 0.94);
  expect(picker).toHaveBeenCalledWith(expect.objectContaining({ suggestedName: "ordonnance_vide_Nomeny_Luc_2026-03-01.pdf" }));
  expect(written).toHaveLength(1);
  const expected = await ImagePdfWriter(jpeg, "A5").arrayBuffer();
  expect(new Uint8Array(await written[0].arrayBuffer())).toEqual(new Uint8Array(expected));
});

test("a dismissed picker resolves false", async () => {
  recordCanvases();
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue(jpeg);
  vi.stubGlobal("showSaveFilePicker", vi.fn().mockRejectedValue(new DOMException("dismissed", "AbortError")));
  await expect(BlankPrescriptionPdf(request)).resolves.toBe(false);
});

test.each([
  ["no 2D context can be had", () => undefined],
  ["the canvas cannot be exported as a JPEG", () => {
    recordCanvases();
    vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue("data:,");
  }],
  ["the canvas exports another image type", () => {
    recordCanvases();
    vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue("data:image/png;base64,iVBORw0KGgo=");
  }],
])("when %s, it fails with the message for the user and saves nothing", async (_case, arrange) => {
  arrange();
  const { picker } = pickerKeeping();
  const clicked = vi.spyOn(HTMLAnchorElement.prototype, "click");
  await expect(BlankPrescriptionPdf(request)).rejects.toThrow(new Error("Impossible de préparer le PDF ordonnance."));
  expect(picker).not.toHaveBeenCalled();
  expect(clicked).not.toHaveBeenCalled();
});
