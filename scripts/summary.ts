// The closing lines of scripts/test: each failed test by runner, file and
// name, then "N passed, N failed". Reads the reports given, in the order
// given (eslint.json, then the JUnit reports vitest.xml, chromium.xml,
// ctest.xml; one missing is a runner that failed before writing it), and
// beside a JUnit report the file of each of its tests when the report names
// none (ctest.files.json, from host_test_files.ts). Exits with 1 when
// anything failed or no test passed.
import { existsSync, readFileSync } from "node:fs";
import { basename, extname } from "node:path";

import { summarize, type Report } from "./junit";

const RUNNERS: Readonly<Record<string, string>> = { eslint: "ESLint", vitest: "Vitest", chromium: "Chromium", ctest: "CTest" };

function report(path: string): Report {
  const stem = basename(path, extname(path));
  const runner = Object.hasOwn(RUNNERS, stem) ? RUNNERS[stem] : stem;
  const text = existsSync(path) ? readFileSync(path, "utf8") : null;
  if (extname(path) === ".json") return { runner, eslint: text, root: process.cwd() };
  const filesPath = path.replace(/\.xml$/, ".files.json");
  if (existsSync(filesPath)) return { runner, xml: text, files: JSON.parse(readFileSync(filesPath, "utf8")) as Record<string, string> };
  // CTest's report names no file; without the listing, say so rather than guess.
  return stem === "ctest" ? { runner, xml: text, files: {} } : { runner, xml: text };
}

const summary = summarize(process.argv.slice(2).map(report));
for (const line of summary.lines) console.log(line);
process.exit(summary.ok ? 0 : 1);
