// Saves of the held state to the host, coalesced. While one save is on its
// way, writes only mark the state dirty; when it is answered, one save of the
// latest state goes. So saves reach the host in the order of the writes,
// never more than one waits, and the last state is always sent last. A failed
// save leaves the state dirty: it goes again with the next write, or when the
// page settles its saves (before a backup, when the window closes).

export const SAVE_FAILED_MESSAGE = "Sauvegarde SQLite impossible";

/** The text of a failure: the host's own text, or an error's message. */
export function failureText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

export class SaveQueue {
  /** Counts of writes: made, sent in a save, and known to be stored by the host. */
  private writes = 0;
  private sent = 0;
  private saved = 0;
  private running: Promise<void> | undefined;
  private failure: string | undefined;
  private pauses = 0;
  private resume: Promise<void> | undefined;
  private release: (() => void) | undefined;
  private readonly listeners = new Set<(failure: string) => void>();
  /** Callers of settle() waiting for a save. */
  private awaiting = 0;
  private readonly awaitedListeners = new Set<(awaited: boolean) => void>();

  /**
   * `send` takes the state as it is at the call, before its first pause, and
   * completes when the host has stored it.
   */
  constructor(private readonly send: () => Promise<void>) {}

  /** A change of the held state: saved now, or once the save on its way is answered. */
  written(): void {
    this.writes++;
    this.pump();
  }

  /** The held state is what the host holds (just loaded or restored): nothing to save. */
  matchHost(): void {
    this.sent = this.writes;
    this.saved = this.writes;
    this.setFailure(undefined);
  }

  get dirty(): boolean {
    return this.saved < this.writes;
  }

  /** A save is on its way. */
  get busy(): boolean {
    return this.running !== undefined;
  }

  /** Holds every save back until the returned function is called (a restore runs meanwhile). */
  pause(): () => void {
    if (this.pauses++ === 0) this.resume = new Promise((resolve) => (this.release = resolve));
    let released = false;
    return () => {
      if (released) return;
      released = true;
      if (--this.pauses > 0) return;
      this.release?.();
      this.resume = undefined;
      this.pump();
    };
  }

  /** Waits until no save is on its way. */
  async idle(): Promise<void> {
    while (this.running) await this.running;
  }

  /**
   * Sends what is still unsaved, retrying a failed save once, and waits for
   * it. Answers "" when every change is stored, else the last failure.
   */
  async settle(): Promise<string> {
    if (!this.running && !this.resume && !this.dirty) return "";
    this.setAwaiting(+1);
    try {
      return await this.settled();
    } finally {
      this.setAwaiting(-1);
    }
  }

  /** Calls the listener with whether someone waits for the saves (a close, a backup), now and at every change. */
  watchAwaited(listener: (awaited: boolean) => void): () => void {
    this.awaitedListeners.add(listener);
    listener(this.awaiting > 0);
    return () => void this.awaitedListeners.delete(listener);
  }

  private async settled(): Promise<string> {
    let retried = false;
    for (;;) {
      await this.idle();
      if (this.resume) {
        await this.resume;
        continue;
      }
      if (!this.dirty) return "";
      if (retried && this.failure !== undefined && this.sent >= this.writes) return this.failure;
      retried = true;
      this.start();
    }
  }

  /** Calls the listener with the failure of the last save ("" after a success), now and at every change. */
  watchFailure(listener: (failure: string) => void): () => void {
    this.listeners.add(listener);
    listener(this.failure ?? "");
    return () => void this.listeners.delete(listener);
  }

  private pump(): void {
    if (this.running || this.pauses > 0 || !this.dirty) return;
    // A failed save waits for the next write, or for settle().
    if (this.failure !== undefined && this.sent >= this.writes) return;
    this.start();
  }

  private start(): void {
    const upTo = this.writes;
    this.sent = upTo;
    const run = (async () => {
      try {
        await this.send();
        this.saved = Math.max(this.saved, upTo);
        this.setFailure(undefined);
      } catch (error) {
        console.error(SAVE_FAILED_MESSAGE, error);
        this.setFailure(failureText(error));
      } finally {
        this.running = undefined;
      }
      this.pump();
    })();
    this.running = run;
  }

  private setAwaiting(change: 1 | -1): void {
    const before = this.awaiting > 0;
    this.awaiting += change;
    if (this.awaiting > 0 === before) return;
    for (const listener of this.awaitedListeners) listener(!before);
  }

  private setFailure(failure: string | undefined): void {
    if (failure === this.failure) return;
    this.failure = failure;
    for (const listener of this.listeners) listener(failure ?? "");
  }
}
