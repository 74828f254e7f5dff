import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { expect, test } from "vitest";
import { palette } from "./palette";

test("the style sheet's theme colours are the palette's", () => {
  const css = readFileSync(resolve(import.meta.dirname, "../index.css"), "utf8");
  const theme = Object.fromEntries(
    [...css.matchAll(/--color-([a-z-]+):\s*(#[0-9A-Fa-f]{6});/g)].map(([, name, colour]) => [name, colour]),
  );
  const expected = Object.fromEntries(
    Object.entries(palette).map(([role, colour]) => [role.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`), colour]),
  );
  expect(theme).toEqual(expected);
});
