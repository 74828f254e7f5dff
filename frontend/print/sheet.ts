import type { BlankPrescriptionRequest } from "./blankPrescription";
import { paperFormats, PIXELS_PER_POINT } from "./paper";
import { AGE_AT, FRAME_MARGIN, LOGO_TOP, TITLE_UNDERLINE_DROP, sheetLayouts, type SheetLayout, type TextPlace } from "./sheetLayout";

export const PREPARE_FAILED = "Impossible de préparer le PDF ordonnance.";

const FRAME_BLUE = "#1f6f8b";
const BLACK = "#000000";

/** An image element once the data URL has loaded; rejects on the element's error. */
export function loadImage(dataUrl: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("image illisible"));
    image.src = dataUrl;
  });
}

/** A stored or typed value as it is printed: a missing one (empty, or an age of 0) prints nothing. */
const shown = (value: string | number): string => (value ? String(value) : "");

type Context = CanvasRenderingContext2D;

function text(context: Context, value: string, x: number, place: TextPlace, align: CanvasTextAlign): void {
  context.fillStyle = BLACK;
  context.font = place.font;
  context.textAlign = align;
  context.textBaseline = "alphabetic";
  context.fillText(value, x, place.y);
}

function line(context: Context, fromX: number, toX: number, y: number): void {
  context.strokeStyle = BLACK;
  context.lineWidth = 0.8;
  context.beginPath();
  context.moveTo(fromX, y);
  context.lineTo(toX, y);
  context.stroke();
}

/** The logo fitted into its box with its proportions kept, or the "LOGO" box when it cannot be drawn. */
async function drawLogo(context: Context, logo: string, layout: SheetLayout): Promise<void> {
  const { inset: x, logoBox: box } = layout;
  try {
    const image = await loadImage(logo);
    const width = image.naturalWidth || image.width;
    const height = image.naturalHeight || image.height;
    // An image without a size cannot be fitted.
    if (!(width > 0 && height > 0)) throw new Error("image sans taille");
    const scale = Math.min(box / width, box / height);
    context.drawImage(image, x, LOGO_TOP, width * scale, height * scale);
  } catch {
    context.strokeStyle = FRAME_BLUE;
    context.lineWidth = 2;
    context.strokeRect(x, LOGO_TOP, box, box);
    context.fillStyle = FRAME_BLUE;
    context.font = layout.logoLabelFont;
    context.textAlign = "center";
    context.textBaseline = "alphabetic";
    context.fillText("LOGO", x + box / 2, LOGO_TOP + box / 2 + 3);
  }
}

/** The blank prescription drawn on a canvas at twice the paper size; waits for the logo. */
export async function drawBlankPrescription(request: BlankPrescriptionRequest): Promise<HTMLCanvasElement> {
  const { width, height } = paperFormats[request.paper];
  const layout = sheetLayouts[request.paper];
  const canvas = document.createElement("canvas");
  canvas.width = width * PIXELS_PER_POINT;
  canvas.height = height * PIXELS_PER_POINT;
  const context = canvas.getContext("2d");
  if (!context) throw new Error(PREPARE_FAILED);
  context.scale(PIXELS_PER_POINT, PIXELS_PER_POINT);

  const clinic = request.clinic;
  const patient = request.patient;
  const { inset } = layout;
  const centre = width / 2;
  const right = width - inset;

  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, width, height);
  context.strokeStyle = FRAME_BLUE;
  context.lineWidth = 2;
  context.strokeRect(FRAME_MARGIN, FRAME_MARGIN, width - 2 * FRAME_MARGIN, height - 2 * FRAME_MARGIN);

  const logo = shown(clinic.logo).trim();
  if (logo) await drawLogo(context, logo, layout);

  text(context, shown(clinic.cabinetNom).trim().toUpperCase() || "CABINET MEDICAL", centre, layout.clinicName, "center");
  const contact = [clinic.adresse, clinic.telephone, clinic.email]
    .map((value) => shown(value).trim())
    .filter(Boolean)
    .join(" - ");
  if (contact) text(context, contact, centre, layout.contact, "center");
  const authorisation = shown(clinic.autorisationNumero).trim();
  if (authorisation) text(context, `Autorisation N : ${authorisation}`, centre, layout.authorisation, "center");
  line(context, inset, right, layout.ruleY);

  text(context, `Noms : ${shown(patient.nom)}`, inset, layout.patientName, "left");
  text(context, `Sexe : ${shown(patient.sexe)}`, inset, layout.sex, "left");
  text(context, `Age : ${shown(patient.age)}`, width * AGE_AT, layout.patientName, "left");
  const address = shown(patient.adresse).trim();
  if (address) text(context, `Adresse : ${address}`, inset, layout.patientAddress, "left");

  text(context, "ORDONNANCE MEDICALE", centre, layout.title, "center");
  const underlineY = layout.title.y + TITLE_UNDERLINE_DROP;
  line(context, centre - layout.titleUnderlineLength / 2, centre + layout.titleUnderlineLength / 2, underlineY);

  text(context, "Nom, signature et cachet du médecin", right, layout.signature, "right");
  const doctor = shown(clinic.responsable).trim();
  if (doctor) text(context, doctor, right, layout.doctor, "right");
  return canvas;
}
