import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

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
  test: {
    root: ".",
    environment: "happy-dom",
    include: ["frontend/**/*.test.{ts,tsx}"],
    setupFiles: ["frontend/test-setup.ts"],
    restoreMocks: true,
    // Key derivation and the large random-document tests are slow on a loaded machine.
    testTimeout: 30_000,
  },
});
