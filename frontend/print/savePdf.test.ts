import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { sanitizePdfFileName, savePdfFile } from "./savePdf";

test.each([
  ["ordonnance_vide_Nomeny Luc_2026-03-01.pdf", "ordonnance_vide_Nomeny_Luc_2026-03-01.pdf"],
  ["a//b", "a-b.pdf"],
  ["ORDONNANCE.PDF", "ORDONNANCE.PDF"],
  ["rapport.Pdf", "rapport.Pdf"],
  ["", "document.pdf"],
  ['a\\b:c*d?e"f<g>h|i', "a-b-c-d-e-f-g-h-i.pdf"],
  ["x/:*?y", "x-y.pdf"],
  ["  Rabe \t Hery\n", "_Rabe_Hery_.pdf"],
  ["ordonnance_vide_Ravelonjanahary Hélène_2026-03-01.pdf", "ordonnance_vide_Ravelonjanahary_Hélène_2026-03-01.pdf"],
  ["../../etc/passwd", "..-..-etc-passwd.pdf"],
  ["note.pdf.txt", "note.pdf.txt.pdf"],
  [" ", "_.pdf"],
])("the name %j is proposed as %j", (requested, proposed) => {
  expect(sanitizePdfFileName(requested)).toBe(proposed);
});

const pdf = new Blob(["%PDF-1.4 contenu"], { type: "application/pdf" });

/** Clicks of download links: the link's address, its name, and whether it was in the page. */
function watchDownloads() {
  const clicks: { href: string; download: string; attached: boolean }[] = [];
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
    clicks.push({ href: this.href, download: this.download, attached: document.body.contains(this) });
  });
  const created = vi.spyOn(URL, "createObjectURL").mockReturnValue("blob:http://localhost/ordonnance");
  const revoked = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => undefined);
  return { clicks, created, revoked };
}

/** A picker whose chosen file keeps what was written and whether it was closed or aborted. */
function pickerWriting(fail?: Error) {
  const file = { written: [] as Blob[], closed: false, aborted: false };
  const writable = {
    write: vi.fn(async (data: Blob) => {
      if (fail) throw fail;
      file.written.push(data);
    }),
    close: vi.fn(async () => {
      file.closed = true;
    }),
    abort: vi.fn(async () => {
      file.aborted = true;
    }),
  };
  const picker = vi.fn(async () => ({ createWritable: async () => writable }));
  vi.stubGlobal("showSaveFilePicker", picker);
  return { picker, file };
}

const failure = (name: string) => Object.assign(new Error(name), { name });

describe("savePdfFile", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  test("writes the file chosen in the picker, proposed under the sanitised name", async () => {
    const downloads = watchDownloads();
    const { picker, file } = pickerWriting();
    await expect(savePdfFile(pdf, "ordonnance_vide_Nomeny Luc_2026-03-01.pdf")).resolves.toBe(true);
    expect(picker).toHaveBeenCalledWith({
      suggestedName: "ordonnance_vide_Nomeny_Luc_2026-03-01.pdf",
      types: [{ description: "Fichier PDF", accept: { "application/pdf": [".pdf"] } }],
    });
    expect(file).toEqual({ written: [pdf], closed: true, aborted: false });
    expect(downloads.clicks).toEqual([]);
  });

  test("a dismissed picker resolves false and downloads nothing", async () => {
    const downloads = watchDownloads();
    vi.stubGlobal("showSaveFilePicker", vi.fn().mockRejectedValue(new DOMException("dismissed", "AbortError")));
    await expect(savePdfFile(pdf, "a.pdf")).resolves.toBe(false);
    expect(downloads.clicks).toEqual([]);
    expect(downloads.created).not.toHaveBeenCalled();
  });

  test.each([
    ["a picker that raises a security error", () => vi.stubGlobal("showSaveFilePicker", vi.fn().mockRejectedValue(failure("SecurityError")))],
    ["a page without the picker", () => undefined],
  ])("%s downloads the file under the sanitised name", async (_case, arrange) => {
    arrange();
    const downloads = watchDownloads();
    await expect(savePdfFile(pdf, "ordonnance vide: Rabe")).resolves.toBe(true);
    expect(downloads.created).toHaveBeenCalledWith(pdf);
    expect(downloads.clicks).toEqual([
      { href: "blob:http://localhost/ordonnance", download: "ordonnance_vide-_Rabe.pdf", attached: true },
    ]);
    expect(document.querySelectorAll("a")).toHaveLength(0);
    // The address stays valid for one second after the click.
    vi.advanceTimersByTime(999);
    expect(downloads.revoked).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(downloads.revoked).toHaveBeenCalledWith("blob:http://localhost/ordonnance");
  });

  test("a write that fails leaves the chosen file aborted and offers the download", async () => {
    const downloads = watchDownloads();
    const { file } = pickerWriting(failure("NotAllowedError"));
    await expect(savePdfFile(pdf, "a.pdf")).resolves.toBe(true);
    expect(file).toEqual({ written: [], closed: false, aborted: true });
    expect(downloads.clicks.map((click) => click.download)).toEqual(["a.pdf"]);
  });

  test("a write stopped by the user counts as dismissed", async () => {
    const downloads = watchDownloads();
    const { file } = pickerWriting(failure("AbortError"));
    await expect(savePdfFile(pdf, "a.pdf")).resolves.toBe(false);
    expect(file.aborted).toBe(true);
    expect(downloads.clicks).toEqual([]);
  });
});
