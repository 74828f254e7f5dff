import { afterEach, describe, expect, onTestFinished, test, vi } from "vitest";
import { fireEvent, getByRole, getByText } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { installAlertOverride, showAlert, showConfirm } from "./ImportantDialog";

const host = () => document.getElementById("important-dialog-root");
const card = () => getByRole(document.body, "alertdialog");
const press = (label: string) => fireEvent.click(getByText(card(), label));

afterEach(() => {
  host()?.remove();
  document.body.replaceChildren();
});

describe("message form", () => {
  test("is created at the end of the body and shows the message as plain text", () => {
    const last = document.createElement("p");
    document.body.append(last);
    showAlert('<b>Stock</b> & "prix"\nligne 2');
    expect(document.body.lastElementChild).toBe(host());
    const message = card().querySelector(".important-dialog-message")!;
    expect(message.textContent).toBe('<b>Stock</b> & "prix"\nligne 2');
    expect(message.querySelector("b")).toBeNull();
    expect(card().querySelector(".important-dialog-title")!.textContent).toBe("MESSAGE IMPORTANT");
    expect(card()).toHaveAttribute("aria-modal", "true");
    const buttons = [...card().querySelectorAll("button")];
    expect(buttons.map((b) => [b.textContent, b.className, b.type])).toEqual([["OK", "important-dialog-ok", "button"]]);
    last.remove();
  });

  test("the structure is backdrop > card > title, message, actions", () => {
    showAlert("x");
    const backdrop = host()!.firstElementChild!;
    expect(host()!.children).toHaveLength(1);
    expect(backdrop.className).toBe("important-dialog-backdrop");
    expect(backdrop.firstElementChild).toBe(card());
    expect([...card().children].map((c) => c.className)).toEqual([
      "important-dialog-title",
      "important-dialog-message",
      "important-dialog-actions",
    ]);
  });

  test("OK empties the host, which is reused by the next dialog", () => {
    showAlert("un");
    const first = host();
    press("OK");
    expect(host()).toBeEmptyDOMElement();
    showAlert("deux");
    expect(host()).toBe(first);
    expect(document.querySelectorAll("#important-dialog-root")).toHaveLength(1);
  });

  test("messages raised in a row leave only the last", () => {
    showAlert("premier");
    showAlert("second");
    expect(document.querySelectorAll(".important-dialog-card")).toHaveLength(1);
    expect(card()).toHaveTextContent("second");
  });

  test("the backdrop does not close it", () => {
    showAlert("reste");
    fireEvent.click(host()!.firstElementChild!);
    expect(card()).toHaveTextContent("reste");
  });
});

describe("confirmation form", () => {
  test.each([
    ["CONFIRMER", true],
    ["ANNULER", false],
  ])("%s closes the dialog and answers %s", async (label, expected) => {
    const answer = showConfirm("Supprimer ?");
    expect([...card().querySelectorAll("button")].map((b) => [b.textContent, b.className])).toEqual([
      ["ANNULER", "important-dialog-cancel"],
      ["CONFIRMER", "important-dialog-ok"],
    ]);
    press(label);
    expect(host()).toBeEmptyDOMElement();
    await expect(answer).resolves.toBe(expected);
  });

  test.each([
    ["a message", () => showAlert("Erreur")],
    ["another question", () => void showConfirm("Autre ?")],
  ])("an open question replaced by %s answers false", async (_, replace) => {
    const answer = showConfirm("Supprimer ?");
    replace();
    await expect(answer).resolves.toBe(false);
    expect(document.querySelectorAll(".important-dialog-card")).toHaveLength(1);
  });

  test("the newer question still answers its own caller", async () => {
    const first = showConfirm("Un ?");
    const second = showConfirm("Deux ?");
    press("CONFIRMER");
    await expect(first).resolves.toBe(false);
    await expect(second).resolves.toBe(true);
  });

  test("a message after an answered question declines nothing", async () => {
    const answer = showConfirm("Restaurer ?");
    press("CONFIRMER");
    showAlert("Restauration terminée.");
    await expect(answer).resolves.toBe(true);
  });
});

describe("alert override", () => {
  test.each([
    [undefined, ""],
    [42, "42"],
    ["Sauvegarde impossible.", "Sauvegarde impossible."],
  ])("alert(%j) shows %j and returns at once", (value, text) => {
    installAlertOverride();
    expect(value === undefined ? window.alert() : window.alert(value)).toBeUndefined();
    expect(card().querySelector(".important-dialog-message")!.textContent).toBe(text);
    expect(card()).toHaveTextContent("MESSAGE IMPORTANT");
  });
});

/**
 * A form behind the dialog, as the screens have: a field, and a submit button
 * whose every run raises a message. Answers the counts of runs and of keys
 * that reached the page.
 */
function formBehind(message = "Nom d’utilisateur ou mot de passe incorrect.") {
  const form = document.createElement("form");
  const field = document.createElement("input");
  field.name = "answer1";
  field.value = "Antsirabe";
  const submit = document.createElement("button");
  submit.textContent = "ENTRER";
  form.append(field, submit);
  document.body.append(form);
  const runs = vi.fn(() => showAlert(message));
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    runs();
  });
  const keysBehind = vi.fn();
  document.addEventListener("keydown", keysBehind);
  onTestFinished(() => document.removeEventListener("keydown", keysBehind));
  return { field, submit, runs, keysBehind };
}

