import { defineConfig } from "vitest/config";

// Chromium tests against the built dist/, served on localhost by e2e/global-setup.ts.
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    globalSetup: ["e2e/global-setup.ts"],
    // Bounds that only end a test that hangs; a loaded machine just takes longer.
    testTimeout: 300_000,
    hookTimeout: 300_000,
    fileParallelism: false,
    expect: { poll: { timeout: 120_000 } },
  },
});
