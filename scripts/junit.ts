// The reports of the runners of scripts/test, read into one list of test
// cases: ESLint's, and the JUnit reports of the test runners (Vitest, its
// browser mode, CTest); and the closing lines of scripts/test.

export type Outcome = "passed" | "failed" | "skipped";

export interface TestCase {
  runner: string;
  /** The test's source file, relative to the repository; "" when unknown. */
  file: string;
  name: string;
  outcome: Outcome;
}

/** One test runner's report: its JUnit text (null when the runner wrote
 * none) and, for a runner whose report names no file (CTest), the file of
 * each test by its name; without them, the file is the test's `classname`,
 * as Vitest writes it. */
export interface JUnitReport {
  runner: string;
  xml: string | null;
  files?: Readonly<Record<string, string>>;
}

/** ESLint's report (`--format json`; null when it wrote none), whose file
 * paths are absolute: `root` is the repository's. */
export interface LintReport {
  runner: string;
  eslint: string | null;
  root: string;
}

export type Report = JUnitReport | LintReport;

const ENTITIES: Readonly<Record<string, string>> = { lt: "<", gt: ">", amp: "&", quot: '"', apos: "'" };

function decode(text: string): string {
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);/g, (whole, entity: string) => {
    if (entity.startsWith("#x")) return String.fromCodePoint(parseInt(entity.slice(2), 16));
    if (entity.startsWith("#")) return String.fromCodePoint(parseInt(entity.slice(1), 10));
    return ENTITIES[entity] ?? whole;
  });
}

function attributes(tag: string): Map<string, string> {
  const found = new Map<string, string>();
  for (const [, key, value] of tag.matchAll(/([\w:-]+)="([^"]*)"/g)) found.set(key, decode(value));
  return found;
}

// CTest reports a test whose program is missing as skipped ("notrun"): a
// test program the build did not make is a failure, not a test left out.
function outcomeOf(body: string): Outcome {
  if (/<(failure|error)\b/.test(body)) return "failed";
  const skipped = /<skipped\b[^>]*>/.exec(body);
  if (!skipped) return "passed";
  return attributes(skipped[0]).get("message")?.startsWith("Unable to find executable") ? "failed" : "skipped";
}

/** What ESLint's JSON report says of each file it linted. */
interface LintedFile {
  filePath: string;
  messages: { ruleId?: string | null; message: string; line?: number; column?: number }[];
}

function lintedFiles(text: string): LintedFile[] | null {
  try {
    const files: unknown = JSON.parse(text);
    return Array.isArray(files) ? (files as LintedFile[]) : null;
  } catch {
    return null;
  }
}

// As ESLint's JUnit report has it: each file linted is a case, passed when
// it has no problem; a file with problems is a failed case per problem.
function lintCases({ runner, eslint, root }: LintReport): TestCase[] {
  if (eslint === null) return [];
  const files = lintedFiles(eslint);
  if (!files) return [{ runner, file: "", name: "its report is no ESLint report", outcome: "failed" }];
  const problems = files.flatMap(({ filePath, messages }): TestCase[] => {
    const file = filePath.startsWith(`${root}/`) ? filePath.slice(root.length + 1) : filePath;
    return messages.map(({ ruleId, message, line = 0, column = 0 }) => ({
      runner,
      file,
      // A file ESLint cannot parse has a problem of no rule.
      name: `${line}:${column} ${ruleId ?? "parsing"}: ${message}`,
      outcome: "failed",
    }));
  });
  // A clean lint counts as one case, whatever the number of files it read: a file is no test.
  if (problems.length > 0 || files.length === 0) return problems;
  return [{ runner, file: "", name: `${files.length} file(s), no problem`, outcome: "passed" }];
}

export function testCases(report: Report): TestCase[] {
  if ("eslint" in report) return lintCases(report);
  const cases: TestCase[] = [];
  for (const [, tag, body = ""] of (report.xml ?? "").matchAll(/(<testcase\b[^>]*?)(?:\/>|>([\s\S]*?)<\/testcase>)/g)) {
    const attrs = attributes(tag);
    const name = attrs.get("name") ?? "";
    const file = report.files
      ? (Object.hasOwn(report.files, name) ? report.files[name] : "")
      : (attrs.get("classname") ?? "");
    cases.push({ runner: report.runner, file, name, outcome: outcomeOf(body) });
  }
  return cases;
}

export interface Summary {
  /** One line per failed test, then the totals line. */
  lines: string[];
  ok: boolean;
}

export function summarize(reports: readonly Report[]): Summary {
  const cases = reports.flatMap(testCases);
  const count = (outcome: Outcome) => cases.filter((c) => c.outcome === outcome).length;
  const passed = count("passed");
  const failed = count("failed");
  const skipped = count("skipped");
  // A runner that ended before writing its report failed in a way no test names.
  const unreported = reports
    .filter((r) => ("eslint" in r ? r.eslint : r.xml) === null)
    .map((r) => `FAILED ${r.runner} :: no report written`);
  const lines = cases
    .filter((c) => c.outcome === "failed")
    .map((c) => `FAILED ${c.runner} ${c.file || "(file unknown)"} :: ${c.name}`);
  lines.push(...unreported, `${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ""}`);
  return { lines, ok: failed === 0 && unreported.length === 0 && passed > 0 };
}
