import { expect, test } from "vitest";
import { failureMessage, failureWithReason } from "./failure";

test.each([
  [new Error("Rendez-vous introuvable."), "Rendez-vous introuvable.", "Rendez-vous introuvable."],
  [new Error(""), "Repli.", "Repli."],
  ["texte de l’hôte", "Repli.", "Repli.\ntexte de l’hôte"],
  ["", "Repli.", "Repli."],
  [undefined, "Repli.", "Repli."],
  [{ message: "pas une erreur" }, "Repli.", "Repli."],
])("failureMessage(%j) is %j, failureWithReason %j", (error, shown, withReason) => {
  expect(failureMessage(error, "Repli.")).toBe(shown);
  expect(failureWithReason(error, "Repli.")).toBe(withReason);
});
