// A stored document (a data URL) as a link that opens it in a new tab. The
// desktop window follows such a link itself and hands the file, under the
// document's own name, to the desktop's application. A browser refuses to show a data: address in a tab,
// so there the page opens the same bytes through a blob address of its own.
import type { MouseEvent, ReactNode } from "react";
import { shellCan } from "../data/store/bridge";
import { openInNewTab, startDownload } from "../data/store/download";
import { dataUrlContent, withFileName } from "./files";
import { showAlert } from "./ImportantDialog";

export const UNREADABLE_DOCUMENT = "Ouverture du document impossible : le fichier enregistré est illisible.";

// A blob address lives in the page's origin, beside the clinic data and the
// accounts in local storage: a document that could run script there (HTML,
// SVG, XML, anything unknown) is never shown, only downloaded under its name.
const SHOWN_AS_STORED = new Set(["image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp", "image/avif", "application/pdf"]);

// Long enough for a new tab or a download to have read the blob, however
// loaded the machine; each click makes its own address.
export const RELEASE_AFTER_MS = 60_000;

/**
 * The type under which a stored document of media type `type` opens in a
 * tab: the images and PDF as stored, plain text with its charset (UTF-8 when
 * none is named); null for any other type, which is downloaded instead.
 */
export function openedType(type: string): string | null {
  const [essence, ...parameters] = type.split(";");
  const name = essence.trim().toLowerCase();
  if (SHOWN_AS_STORED.has(name)) return name;
  if (name !== "text/plain") return null;
  const charset = parameters.map((parameter) => /^\s*charset\s*=\s*"?([\w.:-]+)"?\s*$/i.exec(parameter)?.[1]).find(Boolean);
  return `text/plain;charset=${charset ?? "utf-8"}`;
}

/** Opens the document of `dataUrl` in a new tab, or downloads it as `fileName`; an unreadable one is told in the message dialog. */
export function openStoredDocument(dataUrl: string, fileName: string): void {
  const content = dataUrlContent(dataUrl);
  if (!content) {
    showAlert(UNREADABLE_DOCUMENT);
    return;
  }
  const type = openedType(content.type);
  if (type) openInNewTab(new Blob([content.bytes], { type }), RELEASE_AFTER_MS);
  else startDownload(new Blob([content.bytes], { type: "application/octet-stream" }), fileName, RELEASE_AFTER_MS);
}

export interface DocumentLinkProps {
  /** The document's data URL; without one, the document is shown but is no link. */
  href?: string;
  fileName: string;
  className?: string;
  children: ReactNode;
}

export function DocumentLink({ href, fileName, className, children }: DocumentLinkProps) {
  if (!href) return <a className={className}>{children}</a>;
  // The desktop window says that it follows the data: address itself, and
  // writes the document out under the name the address carries.
  const inWindow = shellCan("opensDataLinks");
  // Every click that would open the data: address (a plain, modified or
  // middle click) opens the page's own copy instead, except in the desktop window.
  const open = (event: MouseEvent<HTMLAnchorElement>) => {
    if (inWindow) return;
    event.preventDefault();
    openStoredDocument(href, fileName);
  };
  return (
    <a
      href={inWindow ? withFileName(href, fileName) : href}
      target="_blank"
      rel="noopener noreferrer"
      className={className}
      onClick={open}
      onAuxClick={(event) => {
        if (event.button === 1) open(event);
      }}
    >
      {children}
    </a>
  );
}
