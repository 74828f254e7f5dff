import type { PaperName } from "./paper";

/** A line of text of the sheet: its font and its baseline. */
export interface TextPlace {
  font: string;
  y: number;
}

/**
 * Where everything of the blank prescription goes on one paper, in points.
 * Horizontal places follow from the paper and the left inset: the centre, the
 * age at 62 % of the width, the right edge of the rule at width - inset.
 */
export interface SheetLayout {
  inset: number;
  logoBox: number;
  logoLabelFont: string;
  clinicName: TextPlace;
  contact: TextPlace;
  authorisation: TextPlace;
  ruleY: number;
  patientName: TextPlace;
  sex: TextPlace;
  patientAddress: TextPlace;
  title: TextPlace;
  titleUnderlineLength: number;
  signature: TextPlace;
  doctor: TextPlace;
}

const bold = (size: number) => `bold ${size}px "Times New Roman"`;
const regular = (size: number) => `${size}px "Times New Roman"`;

export const LOGO_TOP = 26;
export const FRAME_MARGIN = 16;
export const AGE_AT = 0.62;
export const TITLE_UNDERLINE_DROP = 5;

export const sheetLayouts: Readonly<Record<PaperName, SheetLayout>> = {
  A4: {
    inset: 54,
    logoBox: 58,
    logoLabelFont: 'bold 9px "Arial"',
    clinicName: { font: bold(17), y: 42 },
    contact: { font: bold(11), y: 60 },
    authorisation: { font: bold(11), y: 76 },
    ruleY: 92,
    patientName: { font: bold(14), y: 134 },
    sex: { font: bold(14), y: 158 },
    patientAddress: { font: regular(11), y: 182 },
    title: { font: bold(19), y: 220 },
    titleUnderlineLength: 240,
    signature: { font: bold(14), y: 842 - 90 },
    doctor: { font: regular(12), y: 842 - 70 },
  },
  A5: {
    inset: 34,
    logoBox: 42,
    logoLabelFont: 'bold 7px "Arial"',
    clinicName: { font: bold(13), y: 42 },
    contact: { font: bold(8.5), y: 55 },
    authorisation: { font: bold(8.5), y: 68 },
    ruleY: 82,
    patientName: { font: bold(10.5), y: 105 },
    sex: { font: bold(10.5), y: 129 },
    patientAddress: { font: regular(8.5), y: 153 },
    title: { font: bold(15), y: 164 },
    titleUnderlineLength: 190,
    signature: { font: bold(10.5), y: 595 - 62 },
    doctor: { font: regular(9), y: 595 - 48 },
  },
};
