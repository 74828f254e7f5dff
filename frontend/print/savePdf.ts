import { startDownload } from "../data/store/download";

/**
 * The file name to propose: reserved characters and blanks replaced, and the
 * ".pdf" extension made sure of.
 */
export function sanitizePdfFileName(name: string): string {
  const cleaned = name.replace(/[\\/:*?"<>|]+/g, "-").replace(/\s+/g, "_");
  if (/\.pdf$/i.test(cleaned)) return cleaned;
  return `${cleaned || "document"}.pdf`;
}

interface WritableFile {
  write(data: Blob): Promise<void>;
  close(): Promise<void>;
  abort(): Promise<void>;
}

interface SaveFilePicker {
  (options: {
    suggestedName: string;
    types: { description: string; accept: Record<string, string[]> }[];
  }): Promise<{ createWritable(): Promise<WritableFile> }>;
}

const isDismissal = (error: unknown) => (error as { name?: unknown } | null)?.name === "AbortError";

/**
 * Writes the PDF where the user chooses in the page's save-file picker, or
 * downloads it where there is no picker or it fails. False only when the user
 * dismissed the picker.
 */
export async function savePdfFile(pdf: Blob, requestedName: string): Promise<boolean> {
  const name = sanitizePdfFileName(requestedName);
  const picker = (window as { showSaveFilePicker?: SaveFilePicker }).showSaveFilePicker;
  if (picker) {
    try {
      const handle = await picker.call(window, {
        suggestedName: name,
        types: [{ description: "Fichier PDF", accept: { "application/pdf": [".pdf"] } }],
      });
      const file = await handle.createWritable();
      try {
        await file.write(pdf);
        await file.close();
      } catch (error) {
        // Leave the chosen file as it was before offering the download.
        await file.abort().catch(() => undefined);
        throw error;
      }
      return true;
    } catch (error) {
      if (isDismissal(error)) return false;
    }
  }
  // The desktop shell reads the blob once the user has chosen where to save it.
  startDownload(pdf, name, 1000);
  return true;
}
