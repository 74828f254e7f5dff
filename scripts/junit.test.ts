import { describe, expect, it } from "vitest";

import { summarize, testCases, type Report } from "./junit";

// Reports as the runners write them (cut down): Vitest's, whose browser mode
// writes the same, and CTest's --output-junit.
const vitestXml = `<?xml version="1.0" encoding="UTF-8" ?>
<testsuites name="vitest tests" tests="5" failures="3" errors="0" time="0.02">
    <testsuite name="frontend/sample.test.ts" tests="4" failures="2" errors="0" skipped="1" time="0.01">
        <testcase classname="frontend/sample.test.ts" name="a group &gt; passes" time="0.003">
        </testcase>
        <testcase classname="frontend/sample.test.ts" name="a group &gt; fails &lt;here&gt; &amp; &quot;there&quot; &#233;t&#xE9;" time="0.01">
            <failure message="expected 1 to be 2 // Object.is equality" type="AssertionError">
AssertionError: expected 1 to be 2 // Object.is equality
 ❯ frontend/sample.test.ts:4:50
            </failure>
        </testcase>
        <testcase classname="frontend/sample.test.ts" name="a group &gt; skipped" time="0">
            <skipped/>
        </testcase>
        <testcase classname="frontend/sample.test.ts" name="top level fails" time="0.001">
            <failure message="boom" type="Error">
Error: boom
            </failure>
        </testcase>
    </testsuite>
    <testsuite name="frontend/broken.test.ts" tests="1" failures="1" errors="0" skipped="0" time="0">
        <testcase classname="frontend/broken.test.ts" name="frontend/broken.test.ts" time="0">
            <failure message="Failed to resolve import &quot;./missing&quot;" type="Error">
Error: Failed to resolve import
            </failure>
        </testcase>
    </testsuite>
</testsuites>`;

const ctestXml = `<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)"
	tests="5"
	failures="2"
	skipped="2"
	>
	<testcase name="Commands.Passes" classname="Commands.Passes" time="0.002" status="run">
		<system-out>ok
</system-out>
	</testcase>
	<testcase name="e2e.WindowE2e.Fails" classname="e2e.WindowE2e.Fails" time="0.003" status="fail">
		<failure message=""/>
		<system-out>../tests/e2e/ui_steps.h:3: Failure &lt;&amp;&gt;
</system-out>
	</testcase>
	<testcase name="Commands.Skips" classname="Commands.Skips" time="0.002" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>[  SKIPPED ]
</system-out>
	</testcase>
	<testcase name="e2e.TransferE2e.TimesOut" classname="e2e.TransferE2e.TimesOut" time="300.01" status="fail">
		<failure message=""/>
		<system-out></system-out>
	</testcase>
	<testcase name="e2e.DesktopKeys.NotBuilt" classname="e2e.DesktopKeys.NotBuilt" time="0" status="notrun">
		<skipped message="Unable to find executable"/>
		<system-out>Unable to find executable: build/e2e_desktop_tests</system-out>
	</testcase>
</testsuite>`;

// ESLint's --format json (cut down): a clean file, a file with an error and a
// warning, a file it cannot parse, and one outside the repository.
const eslintJson = JSON.stringify([
  { filePath: "/repo/frontend/clean.ts", messages: [], errorCount: 0, warningCount: 0 },
  {
    filePath: "/repo/frontend/ui/files.ts",
    messages: [
      { ruleId: "@typescript-eslint/no-floating-promises", severity: 2, message: "Promises must be awaited.", line: 6, column: 28 },
      { ruleId: "react-hooks/exhaustive-deps", severity: 1, message: "React Hook useMemo has an unnecessary dependency.", line: 131, column: 6 },
    ],
    errorCount: 1,
    warningCount: 1,
  },
  {
    filePath: "/repo/e2e/broken.e2e.ts",
    messages: [{ ruleId: null, fatal: true, severity: 2, message: "Parsing error: ')' expected.", line: 3, column: 1 }],
    errorCount: 1,
    warningCount: 0,
  },
  { filePath: "/elsewhere/outside.ts", messages: [], errorCount: 0, warningCount: 0 },
]);