const button = (label: string) => getByText(card(), label);

describe("keyboard", () => {
  test.each([
    ["a message", "OK", () => showAlert("Enregistré.")],
    ["a question", "CONFIRMER", () => void showConfirm("Supprimer ?")],
  ])("%s takes the focus to %s", (_, label, open) => {
    const { field } = formBehind();
    field.focus();
    open();
    expect(button(label)).toHaveFocus();
  });

  test("Enter on the form raises the message; the next Enter closes it once and runs nothing behind", async () => {
    const { submit, runs, keysBehind } = formBehind();
    submit.focus();
    await userEvent.keyboard("{Enter}");
    expect(runs).toHaveBeenCalledTimes(1);
    expect(button("OK")).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    expect(host()).toBeEmptyDOMElement();
    expect(runs).toHaveBeenCalledTimes(1);
    expect(submit).toHaveFocus();
    expect(keysBehind).toHaveBeenCalledTimes(1);
    // The dialog gone, the keys are the form's again.
    await userEvent.keyboard("{Enter}");
    expect(runs).toHaveBeenCalledTimes(2);
  });

  test("the Enter held down that raised the message, repeating, presses nothing in it", async () => {
    const { submit, runs } = formBehind();
    submit.focus();
    await userEvent.keyboard("{Enter>4}");
    expect(runs).toHaveBeenCalledTimes(1);
    expect(card()).toHaveTextContent("Nom d’utilisateur ou mot de passe incorrect.");
    await userEvent.keyboard("{/Enter}");
    expect(card()).toBeInTheDocument();
  });

  test("letters typed while it shows change no field behind, even one given the focus behind it", async () => {
    const { field, keysBehind } = formBehind();
    field.focus();
    showAlert("Compte introuvable.");
    await userEvent.keyboard("x");
    field.focus();
    await userEvent.keyboard("yz");
    expect(field).toHaveValue("Antsirabe");
    expect(keysBehind).not.toHaveBeenCalled();
    expect(button("OK")).toHaveFocus();
  });

  test.each([
    ["Escape", false, "{Escape}"],
    ["Enter", true, "{Enter}"],
    ["Space", true, " "],
    ["Tab then Enter", false, "{Tab}{Enter}"],
    ["Shift+Tab then Enter", false, "{Shift>}{Tab}{/Shift}{Enter}"],
    ["Tab twice then Enter", true, "{Tab}{Tab}{Enter}"],
  ])("%s on a question answers %s", async (_, expected, keys) => {
    const answer = showConfirm("Supprimer le fournisseur ?");
    await userEvent.keyboard(keys);
    expect(host()).toBeEmptyDOMElement();
    await expect(answer).resolves.toBe(expected);
  });

  test("Escape closes a message", async () => {
    showAlert("Stock insuffisant.");
    await userEvent.keyboard("{Escape}");
    expect(host()).toBeEmptyDOMElement();
  });

  test("Tab goes round the buttons and never leaves the dialog", async () => {
    const { field } = formBehind();
    field.focus();
    void showConfirm("Restaurer ?");
    const seen: string[] = [];
    for (let i = 0; i < 4; i++) {
      await userEvent.tab();
      seen.push(document.activeElement?.textContent ?? "");
    }
    expect(seen).toEqual(["ANNULER", "CONFIRMER", "ANNULER", "CONFIRMER"]);
    await userEvent.tab({ shift: true });
    expect(button("ANNULER")).toHaveFocus();
  });

  test("messages in a row keep the focus in the dialog; the last one closed gives it back", async () => {
    const { field } = formBehind();
    field.focus();
    const question = showConfirm("Supprimer ?");
    showAlert("premier");
    showAlert("second");
    expect(button("OK")).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    expect(host()).toBeEmptyDOMElement();
    expect(field).toHaveFocus();
    await expect(question).resolves.toBe(false);
  });

  test("a click gives the focus back too, and nothing breaks when its place has gone", async () => {
    const { field } = formBehind();
    field.focus();
    showAlert("un");
    await userEvent.click(button("OK"));
    expect(field).toHaveFocus();
    showAlert("deux");
    field.remove();
    await userEvent.click(button("OK"));
    expect(host()).toBeEmptyDOMElement();
  });

  test("a question whose card others took off the page counts as declined, and the next dialog works", async () => {
    const answer = showConfirm("Supprimer ?");
    host()!.replaceChildren();
    showAlert("suivant");
    await expect(answer).resolves.toBe(false);
    await userEvent.keyboard("{Enter}");
    expect(host()).toBeEmptyDOMElement();
  });

  test("once closed, keys go to the page again", async () => {
    const { field, keysBehind } = formBehind();
    showAlert("x");
    await userEvent.keyboard("{Escape}");
    await userEvent.type(field, "!");
    expect(field).toHaveValue("Antsirabe!");
    expect(keysBehind).toHaveBeenCalled();
  });
});
