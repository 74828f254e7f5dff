import { defineConfig } from "vitest/config";

// Chromium tests against the built dist/, served on localhost by e2e/global-setup.ts.
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    globalSetup: ["e2e/global-setup.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // A poll ends when its value is right; the bound only ends one that never will.
    expect: { poll: { timeout: 20_000 } },
  },
});
