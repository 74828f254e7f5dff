import { afterEach, describe, expect, test } from "vitest";
import { fireEvent, getByRole, getByText } from "@testing-library/react";
import { installAlertOverride, showAlert, showConfirm } from "./ImportantDialog";

const host = () => document.getElementById("important-dialog-root");
const card = () => getByRole(document.body, "alertdialog");
const press = (label: string) => fireEvent.click(getByText(card(), label));

afterEach(() => host()?.remove());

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

  test("the backdrop and Escape do not close it", () => {
    showAlert("reste");
    fireEvent.click(host()!.firstElementChild!);
    fireEvent.keyDown(document.body, { key: "Escape" });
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
