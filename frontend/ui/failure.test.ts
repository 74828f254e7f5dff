import { expect, test } from "vitest";
import { failureMessage } from "./failure";

test.each([
  [new Error("Rendez-vous introuvable."), "Rendez-vous introuvable."],
  [new Error(""), "Repli."],
  ["texte de l’hôte", "Repli."],
  [undefined, "Repli."],
  [{ message: "pas une erreur" }, "Repli."],
])("failureMessage(%j)", (error, shown) => {
  expect(failureMessage(error, "Repli.")).toBe(shown);
});