const ctestFiles = {
  "Commands.Passes": "tests/commands_test.cpp",
  "e2e.WindowE2e.Fails": "tests/e2e/window_e2e_test.cpp",
  "Commands.Skips": "tests/commands_test.cpp",
  "e2e.TransferE2e.TimesOut": "tests/e2e/transfer_e2e_test.cpp",
  "e2e.DesktopKeys.NotBuilt": "tests/e2e/desktop_keys_e2e_test.cpp",
};

describe("testCases", () => {
  it("reads Vitest's cases with their file, decoded name and outcome", () => {
    expect(testCases({ runner: "Vitest", xml: vitestXml })).toEqual([
      { runner: "Vitest", file: "frontend/sample.test.ts", name: "a group > passes", outcome: "passed" },
      {
        runner: "Vitest",
        file: "frontend/sample.test.ts",
        name: `a group > fails <here> & "there" été`,
        outcome: "failed",
      },
      { runner: "Vitest", file: "frontend/sample.test.ts", name: "a group > skipped", outcome: "skipped" },
      { runner: "Vitest", file: "frontend/sample.test.ts", name: "top level fails", outcome: "failed" },
      { runner: "Vitest", file: "frontend/broken.test.ts", name: "frontend/broken.test.ts", outcome: "failed" },
    ]);
  });

  it("takes CTest's files from the listing, and counts a test program not built as failed", () => {
    const cases = testCases({ runner: "CTest", xml: ctestXml, files: ctestFiles });
    expect(cases.map((c) => [c.name, c.file, c.outcome])).toEqual([
      ["Commands.Passes", "tests/commands_test.cpp", "passed"],
      ["e2e.WindowE2e.Fails", "tests/e2e/window_e2e_test.cpp", "failed"],
      ["Commands.Skips", "tests/commands_test.cpp", "skipped"],
      ["e2e.TransferE2e.TimesOut", "tests/e2e/transfer_e2e_test.cpp", "failed"],
      ["e2e.DesktopKeys.NotBuilt", "tests/e2e/desktop_keys_e2e_test.cpp", "failed"],
    ]);
  });

  it("never takes a CTest name for a file, nor an inherited key of the listing", () => {
    const cases = testCases({ runner: "CTest", xml: ctestXml.replaceAll("Commands.Passes", "constructor"), files: {} });
    expect(cases.map((c) => c.file)).toEqual(["", "", "", "", ""]);
  });

  it("reads ESLint's report: a failed case per problem, warnings included, and nothing for the clean files", () => {
    expect(testCases({ runner: "ESLint", eslint: eslintJson, root: "/repo" })).toEqual([
      {
        runner: "ESLint",
        file: "frontend/ui/files.ts",
        name: "6:28 @typescript-eslint/no-floating-promises: Promises must be awaited.",
        outcome: "failed",
      },
      {
        runner: "ESLint",
        file: "frontend/ui/files.ts",
        name: "131:6 react-hooks/exhaustive-deps: React Hook useMemo has an unnecessary dependency.",
        outcome: "failed",
      },
      { runner: "ESLint", file: "e2e/broken.e2e.ts", name: "3:1 parsing: Parsing error: ')' expected.", outcome: "failed" },
    ]);
  });

  it("reads a clean ESLint report as one passed case, however many files it read", () => {
    const clean = JSON.stringify([
      { filePath: "/repo/a.ts", messages: [] },
      { filePath: "/repo/b.ts", messages: [] },
    ]);
    expect(testCases({ runner: "ESLint", eslint: clean, root: "/repo" })).toEqual([
      { runner: "ESLint", file: "", name: "2 file(s), no problem", outcome: "passed" },
    ]);
  });

  it.each([
    ["a text cut short", eslintJson.slice(0, 40)],
    ["JSON that is no list of files", '{"filePath": "/repo/a.ts"}'],
  ])("counts an ESLint report that cannot be read as failed: %s", (_, text) => {
    expect(testCases({ runner: "ESLint", eslint: text, root: "/repo" })).toEqual([
      { runner: "ESLint", file: "", name: "its report is no ESLint report", outcome: "failed" },
    ]);
  });

  it("reads nothing from a report without test cases", () => {
    expect(testCases({ runner: "Vitest", xml: `<testsuites name="vitest tests" tests="0"></testsuites>` })).toEqual([]);
  });
});

