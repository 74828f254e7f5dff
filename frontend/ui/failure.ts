/**
 * What a screen shows for a failed operation: the message of an error raised
 * by the page, else the screen's own text (a bare text answered by the host,
 * an error without a message, anything else thrown).
 */
export function failureMessage(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/**
 * The same, with the host's reason on a line of its own when the failure is
 * a text answered by the host (why a chosen backup was refused, say).
 */
export function failureWithReason(error: unknown, fallback: string): string {
  return typeof error === "string" && error ? `${fallback}\n${error}` : failureMessage(error, fallback);
}
