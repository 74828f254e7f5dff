// A wait for an effect, in the store's tests.
import { vi } from "vitest";

/**
 * Waits until the check passes: the page's work (a save's text, the reads in
 * slices) takes its tasks. The bound only ends a test that can never pass,
 * long after a loaded machine would have got there.
 */
export const until = (check: () => void): Promise<void> => vi.waitFor(check, { timeout: 120_000, interval: 5 });