describe("summarize", () => {
  const reports: Report[] = [
    { runner: "Vitest", xml: vitestXml },
    { runner: "Chromium", xml: vitestXml.replaceAll("frontend/", "e2e/").replaceAll(".test.ts", ".e2e.ts") },
    { runner: "CTest", xml: ctestXml, files: ctestFiles },
  ];

  it("names each failed test by runner, file and name above the totals line", () => {
    expect(summarize(reports)).toEqual({
      ok: false,
      lines: [
        `FAILED Vitest frontend/sample.test.ts :: a group > fails <here> & "there" été`,
        "FAILED Vitest frontend/sample.test.ts :: top level fails",
        "FAILED Vitest frontend/broken.test.ts :: frontend/broken.test.ts",
        `FAILED Chromium e2e/sample.e2e.ts :: a group > fails <here> & "there" été`,
        "FAILED Chromium e2e/sample.e2e.ts :: top level fails",
        "FAILED Chromium e2e/broken.e2e.ts :: e2e/broken.e2e.ts",
        "FAILED CTest tests/e2e/window_e2e_test.cpp :: e2e.WindowE2e.Fails",
        "FAILED CTest tests/e2e/transfer_e2e_test.cpp :: e2e.TransferE2e.TimesOut",
        "FAILED CTest tests/e2e/desktop_keys_e2e_test.cpp :: e2e.DesktopKeys.NotBuilt",
        "3 passed, 9 failed, 3 skipped",
      ],
    });
  });

  const passing = vitestXml.replace(/<failure[\s\S]*?<\/failure>/g, "");

  it("names ESLint's problems first, by file and place", () => {
    expect(summarize([{ runner: "ESLint", eslint: eslintJson, root: "/repo" }, { runner: "Vitest", xml: passing }])).toEqual({
      ok: false,
      lines: [
        "FAILED ESLint frontend/ui/files.ts :: 6:28 @typescript-eslint/no-floating-promises: Promises must be awaited.",
        "FAILED ESLint frontend/ui/files.ts :: 131:6 react-hooks/exhaustive-deps: React Hook useMemo has an unnecessary dependency.",
        "FAILED ESLint e2e/broken.e2e.ts :: 3:1 parsing: Parsing error: ')' expected.",
        "4 passed, 3 failed, 1 skipped",
      ],
    });
  });

  it("names each runner that wrote no report, and is not ok", () => {
    const reports: Report[] = [
      { runner: "ESLint", eslint: null, root: "/repo" },
      { runner: "Vitest", xml: passing },
      { runner: "Chromium", xml: null },
    ];
    expect(summarize(reports)).toEqual({
      ok: false,
      lines: ["FAILED ESLint :: no report written", "FAILED Chromium :: no report written", "4 passed, 0 failed, 1 skipped"],
    });
  });

  it("says so when a failed test's file is not known", () => {
    const { lines } = summarize([{ runner: "CTest", xml: ctestXml, files: {} }]);
    expect(lines[0]).toBe("FAILED CTest (file unknown) :: e2e.WindowE2e.Fails");
  });

  const passedAndSkipped = `<testcase name="A.Passes" classname="A.Passes" status="run"></testcase>
    <testcase name="A.Skips" classname="A.Skips" status="notrun"><skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/></testcase>`;
  it.each([
    [
      "passes and skips only",
      [{ runner: "CTest", xml: passedAndSkipped, files: {} }],
      true,
      "1 passed, 0 failed, 1 skipped",
    ],
    ["no report", [], false, "0 passed, 0 failed"],
    [
      "a clean lint",
      [{ runner: "ESLint", eslint: '[{"filePath": "/repo/a.ts", "messages": []}]', root: "/repo" }],
      true,
      "1 passed, 0 failed",
    ],
    ["a lint of no file", [{ runner: "ESLint", eslint: "[]", root: "/repo" }], false, "0 passed, 0 failed"],
    [
      "no test that passed",
      [{ runner: "Vitest", xml: `<testcase classname="f.test.ts" name="s"><skipped/></testcase>` }],
      false,
      "0 passed, 0 failed, 1 skipped",
    ],
  ] satisfies [string, Report[], boolean, string][])(
    "is ok only with no failure and a test passed: %s",
    (_, given, ok, totals) => {
      const summary = summarize(given);
      expect(summary.ok).toBe(ok);
      expect(summary.lines).toEqual([totals]);
    },
  );
});
