import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

import packaged from "./config/app.json" with { type: "json" };

// The page's content security policy, as the desktop host sends it.
const contentSecurityPolicy = packaged.app.security.csp;

// The host embeds dist/ and serves it under its own scheme, so asset names must
// stay plain: "assets/index-XXXXXXXX.{js,css}" with an alphanumeric hash.
export default defineConfig({
  root: "frontend",
  base: "/",
  plugins: [react(), tailwindcss()],
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // The page is one script by design (no code splitting: the host embeds it
    // compressed and serves it from memory, never over a network), a little
    // above Vite's 500 kB advice. The bound is ours: a build that outgrows it
    // has taken in a dependency worth a look.
    chunkSizeWarningLimit: 600,
    rolldownOptions: {
      output: {
        hashCharacters: "base36",
        entryFileNames: "assets/[name]-[hash:8].js",
        chunkFileNames: "assets/[name]-[hash:8].js",
        assetFileNames: "assets/[name]-[hash:8][extname]",
        codeSplitting: false,
      },
    },
  },
  // `npx vite preview` serves dist/ as the host does: every path that names
  // no file answers with the page, under the host's policy.
  preview: { headers: { "Content-Security-Policy": contentSecurityPolicy } },
  test: {
    root: ".",
    environment: "happy-dom",
    include: ["frontend/**/*.test.{ts,tsx}", "src/shell/**/*.test.ts", "scripts/**/*.test.ts"],
    setupFiles: ["frontend/test-setup.ts"],
    restoreMocks: true,
    // Bounds that only end a test that hangs: key derivation (600,000 rounds,
    // in JavaScript where WebCrypto is missing) and the large random documents
    // take many times longer on a loaded machine, and must still pass there.
    testTimeout: 300_000,
    hookTimeout: 300_000,
  },
});
