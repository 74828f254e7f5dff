// ESLint over the page, the shell's page scripts, the tests, the benchmarks,
// the scripts and the configurations: typescript-eslint's type-aware rules and
// React's rules of hooks (the React Compiler's among them). `npm run lint`
// runs it, and scripts/test as its first runner; any problem fails the run.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import { defineConfig, globalIgnores } from "eslint/config";
import globals from "globals";
import tseslint from "typescript-eslint";

// The files that speak for the host. The host answers a failed command with
// its error text, a string and no Error (which the page tells from an Error
// of its own: `failureMessage`), and the shell's page library rejects a call
// whose arguments cannot travel the same way. Its stand-ins in the tests
// throw as it does.
const HOST_VOICES = [
  "src/shell/page/library.ts",
  "frontend/data/store/planHost.testkit.ts",
  "frontend/data/store/store.test.ts",
  "frontend/app/persistence.test.tsx",
];

export default defineConfig([
  globalIgnores(["dist/", "build/", "node_modules/"]),
  {
    files: ["**/*.js"],
    extends: [js.configs.recommended],
    languageOptions: { globals: { ...globals.node } },
  },
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, tseslint.configs.recommendedTypeChecked, reactHooks.configs.flat.recommended],
    languageOptions: {
      globals: { ...globals.browser },
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    rules: {
      // An async function that awaits nothing is how this code answers a
      // promise whose failure is a rejection, never a throw at the call:
      // every ClinicApi operation is asynchronous by contract, and so are the
      // host's invoke and its stand-ins, and the callbacks of act().
      "@typescript-eslint/require-await": "off",
      // A promise rejected with what a catch caught passes the failure on, as
      // a rethrow does (which only-throw-error allows).
      "@typescript-eslint/prefer-promise-reject-errors": ["error", { allowThrowingUnknown: true }],
      // A key named beside a rest is how a copy leaves that key out, as the
      // compiler's noUnusedLocals allows.
      "@typescript-eslint/no-unused-vars": ["error", { ignoreRestSiblings: true }],
    },
  },
  {
    // Vitest's asymmetric matchers (expect.any, expect.stringMatching) are
    // typed any, and stand in an expected record for a field of its type.
    files: ["**/*.test.{ts,tsx}"],
    rules: { "@typescript-eslint/no-unsafe-assignment": "off" },
  },
  {
    files: HOST_VOICES,
    rules: {
      "@typescript-eslint/only-throw-error": "off",
      "@typescript-eslint/prefer-promise-reject-errors": "off",
    },
  },
]);
