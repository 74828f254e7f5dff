// The source file of each CTest test, for the summary to name a failed one:
// prints {"<CTest name>": "<file relative to the repository>"}. Asks CTest
// for each test's GoogleTest program and filter, and each program for where
// its tests are written (--gtest_list_tests with a JSON listing).
// Usage: tsx scripts/host_test_files.ts BUILD_DIR
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative, resolve } from "node:path";

interface CTestListing {
  tests: { name: string; command?: string[] }[];
}
interface GTestListing {
  testsuites: { name: string; testsuite: { name: string; file: string }[] }[];
}

const build = resolve(process.argv[2] ?? "build");
const root = resolve(build, "..");
const ctest = JSON.parse(
  execFileSync("ctest", ["--show-only=json-v1"], { cwd: build, encoding: "utf8", maxBuffer: 64 << 20 }),
) as CTestListing;

const scratch = mkdtempSync(join(tmpdir(), "tessaroune-tests-"));
// Where each program's tests are written, "Suite.Test" → file, once per program.
const programs = new Map<string, Map<string, string>>();
function testsOf(program: string): Map<string, string> {
  let files = programs.get(program);
  if (files) return files;
  files = new Map();
  programs.set(program, files);
  const out = join(scratch, `${programs.size}.json`);
  try {
    execFileSync(program, ["--gtest_list_tests", `--gtest_output=json:${out}`], { cwd: build, stdio: "ignore" });
    const listing = JSON.parse(readFileSync(out, "utf8")) as GTestListing;
    for (const suite of listing.testsuites)
      for (const test of suite.testsuite)
        files.set(`${suite.name}.${test.name}`, relative(root, resolve(build, test.file)));
  } catch {
    // A program that is missing or cannot list: its tests keep no file.
  }
  return files;
}

const files: Record<string, string> = {};
for (const test of ctest.tests) {
  const [program, ...args] = test.command ?? [];
  const filter = args.find((arg) => arg.startsWith("--gtest_filter="))?.slice("--gtest_filter=".length);
  const file = program && filter ? testsOf(program).get(filter) : undefined;
  if (file) files[test.name] = file;
}
rmSync(scratch, { recursive: true, force: true });
console.log(JSON.stringify(files, null, 2));
