// The UI's only message box. It never blocks: showAlert returns at once and
// showConfirm answers later, so whoever raised a message goes on. At most one
// dialog shows; a newer one replaces it, and a question replaced before it
// was answered counts as declined.

const HOST_ID = "important-dialog-root";
const TITLE = "MESSAGE IMPORTANT";

let declineOpenQuestion: (() => void) | null = null;

function hostElement(): HTMLElement {
  let host = document.getElementById(HOST_ID);
  if (!host) {
    host = document.createElement("div");
    host.id = HOST_ID;
    document.body.appendChild(host);
  }
  return host;
}

function element(tag: string, className: string, text?: string): HTMLElement {
  const el = document.createElement(tag);
  el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

function actionButton(label: string, className: string, onPress: () => void): HTMLButtonElement {
  const button = element("button", className, label) as HTMLButtonElement;
  button.type = "button";
  button.addEventListener("click", onPress);
  return button;
}

/** Replaces whatever dialog shows with a new one; `actions` builds its buttons from its close function. */
function show(message: string, actions: (close: () => void) => HTMLButtonElement[]): void {
  const host = hostElement();
  const declined = declineOpenQuestion;
  declineOpenQuestion = null;

  const backdrop = element("div", "important-dialog-backdrop");
  const card = element("div", "important-dialog-card");
  card.setAttribute("role", "alertdialog");
  card.setAttribute("aria-modal", "true");
  const title = element("div", "important-dialog-title", TITLE);
  title.id = `${HOST_ID}-title`;
  // textContent: the message is never read as markup; line breaks show through pre-wrap.
  const text = element("div", "important-dialog-message", message);
  text.id = `${HOST_ID}-message`;
  card.setAttribute("aria-labelledby", title.id);
  card.setAttribute("aria-describedby", text.id);
  const row = element("div", "important-dialog-actions");
  const close = () => {
    if (host.contains(backdrop)) host.replaceChildren();
  };
  row.append(...actions(close));
  card.append(title, text, row);
  backdrop.append(card);
  host.replaceChildren(backdrop);

  declined?.();
}

export function showAlert(message: string): void {
  show(message, (close) => [actionButton("OK", "important-dialog-ok", close)]);
}

export function showConfirm(question: string): Promise<boolean> {
  return new Promise((resolve) => {
    let settled = false;
    const answer = (value: boolean) => {
      if (settled) return;
      settled = true;
      if (declineOpenQuestion === decline) declineOpenQuestion = null;
      resolve(value);
    };
    const decline = () => answer(false);
    show(question, (close) => [
      actionButton("ANNULER", "important-dialog-cancel", () => {
        close();
        answer(false);
      }),
      actionButton("CONFIRMER", "important-dialog-ok", () => {
        close();
        answer(true);
      }),
    ]);
    declineOpenQuestion = decline;
  });
}

/** From now on the page's alert shows the in-page dialog and returns at once. */
export function installAlertOverride(): void {
  window.alert = (message?: unknown) => showAlert(message === undefined ? "" : String(message));
}

export const ImportantDialog = { showAlert, showConfirm } as const;
