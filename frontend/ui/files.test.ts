import { describe, expect, test, vi } from "vitest";
import { dataUrlContent, readFileAsDataUrl, withFileName } from "./files";

test("reads the whole file as a Base64 data URL with its media type", async () => {
  const file = new File([new Uint8Array([0, 255, 10, 65])], "scan.png", { type: "image/png" });
  expect(await readFileAsDataUrl(file)).toBe("data:image/png;base64,AP8KQQ==");
});

test("a read error rejects with that error", async () => {
  const failure = new DOMException("lecture refusée", "NotReadableError");
  vi.spyOn(FileReader.prototype, "readAsDataURL").mockImplementation(function (this: FileReader) {
    Object.defineProperty(this, "error", { value: failure });
    queueMicrotask(() => {
      this.onerror?.(new ProgressEvent("error") as ProgressEvent<FileReader>);
    });
  });
  await expect(readFileAsDataUrl(new Blob(["x"]))).rejects.toBe(failure);
});

describe("dataUrlContent", () => {
  const bytes = (...values: number[]) => new Uint8Array(values);
  const text = (value: string) => new TextEncoder().encode(value);

  test.each([
    ["what readFileAsDataUrl writes", "data:image/png;base64,AP8KQQ==", "image/png", bytes(0, 255, 10, 65)],
    ["Base64 without its padding, with blanks", "data:image/png;base64,AP8K QQ", "image/png", bytes(0, 255, 10, 65)],
    ["Base64 percent-escaped", "data:application/pdf;BASE64,JVBE%52g%3D%3D", "application/pdf", text("%PDF")],
    ["a type with parameters", "data:text/plain;charset=UTF-8;base64,w6k=", "text/plain;charset=UTF-8", bytes(0xc3, 0xa9)],
    ["percent-encoded bytes, any of them", "data:text/plain;charset=ISO-8859-1,caf%E9%20%ff%0A", "text/plain;charset=ISO-8859-1", bytes(0x63, 0x61, 0x66, 0xe9, 0x20, 0xff, 0x0a)],
    ["a letter not escaped stands for its UTF-8 bytes", "data:text/plain,é", "text/plain", bytes(0xc3, 0xa9)],
    ["a % that starts no escape stays", "data:text/plain,100%!%4", "text/plain", text("100%!%4")],
    ["no type: plain ASCII text", "data:,A%2CB", "text/plain;charset=US-ASCII", text("A,B")],
    ["only parameters: plain text with them", "data:;charset=utf-8,ok", "text/plain;charset=utf-8", text("ok")],
    ["an empty document", "data:application/octet-stream;base64,", "application/octet-stream", bytes()],
  ])("%s", (_, url, type, expected) => {
    const content = dataUrlContent(url);
    expect(content?.type).toBe(type);
    expect([...(content?.bytes ?? [])]).toEqual([...expected]);
  });

  test.each([
    ["no data: address", "blob:http://localhost/1b2c"],
    ["a script address", "javascript:alert(1)"],
    ["no comma", "data:image/png;base64"],
    ["Base64 with a letter outside it", "data:image/png;base64,AP8K*QQ=="],
    ["Base64 one letter too long", "data:image/png;base64,AP8KQ"],
    ["an escape that is no Base64", "data:image/png;base64,AP8K%FFQQ=="],
  ])("%s is no document", (_, url) => {
    expect(dataUrlContent(url)).toBeNull();
  });
});

describe("withFileName", () => {
  test.each([
    ["Base64", "data:application/pdf;base64,JVBE", "Nomeny_Luc_analyse.pdf", "data:application/pdf;name=Nomeny_Luc_analyse.pdf;base64,JVBE"],
    ["after the other parameters", "data:text/plain;charset=utf-8,caf%C3%A9", "notes.txt", "data:text/plain;charset=utf-8;name=notes.txt,caf%C3%A9"],
    ["no type", "data:,abc", "a.txt", "data:;name=a.txt,abc"],
    ["a name that could end the parameter or pick a path", "data:image/png;BASE64,iVBO", "a;b,c=d/../é %.png", "data:image/png;name=a%3Bb%2Cc%3Dd%2F..%2F%C3%A9%20%25.png;BASE64,iVBO"],
  ])("%s", (_, url, name, expected) => {
    expect(withFileName(url, name)).toBe(expected);
    // The document itself reads the same.
    expect(dataUrlContent(withFileName(url, name))?.bytes).toEqual(dataUrlContent(url)?.bytes);
  });

  test.each(["blob:http://localhost/1", "data:image/png;base64", ""])("%j is no data URL: kept as it is", (url) => {
    expect(withFileName(url, "x.png")).toBe(url);
  });
});
