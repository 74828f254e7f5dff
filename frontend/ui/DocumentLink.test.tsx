import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { DocumentLink, openedType, RELEASE_AFTER_MS, UNREADABLE_DOCUMENT } from "./DocumentLink";

describe("openedType", () => {
  test.each([
    ["image/png", "image/png"],
    ["IMAGE/JPEG", "image/jpeg"],
    ["image/webp;foo=bar", "image/webp"],
    ["application/pdf", "application/pdf"],
    ["text/plain", "text/plain;charset=utf-8"],
    ["text/plain;charset=ISO-8859-1", "text/plain;charset=ISO-8859-1"],
    ['Text/Plain; Charset="windows-1252"', "text/plain;charset=windows-1252"],
    ["text/plain;charset=<b>", "text/plain;charset=utf-8"],
  ])("%s opens as %s", (type, opened) => {
    expect(openedType(type)).toBe(opened);
  });

  // What could run script in the page's origin, and whatever is not known.
  test.each(["text/html", "image/svg+xml", "application/xhtml+xml", "text/xml", "application/xml", "text/javascript", "application/octet-stream", "fichier", "%%%"])(
    "%s is downloaded",
    (type) => {
      expect(openedType(type)).toBeNull();
    },
  );
});

describe("a document link", () => {
  // The page's blob addresses and the temporary links it follows.
  let blobs: Map<string, Blob>;
  let revoked: string[];
  let followed: { href: string; target: string; rel: string; download: string }[];
  beforeEach(() => {
    vi.useFakeTimers();
    blobs = new Map();
    revoked = [];
    followed = [];
    vi.spyOn(URL, "createObjectURL").mockImplementation((blob) => {
      const url = `blob:http://localhost/${blobs.size + 1}`;
      blobs.set(url, blob as Blob);
      return url;
    });
    vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => void revoked.push(url));
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      followed.push({ href: this.href, target: this.target, rel: this.rel, download: this.download });
    });
  });
  afterEach(() => {
    vi.useRealTimers();
    delete window.__TESSAROUNE__;
  });

  const PNG = "data:image/png;base64,iVBORw0K";
  function shown(href: string | undefined, fileName = "Nomeny_Luc_radio.png") {
    render(
      <DocumentLink href={href} fileName={fileName}>
        {fileName}
      </DocumentLink>,
    );
    return screen.queryByRole("link");
  }
  /**
   * Clicks the link; whether the link stopped the browser's own opening of
   * the data: address (which the test then stops in any case).
   */
  function click(link: HTMLElement, init?: MouseEventInit): boolean {
    let stopped = false;
    const watch = (event: Event) => {
      stopped = event.defaultPrevented;
      event.preventDefault();
    };
    document.addEventListener("click", watch);
    fireEvent.click(link, init);
    document.removeEventListener("click", watch);
    return stopped;
  }
  const bytesOf = async (url: string) => [...new Uint8Array(await blobs.get(url)!.arrayBuffer())];

  test("opens the same bytes in a new tab through a blob address, released a minute later", async () => {
    const link = shown(PNG)!;
    expect(link).toHaveAttribute("href", PNG);
    expect(click(link)).toBe(true);
    expect(followed).toEqual([{ href: "blob:http://localhost/1", target: "_blank", rel: "noopener noreferrer", download: "" }]);
    expect(blobs.get("blob:http://localhost/1")!.type).toBe("image/png");
    expect(await bytesOf("blob:http://localhost/1")).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a]);

    // A second click, a modified one, before the first address is released.
    expect(click(link, { ctrlKey: true })).toBe(true);
    expect(followed.map((f) => f.href)).toEqual(["blob:http://localhost/1", "blob:http://localhost/2"]);
    vi.advanceTimersByTime(RELEASE_AFTER_MS - 1);
    expect(revoked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(revoked).toEqual(["blob:http://localhost/1", "blob:http://localhost/2"]);
    expect(link).toHaveAttribute("href", PNG);
  });

  test("a middle click opens it too; another button does nothing", () => {
    const link = shown("data:text/plain,caf%C3%A9")!;
    expect(!fireEvent(link, new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 2 }))).toBe(false);
    expect(followed).toEqual([]);
    expect(!fireEvent(link, new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 1 }))).toBe(true);
    expect(followed).toHaveLength(1);
    expect(blobs.get(followed[0].href)!.type).toBe("text/plain;charset=utf-8");
  });

  test("a document that could run script is downloaded under its name, as bytes of no type", async () => {
    const html = "<script>localStorage.clear()</script>";
    const link = shown(`data:text/html;base64,${btoa(html)}`, "Nomeny_Luc_compte_rendu.html")!;
    expect(click(link)).toBe(true);
    expect(followed).toEqual([{ href: "blob:http://localhost/1", target: "", rel: "", download: "Nomeny_Luc_compte_rendu.html" }]);
    expect(blobs.get("blob:http://localhost/1")!.type).toBe("application/octet-stream");
    expect(await blobs.get("blob:http://localhost/1")!.text()).toBe(html);
    vi.advanceTimersByTime(RELEASE_AFTER_MS);
    expect(revoked).toEqual(["blob:http://localhost/1"]);
  });

  test("an unreadable document is told in the message dialog and opens nothing", () => {
    const link = shown("data:image/png;base64,iVBOR*w0K")!;
    expect(click(link)).toBe(true);
    expect(document.querySelector(".important-dialog-message")?.textContent).toBe(UNREADABLE_DOCUMENT);
    expect(followed).toEqual([]);
    expect(blobs.size).toBe(0);
  });

  test("in the desktop window, which says it opens data: links, the link is left to the window, with the file's name", () => {
    window.__TESSAROUNE__ = { invoke: async () => null, opensDataLinks: true };
    const link = shown(PNG, "Nomeny Luc; radio.png")!;
    expect(link).toHaveAttribute("href", "data:image/png;name=Nomeny%20Luc%3B%20radio.png;base64,iVBORw0K");
    expect(click(link)).toBe(false);
    expect(followed).toEqual([]);
    expect(blobs.size).toBe(0);
  });

  test.each([
    ["says nothing of data: links", {}],
    ["says it with another value than true", { opensDataLinks: "oui" }],
  ])("a host whose shell %s gets the page's own copy", (_name, capabilities) => {
    window.__TESSAROUNE__ = { invoke: async () => null, ...capabilities };
    const link = shown(PNG)!;
    expect(link).toHaveAttribute("href", PNG);
    expect(click(link)).toBe(true);
    expect(followed.map((f) => f.href)).toEqual(["blob:http://localhost/1"]);
  });

  test("without a data URL the document is no link", () => {
    expect(shown(undefined)).toBeNull();
    expect(screen.getByText("Nomeny_Luc_radio.png")).toBeInTheDocument();
  });
});
