// The UI's only message box. It never blocks: showAlert returns at once and
// showConfirm answers later, so whoever raised a message goes on. At most one
// dialog shows; a newer one replaces it, and a question replaced before it
// was answered counts as declined.
//
// While it shows it has the keyboard. Its card is a modal <dialog> (the rest
// of the page is inert), its default button has the focus, and every key goes
// to it alone: Enter or Space presses the focused button, Escape answers as
// ANNULER (a question) or OK (a message), Tab goes round its buttons. Left to
// the page behind, the Enter that dismisses a message would also press the
// button that raised it, and letters would go into the field behind. A key
// held down since before the dialog showed (the Enter that raised it) presses
// nothing: only a key pressed while it shows does. When the last dialog of a
// run closes, the focus goes back where it was before the first.

const HOST_ID = "important-dialog-root";
const TITLE = "MESSAGE IMPORTANT";
const KEY_EVENTS = ["keydown", "keypress", "keyup"] as const;

/** One button of a dialog and what it answers once the dialog is gone. */
type Action = {
  label: string;
  className: string;
  answer: () => void;
  /** Has the focus when the dialog opens. */
  initial?: true;
  /** Stands for Escape. */
  escape?: true;
};

/** What a dialog shows, and what becomes of a question a newer dialog replaces. */
type DialogForm = { message: string; actions: readonly Action[]; decline: () => void };

/** The dialog showing. */
type Shown = {
  card: HTMLDialogElement;
  buttons: readonly HTMLButtonElement[];
  initial: HTMLButtonElement;
  escape: HTMLButtonElement;
  decline: () => void;
  /** Where the focus was before the first dialog of the run. */
  returnFocus: HTMLElement | null;
};

let shown: Shown | null = null;

/** The dialog showing, unless its card has left the page some other way (then none shows). */
function current(): Shown | null {
  if (shown && !shown.card.isConnected) {
    const gone = shown;
    shown = null;
    listenToKeys(false);
    gone.decline();
  }
  return shown;
}

function hostElement(): HTMLElement {
  let host = document.getElementById(HOST_ID);
  if (!host) {
    host = document.createElement("div");
    host.id = HOST_ID;
    document.body.appendChild(host);
  }
  return host;
}

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

function focusedElement(): HTMLElement | null {
  const focused = document.activeElement;
  return focused instanceof HTMLElement && focused !== document.body ? focused : null;
}

/** Every key while a dialog shows (window, capture phase): nothing else sees it. */
function onKey(event: KeyboardEvent): void {
  const dialog = current();
  if (!dialog) return;
  event.stopPropagation();
  const { card, buttons, initial, escape } = dialog;
  const inCard = event.target instanceof Node && card.contains(event.target);
  const pressKey = event.key === "Enter" || event.key === " ";
  if (event.type !== "keydown") {
    // A button presses itself on Enter's keypress and Space's keyup: only a
    // keydown seen here presses one (its keypress never comes once refused).
    if (pressKey || !inCard) event.preventDefault();
    return;
  }
  const handled = pressKey || event.key === "Escape" || event.key === "Tab";
  if (handled || !inCard) event.preventDefault();
  if (event.repeat) return;
  const focused = buttons.find((button) => button === document.activeElement);
  if (pressKey) (focused ?? initial).click();
  else if (event.key === "Escape") escape.click();
  else if (event.key === "Tab") {
    const at = focused ? buttons.indexOf(focused) : -1;
    const step = event.shiftKey ? -1 : 1;
    buttons[at < 0 ? buttons.indexOf(initial) : (at + step + buttons.length) % buttons.length].focus();
  } else if (!inCard) initial.focus();
}

function listenToKeys(on: boolean): void {
  for (const type of KEY_EVENTS) {
    if (on) window.addEventListener(type, onKey, true);
    else window.removeEventListener(type, onKey, true);
  }
}

/** Empties the host; the focus goes back where it was before the run of dialogs. */
function close(): void {
  const leaving = current();
  if (!leaving) return;
  shown = null;
  listenToKeys(false);
  hostElement().replaceChildren();
  if (leaving.returnFocus?.isConnected) leaving.returnFocus.focus({ preventScroll: true });
}

/** Replaces whatever dialog shows with a new one, which takes the focus. */
function show({ message, actions, decline }: DialogForm): void {
  const host = hostElement();
  const replaced = current();

  const backdrop = element("div", "important-dialog-backdrop");
  const card = element("dialog", "important-dialog-card");
  card.setAttribute("role", "alertdialog");
  card.setAttribute("aria-modal", "true");
  const title = element("div", "important-dialog-title", TITLE);
  title.id = `${HOST_ID}-title`;
  // textContent: the message is never read as markup; line breaks show through pre-wrap.
  const text = element("div", "important-dialog-message", message);
  text.id = `${HOST_ID}-message`;
  card.setAttribute("aria-labelledby", title.id);
  card.setAttribute("aria-describedby", text.id);
  const buttons = actions.map(({ label, className, answer }) => {
    const button = element("button", className, label);
    button.type = "button";
    button.addEventListener("click", () => {
      if (current()?.card !== card) return;
      close();
      answer();
    });
    return button;
  });
  const row = element("div", "important-dialog-actions");
  row.append(...buttons);
  card.append(title, text, row);
  backdrop.append(card);

  const pick = (key: "initial" | "escape") => buttons[Math.max(0, actions.findIndex((action) => action[key]))];
  const escape = pick("escape");
  // A close request the engine raises itself (its own Escape) answers as Escape does.
  card.addEventListener("cancel", (event) => {
    event.preventDefault();
    escape.click();
  });
  card.addEventListener("close", () => escape.click());

  shown = {
    card,
    buttons,
    initial: pick("initial"),
    escape,
    decline,
    returnFocus: replaced ? replaced.returnFocus : focusedElement(),
  };
  if (!replaced) listenToKeys(true);
  host.replaceChildren(backdrop);
  card.showModal();
  shown.initial.focus();

  replaced?.decline();
}

export function showAlert(message: string): void {
  show({
    message,
    actions: [{ label: "OK", className: "important-dialog-ok", answer: () => {}, initial: true, escape: true }],
    decline: () => {},
  });
}

export function showConfirm(question: string): Promise<boolean> {
  return new Promise((resolve) => {
    show({
      message: question,
      actions: [
        { label: "ANNULER", className: "important-dialog-cancel", answer: () => resolve(false), escape: true },
        { label: "CONFIRMER", className: "important-dialog-ok", answer: () => resolve(true), initial: true },
      ],
      decline: () => resolve(false),
    });
  });
}

/** From now on the page's alert shows the in-page dialog and returns at once. */
export function installAlertOverride(): void {
  // eslint-disable-next-line @typescript-eslint/no-base-to-string -- any value shows as its text, as in the browser's own alert
  window.alert = (message?: unknown) => showAlert(message === undefined ? "" : String(message));
}

export const ImportantDialog = { showAlert, showConfirm } as const;
