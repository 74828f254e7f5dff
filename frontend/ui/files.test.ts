import { expect, test, vi } from "vitest";
import { readFileAsDataUrl } from "./files";

test("reads the whole file as a Base64 data URL with its media type", async () => {
  const file = new File([new Uint8Array([0, 255, 10, 65])], "scan.png", { type: "image/png" });
  expect(await readFileAsDataUrl(file)).toBe("data:image/png;base64,AP8KQQ==");
});

test("a read error rejects with that error", async () => {
  const failure = new DOMException("lecture refusée", "NotReadableError");
  vi.spyOn(FileReader.prototype, "readAsDataURL").mockImplementation(function (this: FileReader) {
    Object.defineProperty(this, "error", { value: failure });
    queueMicrotask(() => this.onerror?.(new ProgressEvent("error") as ProgressEvent<FileReader>));
  });
  await expect(readFileAsDataUrl(new Blob(["x"]))).rejects.toBe(failure);
});
