// When the relay tells the page library that a part of a long text has gone,
// so that it sends the next: while fewer than `limit` parts wait for the host
// to take them (the host answers each part but the last at once). Parts that
// queue on their way to a busy host each hold their copies (the page's text,
// its base64, the message) until the host reads them: at a hundred megabytes,
// hundreds of megabytes. The last part's answer is the command's own (a save
// written), which nothing waits for.
export class PartGate {
  private untaken = 0;
  private held: (() => void) | undefined;

  constructor(private readonly limit: number) {}

  /** A part has been posted to the host; `answered` settles once the host has taken it. */
  posted(last: boolean, answered: Promise<unknown>, sent: () => void): void {
    if (last) return sent();
    this.untaken++;
    const taken = (): void => {
      this.untaken--;
      const held = this.held;
      this.held = undefined;
      held?.();
    };
    answered.then(taken, taken);
    if (this.untaken < this.limit) sent();
    else this.held = sent;
  }
}
