import { readdirSync, readFileSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { expect, test } from "vitest";
import { palette } from "./palette";

const FRONTEND = resolve(import.meta.dirname, "..");
const css = readFileSync(join(FRONTEND, "index.css"), "utf8");
const theme = /@theme\s*{([^}]*)}/.exec(css)![1];
const HEX = /#[0-9A-Fa-f]{3,8}\b/g;

test("the style sheet's theme colours are the palette's", () => {
  const declared = Object.fromEntries(
    [...theme.matchAll(/--color-([a-z-]+):\s*(#[0-9A-Fa-f]{6,8});/g)].map(([, name, colour]) => [name, colour]),
  );
  const expected = Object.fromEntries(
    Object.entries(palette).map(([role, colour]) => [role.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`), colour]),
  );
  expect(declared).toEqual(expected);
});

test("colours are written once, in the theme: no other hex value in the style sheet or the components", () => {
  const sources = (dir: string): string[] =>
    readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) return sources(path);
      return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$|\.testkit\.tsx?$/.test(entry.name) ? [path] : [];
    });
  const found = ["ui", "screens", "app"]
    .flatMap((dir) => sources(join(FRONTEND, dir)))
    .filter((path) => !path.endsWith("palette.ts"))
    .flatMap((path) => [...readFileSync(path, "utf8").matchAll(HEX)].map(([hex]) => `${relative(FRONTEND, path)}: ${hex}`));
  found.push(...[...css.replace(theme, "").matchAll(HEX)].map(([hex]) => `index.css: ${hex}`));
  expect(found).toEqual([]);
});
