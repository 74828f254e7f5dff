// The page's download of a file it made: a temporary link to a blob address.
// In the desktop window the shell offers the download in its save dialog.

/**
 * Starts the download of `blob` as `fileName`. The blob's address is released
 * after `releaseAfterMs`: at once by default, later where the page must not
 * take the file away before a slow save has read it.
 */
export function startDownload(blob: Blob, fileName: string, releaseAfterMs = 0): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  if (releaseAfterMs > 0) setTimeout(() => URL.revokeObjectURL(url), releaseAfterMs);
  else URL.revokeObjectURL(url);
}
