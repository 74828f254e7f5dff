import type { ClinicSettings, Sexe } from "../data/document/model";
import type { PaperName } from "./paper";
import { ImagePdfWriter } from "./pdfWriter";
import { savePdfFile } from "./savePdf";
import { drawBlankPrescription, PREPARE_FAILED } from "./sheet";

export interface BlankPrescriptionRequest {
  /** The file name asked for; sanitised before it is proposed. */
  filename: string;
  paper: PaperName;
  /** The practice's settings as the caller last read them. */
  clinic: ClinicSettings;
  patient: {
    nom: string;
    /** Whole years, or the text of the form's age field. */
    age: number | string;
    sexe: Sexe;
    adresse: string;
  };
}

const JPEG_QUALITY = 0.94;

/**
 * Draws the blank prescription, wraps it in a one-page PDF and saves it. True
 * when it was written or downloaded, false when the user dismissed the picker.
 */
export async function BlankPrescriptionPdf(request: BlankPrescriptionRequest): Promise<boolean> {
  const canvas = await drawBlankPrescription(request);
  const jpeg = canvas.toDataURL("image/jpeg", JPEG_QUALITY);
  // A canvas that cannot be exported answers "data:," or another type: never save that as a PDF.
  if (!jpeg.startsWith("data:image/jpeg")) throw new Error(PREPARE_FAILED);
  return savePdfFile(ImagePdfWriter(jpeg, request.paper), request.filename);
}
