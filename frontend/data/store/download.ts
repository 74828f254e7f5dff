// The page's download of a file it made, or its opening in a new tab: a
// temporary link to a blob address. In the desktop window the shell offers a
// download in its save dialog.

/** Follows a temporary link to `blob`, set up by `setUp`; the address is released after `releaseAfterMs` (0: at once). */
function followBlobLink(blob: Blob, setUp: (link: HTMLAnchorElement) => void, releaseAfterMs: number): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  setUp(link);
  document.body.append(link);
  link.click();
  link.remove();
  if (releaseAfterMs > 0) setTimeout(() => URL.revokeObjectURL(url), releaseAfterMs);
  else URL.revokeObjectURL(url);
}

/**
 * Starts the download of `blob` as `fileName`. The blob's address is released
 * after `releaseAfterMs`: at once by default, later where the page must not
 * take the file away before a slow save has read it.
 */
export function startDownload(blob: Blob, fileName: string, releaseAfterMs = 0): void {
  followBlobLink(
    blob,
    (link) => {
      link.download = fileName;
    },
    releaseAfterMs,
  );
}

/**
 * Opens `blob` in a new tab that cannot reach this page, its address released
 * after `releaseAfterMs`, once the tab has had the time to load it.
 */
export function openInNewTab(blob: Blob, releaseAfterMs: number): void {
  followBlobLink(
    blob,
    (link) => {
      link.target = "_blank";
      link.rel = "noopener noreferrer";
    },
    releaseAfterMs,
  );
}
