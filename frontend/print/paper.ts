/** The size of a portrait page in PDF points (1/72 inch). */
export interface PaperFormat {
  width: number;
  height: number;
}

export type PaperName = "A4" | "A5";

export const paperFormats: Readonly<Record<PaperName, PaperFormat>> = {
  A4: { width: 595, height: 842 },
  A5: { width: 420, height: 595 },
};

/** The sheet is rasterised at two pixels per point. */
export const PIXELS_PER_POINT = 2;
